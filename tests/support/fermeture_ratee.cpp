// Preloaded into a test program (LD_PRELOAD): the close of a temporary file
// of the program that holds the text VALDORIN_FERMETURE_RATEE closes the file
// and then fails with ENOSPC, as a network share does when its server found
// no room for bytes that every write and sync before had taken.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool a_faire_echouer(int fd) {
    const char* texte = std::getenv("VALDORIN_FERMETURE_RATEE");
    if (!texte || !*texte)
        return false;
    char lien[64];
    char chemin[4096];
    std::snprintf(lien, sizeof lien, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(lien, chemin, sizeof chemin - 1);
    if (n <= 0)
        return false;
    chemin[n] = '\0';
    if (!std::strstr(chemin, "/.valdorin-inacheve-"))
        return false;
    // Read through another descriptor: this one may be open for writing only.
    const int lecture = ::open(lien, O_RDONLY | O_CLOEXEC);
    if (lecture < 0)
        return false;
    std::string contenu;
    char bloc[65536];
    for (ssize_t lus; (lus = ::read(lecture, bloc, sizeof bloc)) > 0;)
        contenu.append(bloc, static_cast<std::size_t>(lus));
    ::syscall(SYS_close, lecture);
    return contenu.find(texte) != std::string::npos;
}

} // namespace

extern "C" int close(int fd) {
    const bool echec = a_faire_echouer(fd);
    if (::syscall(SYS_close, fd) != 0)
        return -1;
    if (echec) {
        errno = ENOSPC;
        return -1;
    }
    return 0;
}

// Preloaded into a test program (LD_PRELOAD): the close of a file whose path
// holds the text VALDORIN_FERMETURE_RATEE, the VALDORIN_FERMETURE_RANG-th such
// close (the first by default), closes the file and then fails with ENOSPC,
// as a network share does when its server found no room for bytes that every
// write and sync before had taken.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <unistd.h>

namespace {

std::atomic<int> fermetures{0};

bool a_faire_echouer(int fd) {
    const char* motif = std::getenv("VALDORIN_FERMETURE_RATEE");
    if (!motif || !*motif)
        return false;
    char lien[64];
    char chemin[4096];
    std::snprintf(lien, sizeof lien, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(lien, chemin, sizeof chemin - 1);
    if (n <= 0)
        return false;
    chemin[n] = '\0';
    if (!std::strstr(chemin, motif))
        return false;
    const char* rang = std::getenv("VALDORIN_FERMETURE_RANG");
    return fermetures.fetch_add(1) + 1 == (rang ? std::atoi(rang) : 1);
}

} // namespace

extern "C" int close(int fd) {
    using fermeture = int (*)(int);
    static const auto vraie = reinterpret_cast<fermeture>(::dlsym(RTLD_NEXT, "close"));
    const bool echec = a_faire_echouer(fd);
    const int resultat = vraie(fd);
    if (resultat == 0 && echec) {
        errno = ENOSPC;
        return -1;
    }
    return resultat;
}

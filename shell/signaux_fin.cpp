#include "signaux_fin.h"

#include <QAbstractEventDispatcher>
#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace signaux_fin {

namespace {

// The pipe between the handler, which writes on [1], and the event loop,
// which reads [0]; -1 until `installe`. Both ends are non-blocking: a full
// pipe holds a quit already, and the handler never waits.
int tube[2] = {-1, -1};
QSocketNotifier* surveillant = nullptr;

const int signaux[] = {SIGTERM, SIGHUP, SIGINT};

// Any thread may take the signal, whatever it was doing: one write, the only
// thing done here, and errno kept for the code it interrupted. A second
// signal while the quit runs (while the preferences are written) adds a byte,
// and nothing else.
void recoit(int) {
    const int erreur = errno;
    const char octet = 1;
    [[maybe_unused]] const ssize_t ecrit = ::write(tube[1], &octet, 1);
    errno = erreur;
}

// A write to a pipe or a socket whose reader has gone (the X server of a
// display that went away) fails with EPIPE rather than ending the program on
// the spot: the toolkit then ends as it does when it finds its display gone.
// A handler, not SIG_IGN, so that the programs started from here (the viewer
// of a PDF) get the default back.
void ecriture_sans_lecteur(int) {}

// Whether the program catches SIGPIPE: not when it was started with it
// ignored.
bool sigpipe_pris = false;

void prend_sigpipe() {
    struct sigaction action = {};
    action.sa_handler = ecriture_sans_lecteur;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &action, nullptr);
}

// A library may set SIGPIPE to SIG_IGN for the whole process once it runs:
// GLib does when it first makes a socket (the connection test puts the
// action back right after the one load known to do it, Qt 6.8's GLib
// network backend). Whatever replaced it, the handler is put back.
void reprend_sigpipe() {
    struct sigaction actuelle = {};
    if (sigpipe_pris && ::sigaction(SIGPIPE, nullptr, &actuelle) == 0 &&
        actuelle.sa_handler != ecriture_sans_lecteur)
        prend_sigpipe();
}

} // namespace

void installe() {
    if (tube[0] >= 0)
        return;
    if (::pipe2(tube, O_CLOEXEC | O_NONBLOCK) != 0) {
        tube[0] = tube[1] = -1;
        return;
    }
    struct sigaction action = {};
    action.sa_handler = recoit;
    sigemptyset(&action.sa_mask);
    // The system calls a signal interrupts go on rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int numero : signaux) {
        struct sigaction avant = {};
        if (::sigaction(numero, nullptr, &avant) == 0 && avant.sa_handler == SIG_IGN)
            continue;
        ::sigaction(numero, &action, nullptr);
    }
    struct sigaction avant = {};
    if (::sigaction(SIGPIPE, nullptr, &avant) == 0 && avant.sa_handler != SIG_IGN) {
        sigpipe_pris = true;
        prend_sigpipe();
    }
}

void surveille(QObject* proprietaire, std::function<void()> fin) {
    if (tube[0] < 0 || surveillant)
        return;
    // A byte written before the notifier exists wakes it at once.
    surveillant = new QSocketNotifier(tube[0], QSocketNotifier::Read, proprietaire);
    QObject::connect(surveillant, &QObject::destroyed, [] { surveillant = nullptr; });
    QObject::connect(surveillant, &QSocketNotifier::activated, surveillant, [fin] {
        char octets[64];
        while (::read(tube[0], octets, sizeof octets) > 0) {
        }
        fin();
    });
    // Whatever a library did to SIGPIPE while the loop handled its events
    // (at start-up, in a dialog, later) is undone before the loop waits, so
    // before it handles the next ones: one sigaction that reads, and one that
    // writes only where the handler was replaced.
    if (QAbstractEventDispatcher* repartiteur =
            QAbstractEventDispatcher::instance(proprietaire->thread()))
        QObject::connect(repartiteur, &QAbstractEventDispatcher::aboutToBlock, surveillant,
                         &reprend_sigpipe);
}

int descripteur() {
    return tube[0];
}

bool demandee() {
    pollfd attente = {tube[0], POLLIN, 0};
    return tube[0] >= 0 && ::poll(&attente, 1, 0) > 0;
}

} // namespace signaux_fin

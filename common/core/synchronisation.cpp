#include "synchronisation.h"

#include <QDir>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>

#include <pthread.h>
#include <sys/resource.h>

namespace bibliotheque_v1 {

void (*essai_synchronisation)(int fd) = nullptr;

// What the threads of a group share with it; it outlives the group as long
// as one of its threads runs.
struct fils_disque::etat {
    std::mutex verrou;
    std::condition_variable travail;
    std::deque<std::function<void()>> taches;
    int largeur = 1;
    int fils = 0;     // threads started and not ended
    int libres = 0;   // threads waiting for a task
    bool fin = false; // the group has gone: the threads end once idle
};

namespace {

// Enough for the calls a task makes; the default (8 MiB of address space a
// thread) would make many threads fail under a limit on the process's
// address space.
constexpr std::size_t pile_fil = 256 * 1024;

struct depart {
    std::shared_ptr<fils_disque::etat> etat;
};

} // namespace

namespace {

void* boucle_fil(void* argument) {
    const std::shared_ptr<fils_disque::etat> etat = std::move(static_cast<depart*>(argument)->etat);
    delete static_cast<depart*>(argument);
    std::unique_lock<std::mutex> garde(etat->verrou);
    for (;;) {
        ++etat->libres;
        etat->travail.wait(garde, [&] { return !etat->taches.empty() || etat->fin; });
        --etat->libres;
        if (etat->taches.empty())
            break; // the group has gone and nothing is left
        std::function<void()> tache = std::move(etat->taches.front());
        etat->taches.pop_front();
        garde.unlock();
        tache();
        tache = nullptr;
        garde.lock();
    }
    --etat->fils;
    return nullptr;
}

// Starts one thread of the group, detached, with every signal blocked.
bool demarre_fil(const std::shared_ptr<fils_disque::etat>& etat) {
    pthread_attr_t attributs;
    if (::pthread_attr_init(&attributs) != 0)
        return false;
    ::pthread_attr_setstacksize(&attributs, pile_fil);
    ::pthread_attr_setdetachstate(&attributs, PTHREAD_CREATE_DETACHED);
    sigset_t tous, avant;
    sigfillset(&tous);
    ::pthread_sigmask(SIG_SETMASK, &tous, &avant);
    auto* argument = new depart{etat};
    pthread_t fil;
    const bool fait = ::pthread_create(&fil, &attributs, &boucle_fil, argument) == 0;
    ::pthread_sigmask(SIG_SETMASK, &avant, nullptr);
    ::pthread_attr_destroy(&attributs);
    if (!fait)
        delete argument;
    return fait;
}

} // namespace

fils_disque::fils_disque(int largeur) : etat_(std::make_shared<etat>()) {
    etat_->largeur = std::max(1, largeur);
}

fils_disque::~fils_disque() {
    const std::lock_guard<std::mutex> garde(etat_->verrou);
    etat_->fin = true;
    etat_->travail.notify_all();
}

bool fils_disque::lance(std::function<void()> tache) {
    std::unique_lock<std::mutex> garde(etat_->verrou);
    etat_->taches.push_back(std::move(tache));
    if (etat_->libres > 0 || etat_->fils >= etat_->largeur) {
        etat_->travail.notify_one();
        return true;
    }
    ++etat_->fils;
    if (demarre_fil(etat_))
        return true;
    --etat_->fils;
    if (etat_->fils > 0)
        return true; // a thread that runs will take it
    etat_->taches.pop_back();
    return false;
}

void fils_disque::elargit(int largeur) {
    const std::lock_guard<std::mutex> garde(etat_->verrou);
    etat_->largeur = std::max(etat_->largeur, largeur);
    // Threads for the tasks already waiting.
    const auto attente = static_cast<int>(etat_->taches.size()) - etat_->libres;
    for (int n = 0; n < attente && etat_->fils < etat_->largeur; ++n) {
        ++etat_->fils;
        if (!demarre_fil(etat_)) {
            --etat_->fils;
            break;
        }
    }
}

qsizetype descripteurs_libres() {
    rlimit limite{};
    if (::getrlimit(RLIMIT_NOFILE, &limite) != 0 || limite.rlim_cur == RLIM_INFINITY)
        return 1 << 20;
    const qsizetype ouverts = QDir(QStringLiteral("/proc/self/fd"))
                                  .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                                  .size();
    return std::max<qsizetype>(0, static_cast<qsizetype>(limite.rlim_cur) - ouverts);
}

} // namespace bibliotheque_v1

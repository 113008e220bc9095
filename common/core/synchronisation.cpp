#include "synchronisation.h"

#include <QDir>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <sys/resource.h>
#include <unistd.h>

namespace bibliotheque_v1 {

void (*essai_synchronisation)(int fd) = nullptr;

namespace {

// Syncs in flight at once. A journaled file system commits the syncs that
// wait together in one pass; a slow disk (a USB stick, a network share)
// pays its delay once for all of them. More would serve an idle disk no
// better, and beside another writer would hold the window's own writes
// behind more commits.
constexpr int syncs_simultanees = 8;
// A sync that lasts longer has waited for the disk.
constexpr std::chrono::microseconds attente_disque(100);

// The threads of the groups of many syncs (a lot of files), and those of
// the groups of one (a folder, a report): these never wait behind the
// others, so that the names of the files synced by a stop reach the disk
// while the syncs of those it gave up still run.
QThreadPool& pool(bool seule) {
    static QThreadPool lots, seules;
    static const bool regles = [] {
        lots.setMaxThreadCount(syncs_simultanees);
        lots.setObjectName(QStringLiteral("synchronisations"));
        seules.setMaxThreadCount(2);
        seules.setObjectName(QStringLiteral("synchronisations seules"));
        return true;
    }();
    Q_UNUSED(regles);
    return seule ? seules : lots;
}

int synchronise_un(int fd, synchronisation::genre genre) {
    if (essai_synchronisation)
        essai_synchronisation(fd);
    switch (genre) {
    case synchronisation::genre::octets:
        return ::fdatasync(fd) == 0 ? 0 : errno;
    case synchronisation::genre::dossier:
        return ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    case synchronisation::genre::systeme:
        return ::syncfs(fd) == 0 ? 0 : errno;
    }
    return EINVAL;
}

} // namespace

synchronisation::synchronisation(std::vector<int> descripteurs, genre g)
    : fds_(std::move(descripteurs)), genre_(g),
      resultats_(std::make_unique<std::atomic<int>[]>(fds_.size())),
      restantes_(static_cast<qsizetype>(fds_.size())) {
    for (std::size_t i = 0; i < fds_.size(); ++i)
        resultats_[i].store(-1, std::memory_order_relaxed);
}

synchronisation::~synchronisation() {
    for (const int fd : fds_)
        if (fd >= 0)
            ::close(fd);
}

std::shared_ptr<synchronisation> synchronisation::lance(std::vector<int> descripteurs, genre g,
                                                        bool ici) {
    std::shared_ptr<synchronisation> groupe(new synchronisation(std::move(descripteurs), g));
    if (ici) {
        groupe->deployee_ = true;
        groupe->synchronise();
    } else if (!groupe->fds_.empty()) {
        groupe->threads_ = &pool(groupe->fds_.size() == 1);
        groupe->threads_->start([groupe] { groupe->synchronise(); });
    }
    return groupe;
}

std::shared_ptr<synchronisation> synchronisation::echouee(int erreur) {
    std::shared_ptr<synchronisation> groupe(new synchronisation({-1}, genre::dossier));
    groupe->resultats_[0].store(erreur, std::memory_order_release);
    groupe->restantes_.store(0, std::memory_order_release);
    return groupe;
}

void synchronisation::synchronise() {
    // The descriptors are taken in order, so that the first ones end first.
    for (std::size_t i; (i = suivante_.fetch_add(1, std::memory_order_acq_rel)) < fds_.size();) {
        const auto debut = std::chrono::steady_clock::now();
        const int resultat =
            abandon_.load(std::memory_order_acquire) ? ECANCELED : synchronise_un(fds_[i], genre_);
        // A sync that waited for the disk: the others go several at once,
        // the disk serving them together. Syncs that wait for nothing (a
        // file system in memory, data already written) stay on one thread.
        if (i + 1 < fds_.size() && std::chrono::steady_clock::now() - debut > attente_disque &&
            !deployee_.exchange(true, std::memory_order_acq_rel)) {
            const std::shared_ptr<synchronisation> groupe = shared_from_this();
            const std::size_t autres =
                std::min(fds_.size() - i - 1, static_cast<std::size_t>(syncs_simultanees - 1));
            for (std::size_t n = 0; n < autres; ++n)
                threads_->start([groupe] { groupe->synchronise(); });
        }
        resultats_[i].store(resultat, std::memory_order_release);
        if (restantes_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            const std::lock_guard<std::mutex> garde(verrou_);
            fin_.notify_all();
        }
    }
}

bool synchronisation::attend(int ms) const {
    std::unique_lock<std::mutex> garde(verrou_);
    return fin_.wait_for(garde, std::chrono::milliseconds(ms), [this] { return finie(); });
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

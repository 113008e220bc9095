#pragma once

#include <QtGlobal>

class QThreadPool;

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

// Syncs that run on threads of their own, several at once, so that the
// thread that asks for them (the window's) never waits for the disk.
namespace bibliotheque_v1 {

// One group of syncs: each descriptor it was given is synced once, on the
// threads of a pool; once a sync has waited for the disk, several at once,
// which the journaled file systems serve with shared commits. The group owns its descriptors and
// closes them when it goes: a sync still running keeps the group alive, so
// that a descriptor is never closed under it.
class synchronisation : public std::enable_shared_from_this<synchronisation> {
public:
    enum class genre {
        octets,  // a file's bytes, and what reading them back needs (fdatasync)
        dossier, // a folder's names (fsync; a file system that cannot sync a folder has nothing to
                 // sync)
        systeme, // the whole file system of the descriptor (syncfs): for a folder that may not be
                 // read
    };

    // Starts the syncs of `descripteurs`, which the group takes. With
    // `ici`, for a file system held in memory, whose syncs never wait, they
    // run here and now: the process then starts no thread for them.
    static std::shared_ptr<synchronisation> lance(std::vector<int> descripteurs, genre g,
                                                  bool ici = false);
    // A group of one sync, ended already with `erreur`: the sync could not
    // even be asked for.
    static std::shared_ptr<synchronisation> echouee(int erreur);
    ~synchronisation();
    synchronisation(const synchronisation&) = delete;
    synchronisation& operator=(const synchronisation&) = delete;

    // Whether every sync of the group has ended.
    bool finie() const { return restantes_.load(std::memory_order_acquire) == 0; }
    // Whether the i-th sync has ended, and then its result: 0, the error
    // number, or ECANCELED for a sync that abandonne() kept from starting.
    bool finie(qsizetype i) const { return resultat(i) >= 0; }
    int erreur(qsizetype i) const { return resultat(i); }
    // The syncs not begun yet will not be.
    void abandonne() { abandon_.store(true, std::memory_order_release); }
    // Waits until every sync has ended or `ms` milliseconds have passed:
    // whether they have ended.
    bool attend(int ms) const;
    // The i-th descriptor, open as long as the group lives.
    int descripteur(qsizetype i) const { return fds_[static_cast<std::size_t>(i)]; }

private:
    synchronisation(std::vector<int> descripteurs, genre g);
    int resultat(qsizetype i) const {
        return resultats_[static_cast<std::size_t>(i)].load(std::memory_order_acquire);
    }
    // Syncs the descriptors not taken yet, one after the other; started on
    // one thread, the group spreads over several once a sync has waited for
    // the disk.
    void synchronise();

    std::vector<int> fds_;
    genre genre_;
    std::unique_ptr<std::atomic<int>[]> resultats_; // -1 until the sync has ended
    std::atomic<qsizetype> restantes_;
    std::atomic<std::size_t> suivante_{0};
    std::atomic<bool> deployee_{false};
    QThreadPool* threads_ = nullptr;
    std::atomic<bool> abandon_{false};
    mutable std::mutex verrou_;
    mutable std::condition_variable fin_;
};

// Called, when set, on the pool's thread just before each sync of a group,
// with its descriptor: a test makes the disk slow there, or holds it.
extern void (*essai_synchronisation)(int fd);

// How many more descriptors this process may open: its limit less those
// open now.
qsizetype descripteurs_libres();

} // namespace bibliotheque_v1

#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

// Threads that do a batch run's disk work, so that the thread that asks for
// it (the window's) never waits for the disk.
namespace bibliotheque_v1 {

// A group of threads that run the tasks given to them, in the order given,
// several at once: up to `largeur` threads, started as tasks come. They are
// plain system threads with small stacks and every signal blocked: they need
// no descriptor of their own (no event loop), and a signal never interrupts
// one of their calls.
//
// The group never waits for a task when it goes: the threads end by
// themselves once the tasks left have run, so that a task stuck on a disk
// that no longer answers keeps nothing else waiting.
class fils_disque {
public:
    explicit fils_disque(int largeur = 1);
    ~fils_disque();
    fils_disque(const fils_disque&) = delete;
    fils_disque& operator=(const fils_disque&) = delete;

    // Runs `tache` on one of the threads, as soon as one is free. False when
    // no thread could be started and none runs: the task is then not run.
    bool lance(std::function<void()> tache);
    // How many threads may run tasks at once; more may be allowed at any
    // time, never fewer than one.
    void elargit(int largeur);

    // What the threads share with the group, which they keep as long as
    // they run.
    struct etat;

private:
    std::shared_ptr<etat> etat_;
};

// Called, when set, on the disk's thread just before each sync of a run's
// files, the folder's and the report's, with the descriptor synced: a test
// makes the disk slow there, or holds it.
extern void (*essai_synchronisation)(int fd);

// How many more descriptors this process may open: its limit less those
// open now.
qsizetype descripteurs_libres();

} // namespace bibliotheque_v1

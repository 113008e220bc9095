#pragma once

// A real exFAT disk for the tests: an image file formatted by mkfs.exfat,
// put on a loop device and mounted through FUSE by exfat-fuse, as a USB
// stick is. Its driver takes names that differ only in case for one, gives
// each spelling of a name its own inode number, and answers "no such file"
// for a name holding a character that exFAT forbids.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace test_support {

class disque_exfat {
public:
    // Mounts a new disk on the folder `point`, created, with its image
    // beside it. absent() tells why it could not be done.
    explicit disque_exfat(const QString& point) : point_(point) {
        if (::geteuid() != 0)
            raison_ = "mounting a loop device needs root";
        else if (::access("/dev/fuse", R_OK | W_OK) != 0)
            raison_ = "no /dev/fuse on this machine";
        else if (::access("/dev/loop-control", R_OK | W_OK) != 0)
            raison_ = "no loop device on this machine";
        if (!raison_.isEmpty())
            return;
        QFile fichier(point + ".img");
        if (!fichier.open(QIODevice::WriteOnly) || !fichier.resize(8 * 1024 * 1024) ||
            !QDir().mkpath(point)) {
            raison_ = "no room for the disk image";
            return;
        }
        fichier.close();
        QString sortie;
        if (!lance("mkfs.exfat", {fichier.fileName()}, sortie)) {
            raison_ = "mkfs.exfat failed: " + sortie;
            return;
        }
        monte();
    }
    ~disque_exfat() { demonte(); }
    disque_exfat(const disque_exfat&) = delete;
    disque_exfat& operator=(const disque_exfat&) = delete;

    // Why no disk is mounted; empty when one is.
    const QString& absent() const { return raison_; }

    // Pulls the stick out: its driver ends at once, and every call on the
    // disk fails from then on ("not connected"), as on a stick pulled out or
    // a share whose server is gone. remonte() plugs it in again. Only
    // system calls, so that any thread may pull it.
    bool debranche() {
        const QByteArray point = QFile::encodeName(point_);
        DIR* processus = ::opendir("/proc");
        if (!processus)
            return false;
        bool fait = false;
        while (const dirent* entree = ::readdir(processus)) {
            const pid_t pid = static_cast<pid_t>(std::atoi(entree->d_name));
            char chemin[64];
            std::snprintf(chemin, sizeof chemin, "/proc/%d/cmdline", static_cast<int>(pid));
            const int fd = pid > 0 ? ::open(chemin, O_RDONLY | O_CLOEXEC) : -1;
            if (fd < 0)
                continue;
            char ligne[4096] = {};
            const ssize_t n = ::read(fd, ligne, sizeof ligne - 1);
            ::close(fd);
            // Its arguments, each ended by a NUL: the driver, the device,
            // the mount point last.
            const QList<QByteArray> arguments = QByteArray(ligne, n > 0 ? n : 0).split('\0');
            if (arguments.size() < 3 || !arguments.first().endsWith("exfat-fuse") ||
                arguments.value(arguments.size() - 2) != point)
                continue;
            ::kill(pid, SIGKILL);
            for (int attente = 0; attente < 500 && ::kill(pid, 0) == 0; ++attente)
                ::usleep(10000);
            fait = true;
        }
        ::closedir(processus);
        return fait;
    }

    // Unmounts the disk and mounts it again, so that what is read next
    // comes from the disk and not from what the system and the driver kept
    // of files read under another spelling of their names.
    bool remonte() {
        demonte();
        monte();
        return monte_;
    }

private:
    void monte() {
        QString sortie;
        if (!lance("losetup", {"--find", "--show", point_ + ".img"}, sortie)) {
            raison_ = "losetup failed: " + sortie;
            return;
        }
        const QString peripherique = sortie.trimmed();
        const bool fait = lance("mount.exfat-fuse", {peripherique, point_}, sortie);
        // Detached now: the system frees the device once the driver lets it
        // go, at the unmount, even if this process dies first.
        QString ignore;
        lance("losetup", {"--detach", peripherique}, ignore);
        if (!fait)
            raison_ = "mount.exfat-fuse failed: " + sortie;
        monte_ = fait;
    }
    void demonte() {
        if (!monte_)
            return;
        QString sortie;
        if (!lance("umount", {point_}, sortie))
            lance("umount", {"--lazy", point_}, sortie);
        monte_ = false;
    }

    // Runs a system program, found in the administrator's folders too:
    // whether it ended with 0, and in `sortie` what it printed.
    static bool lance(const QString& programme, const QStringList& arguments, QString& sortie) {
        QString chemin = QStandardPaths::findExecutable(programme);
        if (chemin.isEmpty())
            chemin = QStandardPaths::findExecutable(programme, {"/usr/sbin", "/sbin"});
        if (chemin.isEmpty()) {
            sortie = programme + " is not installed";
            return false;
        }
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(chemin, arguments);
        const bool fini = p.waitForFinished(30000);
        sortie = QString::fromLocal8Bit(p.readAll());
        return fini && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QString point_;
    QString raison_;
    bool monte_ = false;
};

} // namespace test_support

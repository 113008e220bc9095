#pragma once

#include <QByteArray>
#include <QFile>
#include <QHashFunctions>
#include <QString>

#include "synchronisation.h"

#include <functional>
#include <optional>

#include <sys/stat.h>

// Atomic writes of whole user files, the folder a run of files is written
// into, and the French reason of a failed system call.
namespace bibliotheque_v1 {

// A file, whatever path names it: its device and inode.
struct identite_fichier {
    quint64 peripherique = 0;
    quint64 noeud = 0;
    friend bool operator==(const identite_fichier&, const identite_fichier&) = default;
};

inline size_t qHash(const identite_fichier& identite, size_t graine = 0) {
    return qHashMulti(graine, identite.peripherique, identite.noeud);
}

inline identite_fichier identite_de(const struct stat& etat) {
    return {static_cast<quint64>(etat.st_dev), static_cast<quint64>(etat.st_ino)};
}

// Errors of the writes below that are no system error numbers.
// A symbolic link that the write may not follow: in a sticky folder that
// anyone may write into, a link owned by another user than the writer and
// the folder's owner (the rule the system itself applies to opening such a
// link). lien_refuse names it.
inline constexpr int erreur_lien_etranger = 0x10001;
// Something at the destination that is neither a file nor a folder (a pipe,
// a device, a socket): it is not replaced.
inline constexpr int erreur_fichier_special = 0x10002;
// A name that the file system refused although its folder exists: exFAT
// through FUSE answers "no such file" (ENOENT) for a name holding a
// character it forbids (: ? * " < > | \), the kernel's FAT and exFAT
// drivers "invalid argument" (EINVAL).
inline constexpr int erreur_nom_refuse = 0x10003;
// The path of a folder held open names nothing now, or another folder: it
// was moved, removed or replaced.
inline constexpr int erreur_dossier_deplace = 0x10004;
// A name the disk takes for that of a file already there, which no name of
// the folder shows: the kernel's FAT driver refuses "été.eps" beside
// "Été.eps", whose short names are one.
inline constexpr int erreur_nom_pris = 0x10005;
// Added by enregistre_fichier to the error number of the folder's sync when
// that sync alone failed: the file is in place, whole, and has replaced the
// earlier one, but its name may not survive a power cut.
inline constexpr int erreur_dossier_non_ecrit = 0x20000000;
inline bool fichier_en_place(int erreur) {
    return erreur == 0 || (erreur > 0 && (erreur & erreur_dossier_non_ecrit) != 0);
}
// What the user is told of such a file at `chemin`: it is made, and why its
// folder could not be written to the disk.
QString message_dossier_non_ecrit(const QString& chemin, int erreur);
// The link of the last erreur_lien_etranger.
extern QString lien_refuse;

// Writes `octets` to `chemin` so that a failure never leaves a partial file
// nor harms an earlier one: the bytes go to a temporary file beside the
// destination, every write is checked, the bytes are synced to the disk, the
// file is closed, its close checked, and only then does it take its name,
// new or replacing; the file (on FAT) and the folder are synced after, so
// that a power cut once this returns 0 loses nothing. A
// process killed in the middle leaves at worst a file named
// ".valdorin-inacheve-<machine>-<process>-….tmp", never a short file under
// the destination's name.
//
// A file replaced passes on its group, its permissions and its access ACL,
// never more rights than it had (see remplace in the source); while its
// replacement is written, only this user may read it. In a sticky
// folder, where the system forbids replacing another user's file, a file
// that may be written is written over in place instead.
//
// A symbolic link at `chemin` is written through, its target created or
// replaced and the link kept, unless it is another user's link in a shared
// sticky folder (erreur_lien_etranger). Gives 0, or the system's error
// number (ENOSPC for a full disk, EFBIG beyond the size a process may
// write...) or one of the errors above; ENOENT only when the folder does
// not exist; erreur_dossier_non_ecrit with the error number of the folder's
// sync when the file is in place all the same.
int enregistre_fichier(const QString& chemin, const QByteArray& octets);

// Where a run leaves the bytes of each of its files, which take their names
// later, off the caller's thread.
class depot_fichiers {
public:
    virtual ~depot_fichiers() = default;
    // Takes the bytes of the file `nom`: 0, or the error number of a name
    // that cannot be one.
    virtual int depose(const QString& nom, const QByteArray& octets) = 0;
    // The folder the files go to, ending with "/".
    virtual QString chemin() const = 0;
};

// A folder held open while a run writes many files into it. Every file is
// looked at, created and replaced relative to the folder itself, never by
// its path: a folder renamed, removed or replaced by a link during the run
// cannot send a file anywhere else, and etat_chemin() tells that it
// happened. Names are single path components; a symbolic link at a name is
// never followed. Every call here may wait for the disk: a run makes them
// on a thread of its own, never on the window's.
class dossier_ouvert {
public:
    dossier_ouvert() = default;
    ~dossier_ouvert();
    dossier_ouvert(const dossier_ouvert&) = delete;
    dossier_ouvert& operator=(const dossier_ouvert&) = delete;

    // Opens the folder at `chemin` (links on the way are followed, once,
    // here). Gives 0 or the error number (EACCES for a folder this user may
    // not write into or search); a folder already open is closed.
    // The folder need not be readable: writing and searching are enough,
    // as in a hot folder that may not be listed.
    int ouvre(const QString& chemin);
    void ferme();
    bool ouvert() const { return fd_ >= 0; }
    // The folder, whatever its path.
    identite_fichier identite() const { return identite_; }
    // Whether its file system is held in memory (tmpfs, ramfs): its syncs
    // never wait for a disk.
    bool en_memoire() const { return en_memoire_; }
    // Whether its file system is FAT, which keeps a file's size and first
    // cluster in its folder's entry: a file renamed there must be synced
    // again under its new name (see confirme_nom).
    bool fat() const { return fat_; }
    // Whether a FUSE driver serves it, which may serve one request at a
    // time.
    bool fuse() const { return fuse_; }
    // The path the folder was opened by, ending with "/".
    const QString& chemin() const { return chemin_; }
    // Whether the path still names the folder held open.
    bool en_place() const { return etat_chemin() == 0; }
    // The same, with why not: erreur_dossier_deplace when the path names
    // nothing or something else, or the error of the look itself (the disk
    // or the share no longer answers).
    int etat_chemin() const;
    // Whether the folder's disk still answers: 0, or the error that says it
    // is gone or does not answer. The system keeps a folder's state, and
    // what it read of its files, once the disk has gone: the first block of
    // its file `fichier`, when given, is read past the system's cache, and a
    // file is made there and removed.
    int repond(const QByteArray& fichier = QByteArray()) const;

    // What lies at `nom`, a link not followed: 0 with `etat` filled, or the
    // error number (ENOENT: nothing).
    int examine(const QString& nom, struct stat& etat) const;
    // Whether the folder takes `a` and `b` for one name: the same name, or
    // two spellings of one where its file system tells neither case (exFAT,
    // FAT, some network shares) or Unicode normalization forms apart. Some
    // drivers (exfat-fuse, fusefat) give each spelling of one file its own
    // inode number, so the folder itself is asked how it compares names,
    // with a probe file, once while it is open, and only when two names
    // equal by graphie_commune are compared.
    bool meme_nom(const QString& a, const QString& b) const;
    // `nom` with its case and its Unicode normalization form set aside: two
    // names that any file system takes for one give the same.
    static QString graphie_commune(const QString& nom);
    // Whether the process may write the file at `nom`: both a write
    // permission bit and the system's own check for this user.
    bool ecriture_permise(const QString& nom, const struct stat& etat) const;
    // The first `n` bytes of the regular file at `nom` (fewer when it is
    // shorter), in `octets`: 0, or the error number of the open or the read.
    int debut(const QString& nom, qsizetype n, QByteArray& octets) const;

    // Writes `octets` to a new temporary file of the folder, and leaves it
    // open for writing in `fd`, its name in `temporaire`: 0, or the error
    // number (no file is then left; ENOENT only when the folder no longer
    // exists). A file that will replace another (`remplacera`) is readable
    // by this user alone until it takes the other's rights.
    int ecrit_temporaire(const QByteArray& octets, bool remplacera, QByteArray& temporaire,
                         int& fd) const;
    // Asked before a file replaces what lies at `nom` (neither a link nor a
    // folder), described by `etat`: false keeps it, and the file fails with
    // EEXIST.
    using garde_fonction = std::function<bool(const QString& nom, const struct stat& etat)>;
    // Gives `nom` to the temporary file `temporaire` of the folder: a new
    // name, or what lies there replaced as enregistre_fichier does, but a
    // symbolic link there is refused with ELOOP, a folder with EISDIR, and
    // `garde`, when set, is asked first. 0 or the error number; the
    // temporary file stays when it fails.
    int nomme(const QByteArray& temporaire, const QString& nom,
              const garde_fonction& garde = nullptr) const;
    // Creates the new file `nom` for writing, never over anything: gives its
    // descriptor, or minus the error number. A file that will replace
    // another (`remplacera`) is readable by this user alone until it takes
    // the other's rights (reprend_attributs).
    int cree(const QString& nom, bool remplacera = false) const;
    // Gives `nom` to the file `de` of the folder, as nomme does.
    int renomme(const QString& de, const QString& nom) const;
    // On FAT, syncs the file that has just taken the name `nom`, so that
    // its folder's entry holds its size and its first cluster: elsewhere,
    // nothing to do. 0 or the error number.
    int confirme_nom(const QString& nom) const;
    // Syncs the folder here and now, so that the names it holds survive a
    // power cut; where it may not be read, its whole file system, through
    // the file `nom` of it. 0 or the error number.
    int synchronise(const QString& nom = QString()) const;
    // Gives the file `fichier` the group, the permissions and the access ACL
    // of the file `modele`, if there is one, as a replacement gets them.
    void reprend_attributs(const QString& fichier, const QString& modele) const;
    // The folder's own descriptor, for the calls relative to it; -1 when
    // closed.
    int descripteur() const { return fd_; }
    // Calls `action` with the system name of every entry of the folder;
    // nothing when the folder may not be listed.
    void parcourt(const std::function<void(const QByteArray& nom)>& action) const;
    // Removes the temporary files that killed processes left in the folder:
    // on this machine those of processes that no longer run, and, with
    // `autres_machines`, those of another machine untouched for a day. Only
    // regular files named exactly as this program names them go. Nothing
    // happens in a folder that may not be listed.
    void nettoie_temporaires(bool autres_machines = true) const;
    // Removes the file `nom`.
    void supprime(const QString& nom) const;
    // Removes the file whose system name is `nom`.
    void supprime_systeme(const QByteArray& nom) const;
    // ENOENT or EINVAL from a call that made or named a file of the folder
    // (the file `fichier` when there is one), while the folder is still in
    // place on a disk that answers, is a name refused: erreur_nom_refuse.
    int explique(int erreur, const QByteArray& fichier = QByteArray()) const;

private:
    // Gives `destination` to the file `source` of the folder: a new name,
    // or what lies there replaced, unless it is a link (ELOOP), a folder
    // (EISDIR) or a file that `garde` keeps (EEXIST).
    int nomme_systeme(const QByteArray& source, const QByteArray& destination, const QString& nom,
                      const garde_fonction& garde) const;

    // How the folder's file system compares names.
    struct comparaison_noms {
        bool casse = false; // "a" and "A" are one name
        bool forme = false; // "\u00E9" and "e\u0301" are one name
    };
    comparaison_noms comparaison() const;

    bool en_memoire_ = false;
    bool fat_ = false;
    bool fuse_ = false;
    int fd_ = -1;
    QString chemin_;
    QByteArray chemin_systeme_;
    // What a name of the folder follows to make the path that the calls
    // without a folder descriptor (extended attributes) take.
    QByteArray prefixe_;
    identite_fichier identite_;
    // Learnt by comparaison() at its first call after ouvre().
    mutable std::optional<comparaison_noms> comparaison_;
};

// A file that a run must never replace: what it is and where it lies, its
// identity and its name in its folder. Some drivers (exfat-fuse, fusefat)
// give each spelling of a name its own inode number, so a file under
// another name of the same folder is also this one where the folder takes
// both names for one.
struct fichier_protege {
    std::optional<identite_fichier> identite;
    std::optional<identite_fichier> dossier;
    QString nom;

    // The file `chemin` names, links followed: nothing when it names none.
    static fichier_protege de(const QString& chemin);
    // Whether the file `etat` describes at `nom` of `dans` is this one.
    bool est(const dossier_ouvert& dans, const QString& nom, const struct stat& etat) const;
};

// A new temporary file, open for reading and writing, removed when the
// object goes. Unlike QTemporaryFile it tells why it could not be made.
class fichier_temporaire : public QFile {
public:
    // Creates "<dossier>/<debut>XXXXXX<fin>", the X made unique, readable
    // and writable by this user only.
    fichier_temporaire(const QString& dossier, const QString& debut, const QString& fin);
    ~fichier_temporaire() override;
    // 0, or the error number of the creation that failed.
    int erreur() const { return erreur_; }

private:
    int erreur_ = 0;
};

// Writes every byte of `octets` to the descriptor `fd`, however many calls it
// takes. Gives 0 or the error number.
int ecrit_tout(int fd, const QByteArray& octets);

// Called, when set, once a temporary file is written (and, but for the files
// of dossier_ouvert::ecrit_temporaire, synced and closed), before it takes
// its name: a test stops the process there. A run calls it on its disk's
// thread.
extern void (*essai_avant_renommage)(const QByteArray& temporaire);

// The French reason for a system error number, as it ends a message
// ("le disque est plein."); for erreur_dossier_non_ecrit, that of its
// folder's sync. An error no sentence is written for keeps its number and
// the system's text.
QString raison_systeme(int erreur);

// Whether the error says that the disk or the share a file lies on is gone
// or no longer answers (a stick pulled out, a server stopped, a FUSE driver
// ended), so that every later call there would fail the same way, often
// only after a long wait. An error that may be the disk's or one file's
// alone (EIO) is not one: the folder itself is then asked.
bool disque_perdu(int erreur);
// Whether the error may say so: the folder itself must then be asked
// (dossier_ouvert::repond).
bool disque_peut_etre_perdu(int erreur);

// Closes the descriptor `fd` of a file just written and gives 0, or the
// error of the close: some network file systems (SMB) tell only there that
// the bytes found no room on the server.
int ferme_ecrit(int fd);

// A process that writes more than its file-size limit allows is killed by
// the signal SIGXFSZ; ignored, the write fails with EFBIG instead, which the
// writes above report. Called once at start-up by every program.
void ignore_depassement_taille_fichier();

} // namespace bibliotheque_v1

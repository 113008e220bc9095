#include "ecriture_serie.h"

#include "rapport_serie.h"
#include "synchronisation.h"
#include "valdorin.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using bibliotheque_v1::dossier_ouvert;
using bibliotheque_v1::identite_fichier;

// Syncs in flight at once, at most, each holding a descriptor. A journaled
// file system serves the syncs that wait together with one commit, so that
// many must wait together for a run to go as fast as one sync of the whole
// disk would (Btrfs, whose syncs each commit a log of their own, as many as
// a thousand), and the more so beside another writer. A FUSE driver often
// serves one request at a time: there the syncs gain nothing from waiting
// together, and every other call, a stop's names too, waits behind them.
constexpr int syncs_simultanees = 1024;
constexpr int syncs_simultanees_fuse = 16;
// A sync that lasts longer has waited for the disk: the syncs then spread
// over several threads. Syncs that wait for nothing (data already written)
// stay on one.
constexpr std::chrono::microseconds attente_disque(100);
// Files handed over and not yet written, whose bytes are held in memory.
constexpr qsizetype deposes_max = 64;
// Files and lines handed over and not yet told.
constexpr qsizetype en_cours_max = 4096;
// How often the result folder's path is looked at: a file made meanwhile
// still goes into the folder held open, never elsewhere.
constexpr qint64 verification_ms = 5;
// A descriptor the process lacks while none of the run's is open (another
// part of the program holds them): tried again this often, this many times.
constexpr int attente_descripteur_ms = 10;
constexpr int essais_descripteur = 100;

// Whether the first bytes of a file are those of a barcode file that a run
// may replace: EPS (also behind its DOS header) or PDF; an empty file too.
bool debut_code_barres(const QByteArray& debut) {
    return debut.isEmpty() || debut.startsWith("%!PS") || debut.startsWith("\xC5\xD0\xD3\xC6") ||
           debut.startsWith("%PDF-");
}

bool manque_descripteur(int erreur) {
    return erreur == EMFILE || erreur == ENFILE;
}

// Where a file's sync stands. The disk's thread and the sync's thread agree
// on who closes the descriptor and who removes the file by changing it.
enum etat_sync : int {
    sync_attente,  // not begun
    sync_en_cours, // begun
    sync_finie,    // ended, its descriptor closed: resultat holds the outcome
    sync_renoncee, // begun, and given up by a stop: its thread closes it
    sync_annulee,  // given up before it began: the disk's thread closes it
};

// A file or a line of the run, in record order.
struct element {
    bool fichier = false;
    std::int32_t numero = 0;
    int colonne = 12;
    QString nom;
    QByteArray octets;
    // The line that tells it, once decided.
    QString ligne;
    bool decide = false;
    bool fait = false;
    // A file written: its temporary name and, until its sync has ended, its
    // descriptor.
    bool ecrit = false;
    bool fin_vue = false; // the disk's thread has seen its sync end
    bool mis_de_cote = false;
    QByteArray temporaire;
    int fd = -1;
    std::atomic<int> sync{sync_attente};
    int resultat = 0;
    // A file named: the rank of its name among those given, and, on FAT,
    // the sync of the file under its new name.
    bool nomme = false;
    quint64 rang = 0;
    std::atomic<bool> confirme{false};
    int erreur_confirmation = 0;
};
using element_ptr = std::shared_ptr<element>;

} // namespace

struct ecriture_serie::etat {
    // --- Shared, under verrou
    mutable std::mutex verrou;
    // Wakes the disk's thread.
    std::condition_variable reveil;
    // Wakes the window's thread in attend.
    mutable std::condition_variable nouvelles;
    std::deque<element_ptr> entrees;
    qsizetype deposes = 0;
    qsizetype en_cours = 0;
    bool fin = false;
    bool complet = false;
    bool abandon = false;
    // The process ends: no sync is begun any more, whatever it leaves
    // undone (the report stays partial), so that only those in flight hold
    // the process, whose calls the system cannot interrupt.
    std::atomic<bool> sortie{false};
    // A sync has ended; one waited for the disk.
    bool evenement = false;
    bool disque_attendu = false;
    // The folder's sync has ended, with its result.
    bool dossier_fini = false;
    int resultat_dossier = 0;
    ouverture ouv = ouverture::en_cours;
    std::optional<std::pair<std::int32_t, QString>> panne;
    bool finie = false;
    bilan res;

    // --- Set before the disk's thread starts, then read only
    reglages r;
    bool avec_rapport = false;

    // --- The disk's thread's own (and, for the const calls of the
    // folder, of the threads it starts)
    dossier_ouvert dossier;
    std::unique_ptr<rapport_serie> rapport;
    // Descriptors of the run's files open now: written and not yet closed
    // by their sync, or synced again under their new name.
    std::atomic<int> ouverts{0};
    // The threads of the files' syncs, and that of the folder's.
    std::unique_ptr<bibliotheque_v1::fils_disque> syncs;
    std::unique_ptr<bibliotheque_v1::fils_disque> dossiers;
    bibliotheque_v1::fils_disque coordination{1};

    void signale(bool attendu) {
        const std::lock_guard<std::mutex> garde(verrou);
        evenement = true;
        disque_attendu = disque_attendu || attendu;
        reveil.notify_one();
    }
};

namespace {

// The run's disk thread: one task that lasts as long as the run's disk work.
class coordinateur {
public:
    explicit coordinateur(std::shared_ptr<ecriture_serie::etat> e) : e_(std::move(e)), s_(*e_) {}
    void execute();

private:
    using etat = ecriture_serie::etat;

    bool ouvre();
    // One pass over everything that can move without waiting; true when
    // something did.
    bool ecrit_suivants();
    bool nomme_prets();
    bool confirme_prets();
    bool lance_dossier();
    bool dossier_fini();
    bool dit_prets();
    void lance_sync(const element_ptr& x);
    void lance_confirmation(const element_ptr& x);
    void termine();

    const element_ptr& a(qsizetype rang) const {
        return ordre_[static_cast<std::size_t>(rang - base_)];
    }
    qsizetype fin_ordre() const { return base_ + static_cast<qsizetype>(ordre_.size()); }
    void decide(element& x, const QString& ligne, bool fait = false);
    // What a failed call on a file tells of the disk: true when the disk is
    // gone or no longer answers, which is then noted once for the run.
    // `fichier`, a file of the folder whose bytes the disk should have.
    bool perdu(std::int32_t numero, int erreur, const QByteArray& fichier = QByteArray());
    void constate_panne(std::int32_t numero, int erreur);
    QString non_cree(const element& x, int erreur) const;
    QString ligne_panne(const element& x) const;
    QString refus_destination(const QString& nom, const struct stat& etat);
    std::int32_t ligne_ayant_fait(const QString& nom, const struct stat& etat);
    // The record that made a file whose name is `nom` in another spelling;
    // 0 for none.
    std::int32_t ligne_semblable(const QString& nom) const;

    std::shared_ptr<etat> e_;
    etat& s_;
    bool fin_ = false, complet_ = false, abandon_ = false;

    std::deque<element_ptr> ordre_;
    // Absolute ranks in ordre_: of its front, of the next element to write,
    // and of the next to name.
    qsizetype base_ = 0, a_ecrire_ = 0, a_nommer_ = 0;
    // How many descriptors of the run's files may be open at once.
    int budget_ = 1;
    bool deploye_ = false;
    // A descriptor the process lacked: tried again after a while.
    int essais_descripteur_ = 0;
    bool attente_temps_ = false;
    // A file set aside waits for those before it to take their names.
    bool attente_nommage_ = false;
    // Names given, those whose FAT sync has ended (all up to it), and those
    // a folder's sync covers; the sync running covers up to couvre_.
    quint64 nommes_ = 0, confirmes_ = 0, couverts_ = 0, couvre_ = 0;
    bool dossier_en_cours_ = false;
    QString dernier_nom_;
    std::deque<element_ptr> a_confirmer_;
    // The files given up by a stop: removed before the run ends.
    std::vector<element_ptr> a_supprimer_;
    QElapsedTimer verification_;
    bool deplace_ = false;
    std::optional<int> panne_;
    std::int32_t refus_ligne_ = 0;
    int refus_colonne_ = 12;
    QString refus_garde_;
    bool garde_sans_descripteur_ = false;

    // The files made by the run, with the number of the record that made
    // each: a later record that names one of them is refused. Known by name
    // as they are made; by identity, and by their names with case and
    // Unicode form set aside, only once a name is found taken, so that a new
    // file costs no system call.
    QHash<QString, std::int32_t> noms_faits_;
    QStringList noms_a_identifier_;
    QHash<identite_fichier, std::int32_t> fichiers_faits_;
    QHash<QString, QStringList> graphies_faites_;
};

void coordinateur::execute() {
    if (!ouvre())
        return;
    for (;;) {
        bool dossier_termine = false;
        {
            std::unique_lock<std::mutex> garde(s_.verrou);
            const auto pret = [this] {
                return s_.evenement || s_.dossier_fini || !s_.entrees.empty() ||
                       s_.abandon != abandon_ || s_.fin != fin_;
            };
            if (attente_temps_)
                s_.reveil.wait_for(garde, std::chrono::milliseconds(attente_descripteur_ms), pret);
            else
                s_.reveil.wait(garde, pret);
            attente_temps_ = false;
            s_.evenement = false;
            while (!s_.entrees.empty()) {
                ordre_.push_back(std::move(s_.entrees.front()));
                s_.entrees.pop_front();
            }
            abandon_ = s_.abandon;
            fin_ = s_.fin;
            complet_ = s_.complet;
            if (s_.disque_attendu && !deploye_ && s_.syncs) {
                deploye_ = true;
                s_.syncs->elargit(budget_);
            }
            dossier_termine = std::exchange(s_.dossier_fini, false);
        }
        if (dossier_termine)
            dossier_fini();
        bool progres = false;
        do {
            progres = nomme_prets();
            progres = confirme_prets() || progres;
            progres = lance_dossier() || progres;
            progres = dit_prets() || progres;
            progres = ecrit_suivants() || progres;
        } while (progres);
        if (((fin_ || abandon_) && ordre_.empty() && !dossier_en_cours_) ||
            s_.sortie.load(std::memory_order_acquire))
            break;
    }
    termine();
}

bool coordinateur::ouvre() {
    const int erreur = s_.dossier.ouvre(s_.r.dossier);
    QString echec_rapport;
    if (erreur == 0 && s_.avec_rapport) {
        s_.rapport = std::make_unique<rapport_serie>();
        if (!s_.rapport->ouvre(s_.r.dossier_rapport, s_.r.nom_rapport, s_.r.donnees)) {
            echec_rapport = s_.rapport->echec();
            s_.rapport.reset();
        }
    }
    if (erreur == 0) {
        // A file system held in memory has no disk to wait for: its syncs
        // run here.
        if (!s_.dossier.en_memoire()) {
            s_.syncs = std::make_unique<bibliotheque_v1::fils_disque>(1);
            s_.dossiers = std::make_unique<bibliotheque_v1::fils_disque>(1);
        }
        // Descriptors for the files at once, once those of the rest of the
        // program (a quarter of what is free, at most 16) and those of the
        // folder's sync and of a look at a file are set aside.
        const qsizetype libres = bibliotheque_v1::descripteurs_libres();
        const qsizetype reserve = std::min<qsizetype>(16, libres / 4) + 2;
        budget_ = static_cast<int>(std::clamp<qsizetype>(
            libres - reserve, 1, s_.dossier.fuse() ? syncs_simultanees_fuse : syncs_simultanees));
    }
    const std::lock_guard<std::mutex> garde(s_.verrou);
    s_.ouv = erreur == 0 ? ecriture_serie::ouverture::faite : ecriture_serie::ouverture::echouee;
    s_.res.echec_rapport = echec_rapport;
    if (erreur != 0) {
        s_.finie = true;
        s_.entrees.clear();
    }
    s_.nouvelles.notify_all();
    return erreur == 0;
}

void coordinateur::decide(element& x, const QString& ligne, bool fait) {
    x.decide = true;
    x.fait = fait;
    x.ligne = ligne;
    x.octets = QByteArray();
}

QString coordinateur::non_cree(const element& x, int erreur) const {
    return lignes_rapport::non_cree(
        x.numero, x.nom,
        erreur == ECANCELED
            ? QStringLiteral("la création a été arrêtée avant que le fichier soit écrit sur le "
                             "disque.")
            : valdorin::message_ecriture(s_.dossier.chemin() + x.nom, erreur));
}

QString coordinateur::ligne_panne(const element& x) const {
    return lignes_rapport::non_cree(x.numero, x.nom, bibliotheque_v1::raison_systeme(*panne_));
}

void coordinateur::constate_panne(std::int32_t numero, int erreur) {
    if (panne_)
        return;
    panne_ = erreur;
    const std::lock_guard<std::mutex> garde(s_.verrou);
    s_.panne.emplace(numero, bibliotheque_v1::raison_systeme(erreur));
    s_.nouvelles.notify_all();
}

bool coordinateur::perdu(std::int32_t numero, int erreur, const QByteArray& fichier) {
    if (panne_)
        return true;
    // An error that may be one file's alone: the folder itself is asked.
    if (bibliotheque_v1::disque_perdu(erreur) ||
        (bibliotheque_v1::disque_peut_etre_perdu(erreur) && s_.dossier.repond(fichier) != 0)) {
        constate_panne(numero, erreur);
        return true;
    }
    return false;
}

bool coordinateur::ecrit_suivants() {
    bool progres = false;
    const auto passe = [&](element& x) {
        if (x.fichier) {
            const std::lock_guard<std::mutex> garde(s_.verrou);
            --s_.deposes;
        }
        ++a_ecrire_;
        progres = true;
    };
    while (a_ecrire_ < fin_ordre()) {
        const element_ptr p = a(a_ecrire_);
        element& x = *p;
        if (!x.fichier || x.decide) {
            passe(x);
            continue;
        }
        if (abandon_) {
            decide(x, non_cree(x, ECANCELED));
            passe(x);
            continue;
        }
        if (panne_) {
            decide(x, ligne_panne(x));
            passe(x);
            continue;
        }
        if (!deplace_ && (!verification_.isValid() || verification_.hasExpired(verification_ms))) {
            const int etat = s_.dossier.etat_chemin();
            verification_.start();
            if (etat == bibliotheque_v1::erreur_dossier_deplace)
                deplace_ = true;
            else if (etat != 0 && bibliotheque_v1::disque_peut_etre_perdu(etat) &&
                     perdu(x.numero, etat))
                continue;
        }
        if (deplace_) {
            decide(x, lignes_rapport::non_cree(
                          x.numero, x.nom,
                          QStringLiteral("le répertoire des résultats «\u00A0%1\u00A0» a été "
                                         "déplacé, supprimé ou remplacé pendant la création.")
                              .arg(s_.dossier.chemin())));
            passe(x);
            continue;
        }
        if (s_.ouverts.load(std::memory_order_acquire) >= budget_)
            break;
        // A file set aside is written again once those before it have their
        // names.
        if (attente_nommage_) {
            if (a_nommer_ < a_ecrire_)
                break;
            attente_nommage_ = false;
        }
        struct stat pris = {};
        const bool remplacera = s_.dossier.examine(x.nom, pris) != ENOENT;
        int fd = -1;
        const int erreur = s_.dossier.ecrit_temporaire(x.octets, remplacera, x.temporaire, fd);
        if (erreur == 0) {
            essais_descripteur_ = 0;
            x.octets = QByteArray();
            x.ecrit = true;
            x.fd = fd;
            s_.ouverts.fetch_add(1, std::memory_order_acq_rel);
            passe(x);
            lance_sync(p);
            continue;
        }
        // Short of descriptors while the run's own are open: tried again
        // once one of them is closed; while none is, a little later.
        if (manque_descripteur(erreur)) {
            if (s_.ouverts.load(std::memory_order_acquire) > 0 || dossier_en_cours_) {
                budget_ = std::max(1, s_.ouverts.load(std::memory_order_acquire));
                break;
            }
            if (++essais_descripteur_ < essais_descripteur) {
                attente_temps_ = true;
                break;
            }
        }
        essais_descripteur_ = 0;
        // No room: tried again, once, when the files before it have their
        // names, those that replace others freeing their room.
        if ((erreur == ENOSPC || erreur == EDQUOT || manque_descripteur(erreur)) &&
            !x.mis_de_cote) {
            x.mis_de_cote = true;
            attente_nommage_ = true;
            progres = true;
            continue;
        }
        decide(x, perdu(x.numero, erreur) ? ligne_panne(x) : non_cree(x, erreur));
        passe(x);
    }
    return progres;
}

void coordinateur::lance_sync(const element_ptr& x) {
    const std::shared_ptr<etat> e = e_;
    auto tache = [e, x] {
        if (e->sortie.load(std::memory_order_acquire))
            return;
        int prevu = sync_attente;
        if (!x->sync.compare_exchange_strong(prevu, sync_en_cours))
            return; // given up before it began
        if (bibliotheque_v1::essai_synchronisation)
            bibliotheque_v1::essai_synchronisation(x->fd);
        const auto debut = std::chrono::steady_clock::now();
        int resultat = ::fdatasync(x->fd) == 0 ? 0 : errno;
        const bool attendu = std::chrono::steady_clock::now() - debut > attente_disque;
        // Closed, and its close checked, before it takes its name.
        const int fermeture = bibliotheque_v1::ferme_ecrit(std::exchange(x->fd, -1));
        if (resultat == 0)
            resultat = fermeture;
        x->resultat = resultat;
        e->ouverts.fetch_sub(1, std::memory_order_acq_rel);
        prevu = sync_en_cours;
        x->sync.compare_exchange_strong(prevu, sync_finie);
        e->signale(attendu);
    };
    if (!s_.syncs || !s_.syncs->lance(tache))
        tache();
}

bool coordinateur::nomme_prets() {
    bool progres = false;
    while (a_nommer_ < a_ecrire_) {
        const element_ptr p = a(a_nommer_);
        element& x = *p;
        if (!x.fichier || !x.ecrit || x.decide) {
            ++a_nommer_;
            progres = true;
            continue;
        }
        if (!x.fin_vue) {
            int etat = x.sync.load(std::memory_order_acquire);
            if (etat == sync_attente || etat == sync_en_cours) {
                if (!abandon_ && !panne_)
                    break; // its bytes are not on the disk yet
                // A stop or a disk gone waits for no sync: one not begun
                // will not be, one begun is left to end on its thread.
                if (!x.sync.compare_exchange_strong(etat, etat == sync_attente ? sync_annulee
                                                                               : sync_renoncee))
                    continue; // it ended meanwhile: looked at again
                a_supprimer_.push_back(p);
                decide(x, panne_ ? ligne_panne(x) : non_cree(x, ECANCELED));
                ++a_nommer_;
                progres = true;
                continue;
            }
            x.fin_vue = true;
            progres = true;
        }
        if (x.resultat != 0 || panne_) {
            if (!panne_ && !perdu(x.numero, x.resultat, x.temporaire))
                s_.dossier.supprime_systeme(x.temporaire);
            decide(x, panne_ ? ligne_panne(x) : non_cree(x, x.resultat));
            ++a_nommer_;
            continue;
        }
        refus_ligne_ = x.numero;
        refus_colonne_ = x.colonne;
        refus_garde_.clear();
        garde_sans_descripteur_ = false;
        const int erreur = s_.dossier.nomme(x.temporaire, x.nom,
                                            [this](const QString& nom, const struct stat& etat) {
                                                refus_garde_ = refus_destination(nom, etat);
                                                return refus_garde_.isEmpty();
                                            });
        if (garde_sans_descripteur_ && ++essais_descripteur_ < essais_descripteur) {
            // What lies at the name could not be looked at for want of a
            // descriptor: looked at again once one is free.
            if (s_.ouverts.load(std::memory_order_acquire) == 0 && !dossier_en_cours_)
                attente_temps_ = true;
            return progres;
        }
        essais_descripteur_ = 0;
        ++a_nommer_;
        if (erreur == 0) {
            x.nomme = true;
            x.rang = ++nommes_;
            dernier_nom_ = x.nom;
            noms_faits_.insert(x.nom, x.numero);
            noms_a_identifier_.append(x.nom);
            if (s_.dossier.fat())
                lance_confirmation(p);
            continue;
        }
        if (garde_sans_descripteur_) {
            s_.dossier.supprime_systeme(x.temporaire);
            decide(x, non_cree(x, EMFILE));
            continue;
        }
        if (perdu(x.numero, erreur, x.temporaire)) {
            decide(x, ligne_panne(x));
            continue;
        }
        s_.dossier.supprime_systeme(x.temporaire);
        // A name the disk takes for that of a file this run made, in
        // another spelling.
        if (erreur == bibliotheque_v1::erreur_nom_pris && refus_garde_.isEmpty())
            if (const std::int32_t fait = ligne_semblable(x.nom))
                refus_garde_ = lignes_rapport::erreur_colonne(
                    x.numero, x.colonne,
                    QStringLiteral("nom de fichier déjà utilisé ligne %1").arg(fait));
        decide(x, !refus_garde_.isEmpty() ? refus_garde_ : non_cree(x, erreur));
    }
    return progres;
}

void coordinateur::lance_confirmation(const element_ptr& x) {
    a_confirmer_.push_back(x);
    s_.ouverts.fetch_add(1, std::memory_order_acq_rel);
    const std::shared_ptr<etat> e = e_;
    auto tache = [e, x] {
        x->erreur_confirmation =
            e->sortie.load(std::memory_order_acquire) ? ECANCELED : e->dossier.confirme_nom(x->nom);
        e->ouverts.fetch_sub(1, std::memory_order_acq_rel);
        x->confirme.store(true, std::memory_order_release);
        e->signale(false);
    };
    if (!s_.syncs || !s_.syncs->lance(tache))
        tache();
}

bool coordinateur::confirme_prets() {
    bool progres = false;
    while (!a_confirmer_.empty() &&
           a_confirmer_.front()->confirme.load(std::memory_order_acquire)) {
        confirmes_ = a_confirmer_.front()->rang;
        a_confirmer_.pop_front();
        progres = true;
    }
    if (a_confirmer_.empty() && confirmes_ != nommes_) {
        confirmes_ = nommes_;
        progres = true;
    }
    return progres;
}

bool coordinateur::lance_dossier() {
    // One sync of the folder at a time: the next covers every name given
    // meanwhile. A disk gone waits for none.
    const quint64 cible = s_.dossier.fat() ? std::min(confirmes_, nommes_) : nommes_;
    if (dossier_en_cours_ || cible <= couverts_ || panne_ ||
        s_.sortie.load(std::memory_order_acquire))
        return false;
    dossier_en_cours_ = true;
    couvre_ = cible;
    const std::shared_ptr<etat> e = e_;
    auto tache = [e, nom = dernier_nom_] {
        const int resultat = e->dossier.synchronise(nom);
        const std::lock_guard<std::mutex> garde(e->verrou);
        e->resultat_dossier = resultat;
        e->dossier_fini = true;
        e->reveil.notify_one();
    };
    if (!s_.dossiers || !s_.dossiers->lance(tache))
        tache();
    return true;
}

bool coordinateur::dossier_fini() {
    int erreur = 0;
    {
        const std::lock_guard<std::mutex> garde(s_.verrou);
        erreur = s_.resultat_dossier;
    }
    dossier_en_cours_ = false;
    const quint64 avant = couverts_;
    couverts_ = couvre_;
    // A disk gone: the names it may not have kept are not told made.
    std::int32_t premier = 0;
    for (const element_ptr& p : ordre_)
        if (p->nomme && !p->decide && p->rang > avant) {
            premier = p->numero;
            break;
        }
    const bool disque_perdu =
        erreur != 0 && perdu(premier, erreur, QFile::encodeName(dernier_nom_));
    const QString raison = erreur != 0 ? bibliotheque_v1::raison_systeme(erreur) : QString();
    for (const element_ptr& p : ordre_) {
        element& x = *p;
        if (!x.nomme || x.decide || x.rang <= avant || x.rang > couverts_)
            continue;
        const int probleme = erreur != 0 ? erreur : x.erreur_confirmation;
        if (probleme == 0) {
            decide(x, lignes_rapport::fait(x.numero, x.nom), true);
        } else if (disque_perdu || perdu(x.numero, probleme, QFile::encodeName(x.nom))) {
            decide(x, ligne_panne(x));
        } else {
            // Made all the same: the file is in place.
            const QString pourquoi = bibliotheque_v1::raison_systeme(probleme);
            decide(x, lignes_rapport::fait_dossier_non_ecrit(x.numero, x.nom, pourquoi), true);
            const std::lock_guard<std::mutex> garde(s_.verrou);
            if (s_.res.echec_dossier.isEmpty())
                s_.res.echec_dossier = pourquoi;
        }
    }
    return true;
}

bool coordinateur::dit_prets() {
    // A disk gone: the names that no sync of the folder has covered are not
    // told made, and none is waited for.
    if (panne_) {
        for (const element_ptr& p : ordre_)
            if (p->nomme && !p->decide)
                decide(*p, ligne_panne(*p));
        dossier_en_cours_ = false;
    }
    QStringList lignes;
    std::int32_t faits = 0, rates = 0;
    qsizetype dits = 0;
    while (!ordre_.empty() && base_ < a_nommer_) {
        element& x = *ordre_.front();
        if (x.fichier && !x.decide)
            break;
        lignes.append(x.ligne);
        if (x.fichier)
            ++(x.fait ? faits : rates);
        ordre_.pop_front();
        ++base_;
        ++dits;
    }
    if (dits == 0)
        return false;
    if (s_.rapport)
        s_.rapport->ecrit(lignes);
    const std::lock_guard<std::mutex> garde(s_.verrou);
    s_.en_cours -= dits;
    s_.res.faits += faits;
    s_.res.rates += rates;
    return true;
}

void coordinateur::termine() {
    // The process ends: the report keeps its partial form, every line of it
    // true, and what is left stays for a later run.
    if (s_.sortie.load(std::memory_order_acquire)) {
        s_.rapport.reset();
        a_supprimer_.clear();
    }
    if (s_.rapport) {
        s_.rapport->termine(
            [this](identite_fichier dossier, const QString& nom, const struct stat& etat) {
                return dossier == s_.dossier.identite() ? ligne_ayant_fait(nom, etat) : 0;
            });
        {
            const std::lock_guard<std::mutex> garde(s_.verrou);
            s_.res.rapport_garde = s_.rapport->garde();
            s_.res.echec_rapport = s_.rapport->echec();
            s_.res.avertissement_rapport = s_.rapport->avertissement();
        }
        s_.rapport.reset();
    }
    // The files a stop gave up; on a disk gone, left for a later run.
    for (const element_ptr& x : a_supprimer_) {
        if (x->sync.load() == sync_annulee)
            ::close(std::exchange(x->fd, -1));
        if (!panne_)
            s_.dossier.supprime_systeme(x->temporaire);
    }
    a_supprimer_.clear();
    // A run that went through its whole file clears what killed runs left
    // among the results. The folder stays open until the last of the run's
    // threads has let it go.
    if (complet_ && !abandon_ && !panne_ && !deplace_ && !s_.sortie.load())
        s_.dossier.nettoie_temporaires();
    const std::lock_guard<std::mutex> garde(s_.verrou);
    s_.finie = true;
    s_.nouvelles.notify_all();
}

std::int32_t coordinateur::ligne_ayant_fait(const QString& nom, const struct stat& etat) {
    if (const auto fait = noms_faits_.constFind(nom); fait != noms_faits_.cend())
        return *fait;
    // Another spelling of a name made (a file system that ignores case):
    // the files made so far are looked at once each.
    for (const QString& fait : std::as_const(noms_a_identifier_)) {
        struct stat etat_fait = {};
        if (s_.dossier.examine(fait, etat_fait) == 0)
            fichiers_faits_.insert(bibliotheque_v1::identite_de(etat_fait),
                                   noms_faits_.value(fait));
        graphies_faites_[dossier_ouvert::graphie_commune(fait)].append(fait);
    }
    noms_a_identifier_.clear();
    if (const std::int32_t ligne = fichiers_faits_.value(bibliotheque_v1::identite_de(etat), 0))
        return ligne;
    // Some drivers give each spelling of one file its own inode number: the
    // folder says whether it takes the name for one made.
    const auto semblables = graphies_faites_.constFind(dossier_ouvert::graphie_commune(nom));
    if (semblables != graphies_faites_.cend())
        for (const QString& fait : *semblables)
            if (s_.dossier.meme_nom(nom, fait))
                return noms_faits_.value(fait);
    return 0;
}

std::int32_t coordinateur::ligne_semblable(const QString& nom) const {
    const QString graphie = dossier_ouvert::graphie_commune(nom);
    for (auto fait = noms_faits_.cbegin(); fait != noms_faits_.cend(); ++fait)
        if (dossier_ouvert::graphie_commune(fait.key()) == graphie)
            return fait.value();
    return 0;
}

QString coordinateur::refus_destination(const QString& nom, const struct stat& etat) {
    const std::int32_t ligne = refus_ligne_;
    const int colonne = refus_colonne_;
    // Two records of one run that name one file: the first record's file stays.
    if (const std::int32_t fait = ligne_ayant_fait(nom, etat))
        return lignes_rapport::erreur_colonne(
            ligne, colonne, QStringLiteral("nom de fichier déjà utilisé ligne %1").arg(fait));
    // The data file being read (a record named like it, with the results
    // beside it, in any spelling the folder takes for its name): its records
    // would be lost.
    if (s_.r.donnees.est(s_.dossier, nom, etat))
        return lignes_rapport::non_cree(
            ligne, nom, QStringLiteral("il aurait remplacé le fichier de données."));
    if (s_.rapport && s_.rapport->est_partiel(s_.dossier, nom, etat))
        return lignes_rapport::non_cree(
            ligne, nom, QStringLiteral("il aurait remplacé le fichier de rapport."));
    // A file the user may not write, as the single page refuses it.
    if (!s_.dossier.ecriture_permise(nom, etat))
        return lignes_rapport::erreur_colonne(
            ligne, colonne,
            QStringLiteral("le fichier existant %1 est protégé en écriture\u00A0: il n'est pas "
                           "remplacé")
                .arg(nom));
    // Nor any file that is no barcode file: a data file's settings may name
    // any folder and extension. One that cannot be opened for want of a
    // descriptor is looked at again later.
    QByteArray debut;
    const int lecture = S_ISREG(etat.st_mode) ? s_.dossier.debut(nom, 5, debut) : EINVAL;
    if (manque_descripteur(lecture)) {
        garde_sans_descripteur_ = true;
        return QStringLiteral("?");
    }
    if (lecture != 0 || !debut_code_barres(debut))
        return lignes_rapport::erreur_colonne(
            ligne, colonne,
            QStringLiteral("le fichier existant %1 n'est pas un fichier eps ou pdf\u00A0: il "
                           "n'est pas remplacé")
                .arg(nom));
    return QString();
}

} // namespace

ecriture_serie::ecriture_serie() : etat_(std::make_shared<etat>()) {}

ecriture_serie::~ecriture_serie() {
    // Never waits: what is left goes on, as after a stop, on its thread.
    abandonne();
}

void ecriture_serie::demarre(const reglages& r) {
    etat_->r = r;
    etat_->avec_rapport = !r.nom_rapport.isEmpty();
    chemin_ = r.dossier.endsWith(u'/') ? r.dossier : r.dossier + u'/';
    const std::shared_ptr<etat> e = etat_;
    if (!e->coordination.lance([e] { coordinateur(e).execute(); }))
        coordinateur(e).execute(); // no thread could be started: here
}

ecriture_serie::ouverture ecriture_serie::etat_ouverture() const {
    const std::lock_guard<std::mutex> garde(etat_->verrou);
    return etat_->ouv;
}

void ecriture_serie::enregistrement(std::int32_t numero, int colonne) {
    numero_ = numero;
    colonne_ = colonne;
}

int ecriture_serie::depose(const QString& nom, const QByteArray& octets) {
    const QByteArray systeme = QFile::encodeName(nom);
    if (systeme.isEmpty() || systeme.contains('/') || systeme.contains('\0'))
        return EINVAL;
    auto x = std::make_shared<element>();
    x->fichier = true;
    x->numero = numero_;
    x->colonne = colonne_;
    x->nom = nom;
    x->octets = octets;
    const std::lock_guard<std::mutex> garde(etat_->verrou);
    etat_->entrees.push_back(std::move(x));
    ++etat_->deposes;
    ++etat_->en_cours;
    etat_->reveil.notify_one();
    return 0;
}

QString ecriture_serie::chemin() const {
    return chemin_;
}

void ecriture_serie::ligne(const QString& ligne) {
    if (!etat_->avec_rapport)
        return;
    auto x = std::make_shared<element>();
    x->ligne = ligne;
    x->decide = true;
    const std::lock_guard<std::mutex> garde(etat_->verrou);
    etat_->entrees.push_back(std::move(x));
    ++etat_->en_cours;
    etat_->reveil.notify_one();
}

bool ecriture_serie::place() const {
    const std::lock_guard<std::mutex> garde(etat_->verrou);
    return etat_->deposes < deposes_max && etat_->en_cours < en_cours_max;
}

void ecriture_serie::termine(bool complet) {
    const std::lock_guard<std::mutex> garde(etat_->verrou);
    etat_->fin = true;
    etat_->complet = complet;
    etat_->reveil.notify_one();
}

void ecriture_serie::quitte() {
    etat_->sortie.store(true, std::memory_order_release);
    abandonne();
}

void ecriture_serie::abandonne() {
    const std::lock_guard<std::mutex> garde(etat_->verrou);
    etat_->abandon = true;
    etat_->reveil.notify_one();
}

bool ecriture_serie::finie() const {
    const std::lock_guard<std::mutex> garde(etat_->verrou);
    return etat_->finie;
}

bool ecriture_serie::attend(int ms) const {
    std::unique_lock<std::mutex> garde(etat_->verrou);
    return etat_->nouvelles.wait_for(garde, std::chrono::milliseconds(ms),
                                     [this] { return etat_->finie; });
}

std::optional<std::pair<std::int32_t, QString>> ecriture_serie::panne() const {
    const std::lock_guard<std::mutex> garde(etat_->verrou);
    return etat_->panne;
}

ecriture_serie::bilan ecriture_serie::resultat() const {
    const std::lock_guard<std::mutex> garde(etat_->verrou);
    return etat_->res;
}

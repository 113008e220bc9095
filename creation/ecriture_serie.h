#pragma once

#include "ecriture_fichiers.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

// The disk's part of a batch run: its result folder, its files and its
// report, on threads of their own, so that the window's thread never waits
// for the disk, however slow it is or however long it takes to answer.
//
// The window's thread hands over, in record order, the bytes of each file
// (depose, which the engine calls) and the report's lines of the records
// refused; everything else happens on the run's disk thread:
// - each file is written under a temporary name, its bytes synced and the
//   file closed, its close checked, several files at once;
// - the files take their names in record order: a new name, or what lies
//   there replaced when the run may replace it (a barcode file of an earlier
//   run, an empty file), never a symbolic link, a folder, the data file,
//   the partial report or a file this run made;
// - once a sync of the folder begun after a file took its name has ended
//   (and, on FAT, a sync of the file under its new name), its line says it
//   is made: the report's lines go to the file in record order, each true
//   should the power fail the next instant;
// - a file that finds no room or no descriptor is written again once the
//   files before it have their names (those that replace others free
//   their room); no more files are open at once than the descriptor limit
//   leaves;
// - a disk that is gone or no longer answers ends the writes at once: the
//   records left are told not made, with the reason, without a wait each.
//
// A stop (abandonne) waits for no sync: the files whose sync has ended take
// their names, the others are removed, their lines saying so; the report is
// then ended. The object never waits for the disk when it goes: what is
// left of the run's disk work goes on, on its thread, until it has ended.
class ecriture_serie final : public bibliotheque_v1::depot_fichiers {
public:
    struct reglages {
        // The result folder, ending with "/".
        QString dossier;
        // The report's folder, ending with "/", and name; no report when
        // the name is empty.
        QString dossier_rapport;
        QString nom_rapport;
        // The data file, which no file of the run may replace.
        bibliotheque_v1::fichier_protege donnees;
    };
    ecriture_serie();
    ~ecriture_serie() override;
    ecriture_serie(const ecriture_serie&) = delete;
    ecriture_serie& operator=(const ecriture_serie&) = delete;

    // Starts the run's disk thread, which opens the result folder and
    // starts the report.
    void demarre(const reglages& r);
    enum class ouverture { en_cours, faite, echouee };
    ouverture etat_ouverture() const;

    // The record the next file comes from, and the column its name comes
    // from.
    void enregistrement(std::int32_t numero, int colonne);
    // Takes the bytes of the file `nom` of the result folder: 0, or EINVAL
    // for a name that is no name of the folder.
    int depose(const QString& nom, const QByteArray& octets) override;
    QString chemin() const override;
    // A line of the report, written after the lines of the files deposited
    // before it.
    void ligne(const QString& ligne);
    // Whether another file may be deposited now: the files not yet written
    // are held in memory, and their number is bounded.
    bool place() const;
    // No more records: the files left take their names, then the report is
    // ended. `complet`: the run went through its whole data file, and
    // removes what killed runs left among the results.
    void termine(bool complet);
    // A stop: no more files are written, no sync is waited for.
    void abandonne();
    // The process ends: a stop, and no sync is begun any more (the report
    // keeps its partial form), so that only those in flight, which the system
    // cannot interrupt, hold the process.
    void quitte();
    // Whether the run's disk work has ended.
    bool finie() const;
    // Waits at most `ms` milliseconds for it to end.
    bool attend(int ms) const;

    // The disk has failed (gone, or no longer answers): the record at which
    // it did, and the reason.
    std::optional<std::pair<std::int32_t, QString>> panne() const;

    // What the run made, final once finie().
    struct bilan {
        // Files made, and files not made.
        std::int32_t faits = 0;
        std::int32_t rates = 0;
        // Why the result folder could not be written to the disk after
        // names were given in it; "" when it always could.
        QString echec_dossier;
        // Whether the report was kept; why it was not (started or kept),
        // or, kept, why its folder could not be written to the disk.
        bool rapport_garde = false;
        QString echec_rapport;
        QString avertissement_rapport;
    };
    bilan resultat() const;

    struct etat;

private:
    std::shared_ptr<etat> etat_;
    QString chemin_;
    std::int32_t numero_ = 0;
    int colonne_ = 12;
};

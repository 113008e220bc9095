// The batch page's run: the settings header, the start and finish steps, the
// conversion of one record and the report file.
#include "csp_creer_plusieurs.h"

#include "TableInputStream.h"
#include "bibliotheque_v1.h"
#include "dialogues_fichiers.h"
#include "ecriture_fichiers.h"
#include "entete_reglages.h"
#include "fichiers_parametres.h"
#include "ksp_partagees.h"
#include "messages.h"
#include "parametres_v1.h"
#include "rapport_serie.h"
#include "thread_creer_ensemble.h"
#include "verification_v1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <stdexcept>

#include <sys/stat.h>

void csp_creer_plusieurs::demarre_thread() {
    if (extraire_reglages())
        thread_creer_ensemble_Run();
}

void csp_creer_plusieurs::cree_fichier_donnees() {
    ksp_partagees::cree_fichier_donnees();
}

bool csp_creer_plusieurs::extraire_reglages() {
    fi_lecture_reel = fi_lecture_officiel;
    copie_reglages.reset();
    // Opened now, used only when the file has a header: a copy that cannot be
    // made matters only then.
    QString temporaire = QDir::tempPath();
    // Qt gives no path for a temporary folder that does not exist: the copy
    // would land in the current folder.
    if (temporaire.isEmpty())
        temporaire = qEnvironmentVariable("TMPDIR", QStringLiteral("/tmp"));
    auto copie = std::make_unique<bibliotheque_v1::fichier_temporaire>(
        temporaire, QStringLiteral("valdorin-"), QStringLiteral(".txt"));
    const int erreur_ouverture = copie->erreur();
    int erreur_copie = EIO;
    QString xml;
    switch (entete_reglages::extrait(fi_lecture_officiel, xml, *copie, &erreur_copie)) {
    case entete_reglages::issue::sans_entete:
        return true;
    case entete_reglages::issue::illisible:
        message_creer_plusieurs(messages::fichier_protege_ouverture);
        return false;
    case entete_reglages::issue::copie_impossible:
        message_creer_plusieurs(
            QStringLiteral("Les enregistrements du fichier de données n'ont pas pu être copiés "
                           "dans le dossier temporaire «\u00A0%1\u00A0»\u00A0: %2\r\rOuverture "
                           "annulée !")
                .arg(QDir::toNativeSeparators(temporaire),
                     bibliotheque_v1::raison_systeme(erreur_ouverture ? erreur_ouverture
                                                                      : erreur_copie)));
        return false;
    case entete_reglages::issue::entete:
        break;
    }
    copie->close();
    parametres_v1::dictionnaire_parametres.emplace();
    // A first line that looks like a header but holds no setting leaves the
    // page's settings as they were.
    if (parametres_v1::importe_xml_preferences(QString(), xml) > 0)
        import_export_parametres(QStringLiteral("memo"), QStringLiteral("import"));
    copie_reglages = std::move(copie);
    fi_lecture_reel = copie_reglages->fileName();
    return true;
}

void csp_creer_plusieurs::thread_creer_ensemble_Run() {
    if (!thread_creer_ensemble)
        thread_creer_ensemble = new ::thread_creer_ensemble(*this);
    thread_creer_ensemble->Run();
}

QString csp_creer_plusieurs::nom_rapport(const QString& fichier_donnees) {
    QStringList morceaux = QFileInfo(fichier_donnees).fileName().split(u'.');
    if (morceaux.size() >= 2)
        morceaux.removeLast();
    return morceaux.join(u'.') + QStringLiteral(".log");
}

bool csp_creer_plusieurs::initialise_thread(int total) {
    chemin_dossier_ecriture = get_path_dossier_resultats();
    if (chemin_dossier_ecriture.isEmpty())
        return false;
    chemin_log.clear();
    interruption.reset();
    arret_.invalidate();
    fin_annoncee_ = false;
    ouverture_ = ecriture_serie::ouverture::en_cours;
    ecriture_serie::reglages reglages;
    reglages.dossier = chemin_dossier_ecriture;
    reglages.donnees = bibliotheque_v1::fichier_protege::de(fi_lecture_officiel);
    const int place = popup_log->currentIndex();
    if (place == 1 || place == 2) {
        reglages.dossier_rapport = place == 1 ? QFileInfo(fi_lecture_officiel).absolutePath() + u'/'
                                              : chemin_dossier_ecriture;
        reglages.nom_rapport = nom_rapport(fi_lecture_officiel);
        chemin_log = reglages.dossier_rapport + reglages.nom_rapport;
    }
    // Held open for the whole run, on the run's disk thread, so that its
    // files go nowhere else.
    ecriture = std::make_unique<ecriture_serie>();
    ecriture->demarre(reglages);
    nbLignesOK = 0;
    nbLignesNonOK = 0;
    initialise_jauge(total);
    return true;
}

ecriture_serie::ouverture csp_creer_plusieurs::ouverture() {
    if (!ecriture || ouverture_ != ecriture_serie::ouverture::en_cours)
        return ouverture_;
    ouverture_ = ecriture->etat_ouverture();
    if (ouverture_ == ecriture_serie::ouverture::echouee)
        message_creer_plusieurs(messages::dossier_resultats_inutilisable);
    return ouverture_;
}

void csp_creer_plusieurs::serie_interrompue(std::int32_t ligne, const QString& raison) {
    interruption.emplace(ligne, raison);
    ecrit_rapport(
        lignes_rapport::erreur(ligne, QStringLiteral("création interrompue\u00A0: ") + raison));
    if (!ecriture)
        // Records read for the preview: nothing was made, and no finish
        // step will tell it.
        message_creer_plusieurs(
            QStringLiteral("La lecture du fichier de données a été interrompue à la ligne "
                           "%1\u00A0: %2\r\rAucun fichier n'a été créé.")
                .arg(ligne)
                .arg(raison));
}

void csp_creer_plusieurs::termine_thread() {
    // A quit, or a cancel whose disk did not end in time: what the disk's
    // thread has not done yet goes on, on it, and nothing is told.
    bool rapport = false;
    QString echec_dossier, avertissement_rapport, echec_rapport;
    // What the opening said, when no step saw it end.
    if (!fi_lecture_reel.isEmpty() && ouverture() == ecriture_serie::ouverture::echouee) {
        ecriture.reset();
        fi_lecture_reel.clear();
        return;
    }
    if (ecriture && ecriture->finie()) {
        const ecriture_serie::bilan bilan = ecriture->resultat();
        nbLignesOK += bilan.faits;
        nbLignesNonOK += bilan.rates;
        echec_dossier = bilan.echec_dossier;
        rapport = bilan.rapport_garde;
        echec_rapport = bilan.echec_rapport;
        avertissement_rapport = bilan.avertissement_rapport;
        // A disk that failed stopped the run: told once, as a stop.
        if (const auto panne = ecriture->panne(); panne && !interruption)
            interruption = panne;
    }
    ecriture.reset();
    if (fi_lecture_reel.isEmpty())
        return; // cancelled: no summary
    fi_lecture_reel.clear();
    const bool rapport_perdu = !chemin_log.isEmpty() && !rapport;
    // Files made whose names may not survive a power cut, told whatever
    // the summary shows.
    QString avertissements;
    const QString eol = bibliotheque_v1::eol(1);
    if (!echec_dossier.isEmpty())
        avertissements +=
            QStringLiteral("Les fichiers générés sont en place, mais le répertoire "
                           "des résultats n'a pas pu être écrit sur le disque\u00A0: ") +
            echec_dossier;
    if (!avertissement_rapport.isEmpty())
        avertissements +=
            (avertissements.isEmpty() ? QString() : eol + eol) + avertissement_rapport;
    // A run that stopped early always says so. Without the summary, a report
    // asked for and not made is still told, in the summary's own sentence:
    // the user would otherwise take the run for a whole one.
    if (!cb_log->isChecked() && !interruption) {
        if (rapport_perdu)
            avertissements += (avertissements.isEmpty() ? QString() : eol + eol) + echec_rapport;
        if (!avertissements.isEmpty())
            message_creer_plusieurs(avertissements);
        return;
    }
    QString texte;
    if (nbLignesOK == 0)
        texte = QStringLiteral("Aucun fichier eps ou pdf n'a été généré");
    else if (nbLignesOK == 1)
        texte = QStringLiteral("Un fichier eps ou pdf a été généré");
    else
        texte =
            QString::number(nbLignesOK) + QStringLiteral(" fichiers eps ou pdf ont été générés");
    texte += eol + get_message_dossier_resultat() + eol + eol;
    if (interruption) {
        texte += QStringLiteral("La création a été interrompue à la ligne %1\u00A0: %2")
                     .arg(interruption->first)
                     .arg(interruption->second);
        if (nbLignesNonOK > 0)
            texte += eol;
    }
    if (nbLignesNonOK == 0 && !interruption)
        texte += QStringLiteral("Aucune erreur n'a été détectée.");
    else if (nbLignesNonOK == 1)
        texte += QStringLiteral("Une erreur a été détectée.");
    else if (nbLignesNonOK > 1)
        texte += QString::number(nbLignesNonOK) + QStringLiteral(" erreurs ont été détectées.");
    if (nbLignesNonOK > 0)
        texte += eol + eol + QStringLiteral("Pour en savoir plus, ") +
                 (rapport ? QStringLiteral("consultez le fichier de rapport.")
                          : QStringLiteral("recommencez en créant un fichier de rapport."));
    if (!avertissements.isEmpty())
        texte += eol + eol + avertissements;
    if (rapport_perdu)
        texte += eol + eol + echec_rapport;
    message_creer_plusieurs(texte);
}

void csp_creer_plusieurs::ecrit_rapport(const QString& ligne) {
    if (ecriture)
        ecriture->ligne(ligne);
}

bool csp_creer_plusieurs::place_pour_un_fichier() const {
    return !ecriture || ecriture->place();
}

bool csp_creer_plusieurs::avance_fin() {
    if (!ecriture)
        return true;
    // A cancel (or a quit): no sync is waited for, and the run ends within a
    // second whatever the disk.
    if (fi_lecture_reel.isEmpty()) {
        if (!arret_.isValid()) {
            ecriture->abandonne();
            arret_.start();
        }
        return ecriture->finie() || arret_.hasExpired(delai_arret_ms);
    }
    if (!fin_annoncee_) {
        // A run that went through its whole file clears, at its end, what
        // killed runs left among the results.
        ecriture->termine(!interruption);
        fin_annoncee_ = true;
    }
    return ecriture->finie();
}

bool csp_creer_plusieurs::attend_disque(int ms) {
    return !ecriture || ecriture->attend(ms);
}

void csp_creer_plusieurs::quitte_disque() {
    if (ecriture)
        ecriture->quitte();
}

void csp_creer_plusieurs::cree_fichier_depuis_ligne(const QString& ligne, std::int32_t indice,
                                                    defaut_lecture defaut) {
    const std::int32_t numero = indice + 1;
    QString refus;
    if (defaut.genre == defaut_lecture::guillemet_non_ferme)
        refus = lignes_rapport::erreur(numero, QStringLiteral("guillemet non fermé\u00A0: le reste "
                                                              "du fichier n'a pas pu être lu"));
    else if (defaut.genre == defaut_lecture::trop_long)
        refus = lignes_rapport::erreur(
            numero, QStringLiteral("enregistrement trop long\u00A0: plus de %1 caractères")
                        .arg(TableInputStream::longueur_maximale_defaut));
    const QStringList champs = refus.isEmpty() ? ligne.split(u'\t') : QStringList();
    if (refus.isEmpty() && (champs.size() < 10 || champs.size() > 13))
        refus = lignes_rapport::erreur(numero, QStringLiteral("erreur dans le nombre de colonnes"));
    // Text the reader could not read, in any column.
    for (qsizetype i = 0; refus.isEmpty() && i < champs.size(); ++i) {
        if (champs[i].contains(TableInputStream::marque_erreur_csv))
            refus = lignes_rapport::erreur_colonne(
                numero, static_cast<int>(i + 1),
                QStringLiteral("guillemet dans un champ qui n'est pas entre guillemets"));
        else if (champs[i].contains(TableInputStream::marque_tabulation))
            refus = lignes_rapport::erreur_colonne(
                numero, static_cast<int>(i + 1),
                QStringLiteral("tabulation dans un champ entre guillemets"));
        else if (i + 1 == defaut.colonne_illisible)
            refus = lignes_rapport::erreur_colonne(
                numero, static_cast<int>(i + 1),
                QStringLiteral("caractère illisible dans le codage choisi\u00A0: vérifiez le "
                               "réglage «\u00A0Codage\u00A0»"));
    }
    const bool v1 = champs.size() <= 11;
    valdorin::tableau_code_barres tableau;
    if (refus.isEmpty()) {
        const QString faute =
            v1 ? parse_format_v1(champs, tableau) : parse_format_v2(champs, tableau);
        if (!faute.isEmpty())
            refus = lignes_rapport::erreur_colonne(numero, faute);
    }
    const bool previsu = valdorin::previsu_presence;
    const QString nom = tableau[valdorin::entree_nom_fichier];
    // The disk has failed: the records left are told so, without a wait each.
    if (refus.isEmpty() && ecriture) {
        if (const auto panne = ecriture->panne())
            refus = lignes_rapport::non_cree(numero, nom, panne->second);
    }
    if (!refus.isEmpty()) {
        ++nbLignesNonOK;
        ecrit_rapport(refus);
        return;
    }
    // A file the engine cannot make is one refused record, and the run goes
    // on. The engine's inputs are set here, with the call: the file's bytes
    // go to the run's disk thread, which writes them into the result folder
    // held open, under a temporary name, and gives the file its name, never
    // through a symbolic link, a file already there replaced only when the
    // run may replace it; its line says "OK" only then.
    try {
        const auto retour = qScopeGuard([] { valdorin::dossier_ecriture = nullptr; });
        valdorin::fi_ecriture = nom;
        valdorin::previsu_presence = previsu;
        ecriture->enregistrement(numero, v1 ? 4 : 12);
        valdorin::dossier_ecriture = ecriture.get();
        valdorin::cree_fichier(tableau);
    } catch (const valdorin::erreur_creation& echec) {
        ++nbLignesNonOK;
        ecrit_rapport(lignes_rapport::non_cree(numero, nom, echec.message()));
    }
}

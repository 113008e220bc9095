// How the window's thread fares during a batch run: the real batch page and
// its worker (offscreen, as in bench_serie.cpp: a report beside the files,
// no summary) run N records into a folder, while a 1 ms timer on the
// window's thread notes the longest time it went without firing (the
// window's deafness). At a given time the run is stopped:
//
//   arret   the cancel button is pressed; measured: the time until the page
//           says no run is going on (travail_en_cours false);
//   quitte  the application quits: the worker's arrete() is called, as
//           aboutToQuit does, and timed; then main returns. The time of the
//           quit is printed (horloge_quitte, CLOCK_REALTIME) so that the
//           caller measures when the process has ended (disques_lents.sh);
//   aucune  the run goes to its end; measured: its length.
//
//   reactivite_serie FOLDER [--enregistrements N] [--action arret|quitte|aucune]
//                    [--a MS] [--limite S]
//
// Prints one line of key=value figures, times in milliseconds from the start
// of the run (the call of creer_serie) unless told otherwise:
//   syncfs_ms         the sync of the file system before the run, out of
//                     the times measured, so that the run pays for nothing
//                     written before it;
//   creer_serie_ms    how long creer_serie itself took (the start step);
//   sourd_max_ms      longest gap between two firings of the timer before
//                     the action, and sourd_max_a_ms, when that gap ended;
//   ecarts_50ms, ecarts_200ms   gaps longer than that before the action;
//   retard_action_ms  how late the action's own timer fired after --a (the
//                     window was deaf when the user acted);
//   arret_ms          from --a to the end of the run, as the user sees it;
//   sourd_apres_ms    longest gap between the cancel and the end of the run;
//   arrete_ms         how long arrete() took;
//   fichiers, temporaires   barcode files named and temporaries left in the
//                     result folder once the run has ended (not at a quit,
//                     which must not wait for the folder to be listed);
//   duree_ms          the whole run, when it ended before the action.
// Everything goes in a new folder FOLDER/reactivite-XXXXXX (data file and
// results), printed as dossier=, which the caller removes: removing it here
// would lengthen the end of the process that a quit measures. --limite (900
// s by default) ends a run that never ends, with status 3.
#include "csp_creer_plusieurs.h"
#include "dialogues_fichiers.h"
#include "thread_creer_ensemble.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

class presentateur : public bibliotheque_v1::presentateur_dialogues {
public:
    QString montre(const bibliotheque_v1::demande_dialogue&) override { return dossier; }
    QString dossier;
};

void usage(const char* programme) {
    std::fprintf(stderr,
                 "usage: %s FOLDER [--enregistrements N] [--action arret|quitte|aucune] "
                 "[--a MS] [--limite S]\n",
                 programme);
    std::exit(2);
}

double horloge_reelle() {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Out of the time measured: what the file system still has to write (the
// data file, a run before) goes to the disk first.
double synchronise_systeme(const QString& dossier) {
    QElapsedTimer chrono;
    chrono.start();
    const int fd = ::open(QFile::encodeName(dossier).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
    return static_cast<double>(chrono.nsecsElapsed()) / 1e6;
}

// The gaps between the timer's firings, split at the action.
struct surdite {
    qint64 derniere = 0;
    qint64 max_avant = 0, fin_max_avant = 0, max_apres = 0;
    int ecarts_50 = 0, ecarts_200 = 0;
    bool apres = false;

    void note(qint64 maintenant) {
        const qint64 ecart = maintenant - derniere;
        derniere = maintenant;
        if (apres) {
            max_apres = std::max(max_apres, ecart);
            return;
        }
        if (ecart > max_avant) {
            max_avant = ecart;
            fin_max_avant = maintenant;
        }
        ecarts_50 += ecart > 50'000'000;
        ecarts_200 += ecart > 200'000'000;
    }
};

double ms(qint64 nanosecondes) {
    return static_cast<double>(nanosecondes) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QString racine;
    int enregistrements = 1000;
    std::string action = "arret";
    int a_ms = 500;
    int limite_s = 900;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto valeur = [&] {
            if (i + 1 >= argc)
                usage(argv[0]);
            return std::string(argv[++i]);
        };
        if (arg == "--enregistrements")
            enregistrements = std::stoi(valeur());
        else if (arg == "--action")
            action = valeur();
        else if (arg == "--a")
            a_ms = std::stoi(valeur());
        else if (arg == "--limite")
            limite_s = std::stoi(valeur());
        else if (!arg.starts_with("-") && racine.isEmpty())
            racine = QString::fromLocal8Bit(argv[i]);
        else
            usage(argv[0]);
    }
    if (racine.isEmpty() || (action != "arret" && action != "quitte" && action != "aucune"))
        usage(argv[0]);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    QTemporaryDir dossier(racine + QStringLiteral("/reactivite-XXXXXX"));
    if (!dossier.isValid()) {
        std::fprintf(stderr, "no folder made in %s\n", qPrintable(racine));
        return 1;
    }
    dossier.setAutoRemove(false);
    const QString donnees = dossier.filePath(QStringLiteral("donnees.txt"));
    {
        QFile f(donnees);
        if (!f.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(donnees), qPrintable(f.errorString()));
            return 1;
        }
        for (int i = 0; i < enregistrements; ++i)
            f.write(QStringLiteral("L\t12345\t%1\t0\tPrix\t150\tCB\tE\t%2\tR\t=\tcode-%3\n")
                        .arg(i % 10000)
                        .arg(i % 5)
                        .arg(i)
                        .toUtf8());
    }
    const QString resultats = dossier.filePath(QStringLiteral("resultats"));
    QDir().mkpath(resultats);
    const double syncfs_ms = synchronise_systeme(dossier.path());

    csp_creer_plusieurs page;
    page.cb_log->setChecked(false);
    page.popup_log->setCurrentIndex(2);
    presentateur dialogues;
    dialogues.dossier = resultats;
    bibliotheque_v1::installe_presentateur_dialogues(&dialogues);

    QEventLoop boucle;
    QElapsedTimer chrono;
    surdite gaps;
    qint64 fin_ns = -1, action_ns = -1;
    bool action_faite = false;
    double arrete_ms = -1;
    const auto fin_de_course = [&] {
        if (fin_ns < 0 && !page.travail_en_cours) {
            fin_ns = chrono.nsecsElapsed();
            gaps.note(fin_ns);
            boucle.quit();
        }
    };

    QTimer battement;
    battement.setTimerType(Qt::PreciseTimer);
    battement.setInterval(1);
    QObject::connect(&battement, &QTimer::timeout, [&] {
        gaps.note(chrono.nsecsElapsed());
        fin_de_course();
    });

    QTimer declencheur;
    declencheur.setTimerType(Qt::PreciseTimer);
    declencheur.setSingleShot(true);
    QObject::connect(&declencheur, &QTimer::timeout, [&] {
        if (!page.travail_en_cours)
            return;
        action_ns = chrono.nsecsElapsed();
        gaps.note(action_ns);
        gaps.apres = true;
        action_faite = true;
        if (action == "arret") {
            page.bt_annuler->click();
            fin_de_course();
        } else {
            QElapsedTimer duree;
            duree.start();
            page.thread_creer_ensemble->arrete();
            arrete_ms = ms(duree.nsecsElapsed());
            boucle.quit();
        }
    });

    QTimer garde;
    garde.setSingleShot(true);
    QObject::connect(&garde, &QTimer::timeout, [&] {
        std::printf("erreur=limite_depassee limite_s=%d dossier=%s\n", limite_s,
                    qPrintable(dossier.path()));
        std::fflush(stdout);
        std::_Exit(3);
    });

    page.fi_lecture_officiel = donnees;
    const double horloge_depart = horloge_reelle();
    chrono.start();
    battement.start();
    if (action != "aucune")
        declencheur.start(a_ms);
    garde.start(limite_s * 1000);
    page.creer_serie();
    const qint64 depart_ns = chrono.nsecsElapsed();
    if (!page.travail_en_cours && !page.thread_creer_ensemble) {
        std::printf("erreur=course_refusee dossier=%s\n", qPrintable(dossier.path()));
        return 1;
    }
    if (page.thread_creer_ensemble)
        QObject::connect(page.thread_creer_ensemble, &thread_creer_ensemble::termine, &boucle,
                         fin_de_course);
    if (page.travail_en_cours)
        boucle.exec();
    if (fin_ns < 0 && !page.travail_en_cours && action != "quitte") {
        fin_ns = chrono.nsecsElapsed();
        gaps.note(fin_ns);
    }
    battement.stop();
    garde.stop();
    bibliotheque_v1::installe_presentateur_dialogues(nullptr);

    std::string ligne = "action=" + action + " enregistrements=" + std::to_string(enregistrements);
    char tampon[256];
    const auto ajoute = [&](const char* format, auto... valeurs) {
        std::snprintf(tampon, sizeof tampon, format, valeurs...);
        ligne += ' ';
        ligne += tampon;
    };
    ajoute("syncfs_ms=%.1f", syncfs_ms);
    ajoute("creer_serie_ms=%.1f", ms(depart_ns));
    ajoute("sourd_max_ms=%.1f", ms(gaps.max_avant));
    ajoute("sourd_max_a_ms=%.1f", ms(gaps.fin_max_avant));
    ajoute("ecarts_50ms=%d", gaps.ecarts_50);
    ajoute("ecarts_200ms=%d", gaps.ecarts_200);
    if (!action_faite) {
        ajoute("duree_ms=%.1f", ms(fin_ns));
        if (action != "aucune")
            ajoute("%s", "fini_avant_action=1");
    } else {
        ajoute("retard_action_ms=%.1f", ms(action_ns) - a_ms);
        if (action == "arret") {
            ajoute("arret_ms=%.1f", ms(fin_ns) - a_ms);
            ajoute("sourd_apres_ms=%.1f", ms(gaps.max_apres));
        } else {
            ajoute("arrete_ms=%.1f", arrete_ms);
            ajoute("en_cours_apres_arrete=%d", page.travail_en_cours ? 1 : 0);
            ajoute("horloge_quitte=%.6f", horloge_depart + a_ms / 1000.0);
        }
    }
    if (action != "quitte" || !action_faite) {
        int fichiers = 0, temporaires = 0;
        const QStringList noms =
            QDir(resultats).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& nom : noms) {
            fichiers += nom.startsWith(QStringLiteral("code-"));
            temporaires += nom.startsWith(QStringLiteral(".valdorin-inacheve-"));
        }
        ajoute("fichiers=%d", fichiers);
        ajoute("temporaires=%d", temporaires);
    }
    ligne += " dossier=" + dossier.path().toStdString();
    std::printf("%s\n", ligne.c_str());
    std::fflush(stdout);
    return 0;
}

#include "autre_utilisateur.h"
#include "environnement.h"
#include "instance_unique.h"
#include "programme_valdorin.h"
#include "serveur_x.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QFile>
#include <QUrl>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString chemin_programme = "/invalid/valdorin/Valdorin";

// The session's program as a later start finds it on the bus, that takes the
// first documents handed to it and dies: its name is gone before its answer.
class programme_mourant : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& appel, const QDBusConnection& bus) override {
        if (pris.isEmpty())
            pris = appel.arguments().value(0).toStringList();
        QDBusConnection(bus).unregisterService(instance_unique::identifiant);
        return bus.send(appel.createReply());
    }
    QStringList pris;
};

// Waits until `condition` holds, 60 s at most.
template <typename Condition> bool attend(Condition condition) {
    for (int i = 0; i < 600 && !condition(); ++i)
        QTest::qWait(100);
    return condition();
}

// The environment of `serveur` with no session bus to reach.
QProcessEnvironment sans_bus(const test_support::serveur_x& serveur, const QString& dossier) {
    QProcessEnvironment environnement = serveur.environnement();
    environnement.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dossier + "/aucun-bus");
    return environnement;
}

// Starts the program in `dossier`, as every start of one user's session.
std::unique_ptr<test_support::programme_valdorin>
lance(const QProcessEnvironment& env, const QString& dossier, const QStringList& arguments) {
    auto programme = std::make_unique<test_support::programme_valdorin>(VALDORIN, env, dossier);
    programme->processus.setWorkingDirectory(dossier);
    programme->lance(arguments);
    return programme;
}

// Answers with Return the alerts that show in turn over the window
// `principale` of `programme`, `nombre` at most: how many showed. The alert
// shows again at once for each, so its hiding is told by the display itself.
int repond_alertes(const test_support::serveur_x& serveur,
                   const test_support::programme_valdorin& programme, const QByteArray& principale,
                   int nombre) {
    if (!attend([&] { return programme.fenetres().size() == 2; }))
        return 0;
    const QByteArrayList ouvertes = programme.fenetres();
    const QByteArray alerte = ouvertes[ouvertes[0] == principale];
    QProcess evenements;
    evenements.setProcessEnvironment(serveur.environnement());
    evenements.start("stdbuf", {"-oL", "xev", "-id", QString(alerte), "-event", "structure"});
    QByteArray vus;
    int n = 0;
    while (n < nombre && attend([&] { return programme.fenetres().contains(alerte); })) {
        serveur.lance("xdotool", {"windowactivate", "--sync", QString(alerte), "key", "Return"});
        if (!attend([&] {
                vus += evenements.readAllStandardOutput();
                return vus.count("UnmapNotify") == n + 1;
            }))
            break;
        ++n;
    }
    evenements.kill();
    evenements.waitForFinished();
    return n;
}

// A later start, on the bus or without one, hands its documents to the program
// that runs and ends: they reach its window in order (a state restored, a
// refusal for each unreadable file), more than one message holds too (2,000
// names of 120 accented letters, 1.4 MB of addresses, between two states), and
// that program alone writes preferences. A call on the bus that no start makes
// is refused as a whole. A start whose program took a part and then died opens
// the rest itself. Its socket answers no other user.
TEST(Session, LesDemarragesSuivantsDonnentLeursDocumentsALaFenetreOuverte) {
    test_support::serveur_x serveur;
    if (serveur.affichage.isEmpty())
        GTEST_SKIP() << serveur.raison.toStdString();
    const QString dossier = test_support::dossier_test();
    const QProcessEnvironment sans_bus = ::sans_bus(serveur, dossier);
    const auto etat = [&](const QString& nom, const QByteArray& prix) {
        QFile fichier(dossier + "/" + nom);
        EXPECT_TRUE(fichier.open(QIODevice::WriteOnly) &&
                    fichier.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<valdorin>"
                                  "<unique_ch_prix>" +
                                  prix + "</unique_ch_prix></valdorin>\n") > 0);
        return fichier.fileName();
    };
    QStringList beaucoup{etat("premier.valdorin", "1,11")};
    for (int i = 0; i < 2000; ++i) {
        beaucoup.append(dossier + "/" + QString::number(i).rightJustified(4, u'0') +
                        QString(116, u'é'));
        QFile(beaucoup.last()).open(QIODevice::WriteOnly);
    }
    beaucoup.append(etat("dernier.valdorin", "2,22"));
    const auto lance = [&](const QProcessEnvironment& env, const QStringList& arguments) {
        return ::lance(env, dossier, arguments);
    };

    // Two starts at the same moment make one program.
    auto premier = lance(serveur.environnement(), {});
    auto jumeau = lance(serveur.environnement(), {});
    const auto fini = [](const auto& p) { return p->processus.state() == QProcess::NotRunning; };
    ASSERT_TRUE(attend([&] { return fini(premier) || fini(jumeau); }));
    if (fini(premier))
        std::swap(premier, jumeau);
    test_support::programme_valdorin& programme = *premier;
    EXPECT_EQ(jumeau->attend_fin().comment, "exited with code 0");
    const auto fenetres = [&] { return programme.fenetres(); };
    ASSERT_TRUE(attend([&] { return fenetres().size() == 1; }));
    const QByteArray principale = fenetres().constFirst();

    const QString uri =
        QString::fromLatin1(QUrl::fromLocalFile(etat("état n°2.valdorin", "7,77")).toEncoded());
    for (const auto& [env, arguments] : {
             std::pair{serveur.environnement(), QStringList{uri, "absent.valdorin"}},
             std::pair{sans_bus, QStringList{"http://www.valdorin.invalid/a.valdorin"}},
             std::pair{serveur.environnement(), QStringList{}},
             std::pair{sans_bus, QStringList{}},
             std::pair{serveur.environnement(), beaucoup},
             std::pair{sans_bus, beaucoup},
         }) {
        auto suivant = lance(env, arguments);
        EXPECT_EQ(suivant->attend_fin().comment, "exited with code 0")
            << arguments.join(' ').toStdString();
    }
    // The program refuses as a whole, and says so, a call that no start
    // makes: names past the largest message, a name that is no address.
    QDBusConnection bus = QDBusConnection::connectToBus(
        serveur.environnement().value("DBUS_SESSION_BUS_ADDRESS"), "essai");
    const QString long_nom =
        "file:///" + QString(instance_unique::taille_maximale_message / 2, 'a');
    for (const QStringList& uris :
         {QStringList{long_nom, long_nom}, QStringList{uri, beaucoup[0]}}) {
        QDBusMessage appel = QDBusMessage::createMethodCall(
            instance_unique::identifiant, chemin_programme, "org.freedesktop.Application", "Open");
        appel << uris << QVariantMap();
        EXPECT_EQ(bus.call(appel, QDBus::Block, 60000).errorName().toStdString(),
                  "org.freedesktop.DBus.Error.InvalidArgs")
            << uris.last().left(60).toStdString();
    }
    // The restored state's message, the two refusals, then two states twice.
    ASSERT_EQ(repond_alertes(serveur, programme, principale, 7), 7);
    ASSERT_TRUE(attend([&] { return fenetres() == QByteArrayList{principale}; }));
    EXPECT_EQ(programme.preferences(), "") << "a later start wrote the preferences";

    serveur.lance("xdotool", {"windowactivate", "--sync", QString(principale), "key", "ctrl+q"});
    EXPECT_EQ(programme.attend_fin().comment, "exited with code 0");
    EXPECT_TRUE(programme.preferences().contains("<unique_ch_prix>2,22</unique_ch_prix>"));

    // A program that took the first part and then died leaves the rest to the
    // later start, which becomes the session's program and opens it: the last
    // state alone is restored.
    programme_mourant mourant;
    ASSERT_TRUE(bus.registerVirtualObject(chemin_programme, &mourant) &&
                bus.registerService(instance_unique::identifiant));
    auto relais = ::lance(serveur.environnement(), dossier + "/relais", beaucoup);
    ASSERT_TRUE(attend([&] { return fini(relais) || relais->fenetres().size() == 2; }));
    ASSERT_EQ(relais->processus.state(), QProcess::Running) << relais->attend_fin().erreurs;
    EXPECT_EQ(mourant.pris.value(0), QUrl::fromLocalFile(beaucoup[0]).toString(QUrl::FullyEncoded));
    EXPECT_LT(mourant.pris.size(), beaucoup.size());
    relais->signale(SIGTERM);
    EXPECT_EQ(relais->attend_fin().comment, "exited with code 0");
    EXPECT_TRUE(relais->preferences().contains("<unique_ch_prix>2,22</unique_ch_prix>"));
    bus.unregisterObject(chemin_programme);
    QDBusConnection::disconnectFromBus("essai");

    // A killed program's socket keeps no later start from being the session's
    // program, to which the next start hands over.
    auto tue = lance(sans_bus, {});
    ASSERT_TRUE(tue->attend_fenetres(1));
    tue->processus.kill();
    ASSERT_TRUE(attend([&] { return fenetres().isEmpty(); }));
    auto relance = lance(sans_bus, {});
    ASSERT_TRUE(relance->attend_fenetres(1));
    EXPECT_EQ(lance(sans_bus, {})->attend_fin().comment, "exited with code 0");
    EXPECT_EQ(relance->processus.state(), QProcess::Running);
    if (::geteuid() != 0)
        return; // only root can act as another user
    // Another user's process reaches the socket, its rights and its folders'
    // opened, and gets no answer.
    const QString socket = dossier + "/runtime/" + instance_unique::identifiant;
    for (const QString& chemin : {dossier, dossier + "/runtime", socket})
        ::chmod(QFile::encodeName(chemin).constData(), 0777);
    QProcess client;
    client.setChildProcessModifier([] {
        if (::setresuid(test_support::moi, test_support::moi, test_support::moi) != 0)
            ::_exit(126);
    });
    client.start(
        "/usr/bin/python3",
        {"-c",
         "import socket, sys; s = socket.socket(socket.AF_UNIX); s.connect(sys.argv[1]); "
         "print('connexion'); s.sendall(sys.argv[2].encode()); print(s.recv(64).decode(), end='')",
         socket, instance_unique::message_socket({}, {})});
    EXPECT_TRUE(client.waitForFinished(60000));
    EXPECT_EQ(client.readAllStandardOutput(), "connexion\n")
        << client.readAllStandardError().toStdString();
}

// A later start facing a program that does not answer (stopped, as a frozen
// one is) waits for it once, 25 s, on the bus or on the socket, and then runs
// on its own: its window shows within twice that wait, where three calls on
// the bus and a wait on the socket took four times it. A quit that the system
// asks for while it waits (Ctrl+C, the end of the session) ends it at once, as
// it ends the program: on the bus, on the socket, and behind another start
// that holds the socket's lock.
TEST(Session, UnDemarrageSuivantAttendUneFoisUnProgrammeQuiNeRepondPas) {
    test_support::serveur_x serveur;
    if (serveur.affichage.isEmpty())
        GTEST_SKIP() << serveur.raison.toStdString();
    const QString dossier = test_support::dossier_test();
    auto fige = lance(serveur.environnement(), dossier, {});
    ASSERT_TRUE(fige->attend_fenetres(1));
    fige->signale(SIGSTOP);
    QElapsedTimer chrono;
    chrono.start();
    const QProcessEnvironment bus = serveur.environnement(), sans = sans_bus(serveur, dossier);
    const std::pair<QProcessEnvironment, int> cas[] = {
        {bus, 0}, {sans, 0}, {bus, SIGINT}, {bus, SIGTERM}, {sans, SIGINT}, {sans, SIGTERM}};
    std::vector<std::unique_ptr<test_support::programme_valdorin>> suivants;
    for (const auto& [env, numero] : cas)
        suivants.push_back(lance(env, dossier, {}));
    // The signals come once each start catches them, and waits.
    for (const auto& suivant : suivants)
        ASSERT_TRUE(attend([&] { return suivant->signal_dans("SigCgt", SIGTERM); }));
    QTest::qWait(2000);
    QElapsedTimer signaux;
    signaux.start();
    for (std::size_t i = 0; i < suivants.size(); ++i)
        if (cas[i].second)
            suivants[i]->signale(cas[i].second);
    for (std::size_t i = 0; i < suivants.size(); ++i) {
        if (!cas[i].second)
            continue;
        EXPECT_EQ(suivants[i]->attend_fin().comment, "exited with code 0") << i;
        EXPECT_LT(signaux.elapsed(), 5000) << i;
    }
    ASSERT_TRUE(attend([&] { return fige->fenetres().size() == 3; }));
    EXPECT_GE(chrono.elapsed(), 25000);
    EXPECT_LT(chrono.elapsed(), 50000);
    for (std::size_t i = 0; i < suivants.size(); ++i)
        EXPECT_EQ(suivants[i]->processus.state() == QProcess::Running, !cas[i].second) << i;
}

} // namespace

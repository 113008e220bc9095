#include "instance_unique.h"

#include "ecriture_fichiers.h"
#include "signaux_fin.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QSignalBlocker>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace instance_unique {

namespace {

const QString chemin_objet = QStringLiteral("/invalid/valdorin/Valdorin");
const QString interface_application = QStringLiteral("org.freedesktop.Application");
const QByteArray entete_socket = QByteArrayLiteral("valdorin-documents 1");
const QByteArray ligne_document = QByteArrayLiteral("document ");
const QByteArray ligne_jeton = QByteArrayLiteral("jeton ");
// How long a start waits in all for the running program's answer, by the bus
// and the socket together: the bus's own default, so that a program busy with
// a long file still answers in time. One that has not answered by then is
// taken for hung, and the start runs on its own.
constexpr int attente_reponse_ms = 25000;

// What is left of the wait, in ms, for a call that takes a time-out: at least
// 1, since 0 or less would mean the default one.
int restant(const QDeadlineTimer& limite) {
    return static_cast<int>(std::clamp<qint64>(limite.remainingTime(), 1, attente_reponse_ms));
}

// The process at the other end of a local socket runs as this user: no one
// else reaches the program, nor passes for it.
bool meme_utilisateur(qintptr descripteur) {
    ucred pair = {};
    socklen_t taille = sizeof pair;
    return getsockopt(static_cast<int>(descripteur), SOL_SOCKET, SO_PEERCRED, &pair, &taille) ==
               0 &&
           pair.uid == geteuid();
}

// A token is short printable ASCII, as the platforms make them.
bool jeton_valable(const QByteArray& jeton) {
    if (jeton.size() > 1024)
        return false;
    for (char c : jeton)
        if (c <= ' ' || c > '~')
            return false;
    return true;
}

QString jeton_de(const QVariantMap& donnees) {
    const QString jeton = donnees.value(QStringLiteral("activation-token")).toString();
    return jeton_valable(jeton.toLatin1()) ? jeton : QString();
}

// The freedesktop application interface of the session's program.
class adaptateur_application : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit adaptateur_application(programme_session* programme)
        : QDBusAbstractAdaptor(programme), programme(programme) {}

public slots:
    void Activate(const QVariantMap& donnees) { programme->recu({}, jeton_de(donnees)); }

    void Open(const QStringList& uris, const QVariantMap& donnees, const QDBusMessage& appel) {
        qsizetype taille = 0;
        QList<QUrl> documents;
        for (const QString& uri : uris) {
            taille += uri.size();
            const QUrl adresse(uri, QUrl::StrictMode);
            // A message that names something else than addresses, or that is
            // too large, is no start of ours: refused as a whole, so that the
            // caller knows that nothing was taken.
            if (taille > taille_maximale_message || !adresse.isValid() ||
                adresse.scheme().isEmpty()) {
                appel.setDelayedReply(true);
                QDBusConnection::sessionBus().send(
                    appel.createErrorReply(QDBusError::InvalidArgs, {}));
                return;
            }
            documents.append(adresse);
        }
        programme->recu(documents, jeton_de(donnees));
    }

    // The program has no actions of its own.
    void ActivateAction(const QString&, const QVariantList&, const QVariantMap&) {}

private:
    programme_session* programme;
};

// How many of `documents`, from the first, the next part takes: as many as
// keep its socket message under the largest one, one at least (the bus call
// holds the same addresses in fewer bytes).
qsizetype taille_partie(const QList<QUrl>& documents, const QString& jeton) {
    qsizetype taille = message_socket({}, jeton).size();
    qsizetype n = 0;
    for (; n < documents.size(); ++n) {
        taille += ligne_document.size() + documents[n].toEncoded().size() + 1;
        if (taille > taille_maximale_message && n > 0)
            break;
    }
    return n;
}

} // namespace

// A start's wait for the program that runs, `attente_reponse_ms` in all: on
// the event loop, so that a quit asked for by a signal (Ctrl+C, the end of
// the session) ends it at once, and the start with it.
class attente {
public:
    attente() {
        minuterie.setSingleShot(true);
        QObject::connect(&minuterie, &QTimer::timeout, &boucle, &QEventLoop::quit);
        if (signaux_fin::descripteur() >= 0) {
            signal_fin = std::make_unique<QSocketNotifier>(signaux_fin::descripteur(),
                                                           QSocketNotifier::Read);
            QObject::connect(signal_fin.get(), &QSocketNotifier::activated, &boucle,
                             &QEventLoop::quit);
        }
    }

    // Each `signal` of `emetteur` ends a step of the wait, for as long as the
    // emitter lives.
    template <typename Emetteur, typename Signal>
    void reveil(const Emetteur* emetteur, Signal signal) {
        QObject::connect(emetteur, signal, &boucle, &QEventLoop::quit);
    }

    // One step: the event loop runs until a signal given to `reveil` comes,
    // or `plafond` ms pass. False once the wait is over: its time is up, or a
    // quit was asked for.
    bool attend(int plafond = attente_reponse_ms) {
        interrompue = interrompue || signaux_fin::demandee();
        if (!finie()) {
            minuterie.start(std::min(plafond, restant(limite)));
            boucle.exec(QEventLoop::ExcludeUserInputEvents);
            interrompue = signaux_fin::demandee();
        }
        return !finie();
    }

    bool finie() const { return interrompue || limite.hasExpired(); }

    const QDeadlineTimer limite{attente_reponse_ms};
    // A quit was asked for while the start waited.
    bool interrompue = false;

private:
    // The application object tells nothing while the start waits: it is not
    // yet the session's program, and a session manager's request to save
    // would write preferences that it never read.
    const QSignalBlocker application{QCoreApplication::instance()};
    QEventLoop boucle;
    QTimer minuterie;
    std::unique_ptr<QSocketNotifier> signal_fin;
};

QList<QUrl> adresses_documents(const QStringList& arguments) {
    QList<QUrl> adresses;
    for (const QString& argument : arguments) {
        if (argument.isEmpty())
            continue;
        // A scheme of one letter is a drive, as a path copied from another
        // system may start; a file of the name given is a path.
        const QUrl uri(argument);
        if (uri.isValid() && uri.scheme().size() > 1 && !QFileInfo::exists(argument))
            adresses.append(uri);
        else
            adresses.append(QUrl::fromLocalFile(QDir::current().absoluteFilePath(argument)));
    }
    return adresses;
}

std::optional<QString> fichier_local(const QUrl& adresse) {
    if (!adresse.isLocalFile())
        return std::nullopt;
    const QString hote = adresse.host();
    if (!hote.isEmpty() && hote.compare(u"localhost", Qt::CaseInsensitive) != 0 &&
        hote.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    QUrl ici = adresse;
    ici.setHost(QString());
    const QString chemin = ici.toLocalFile();
    if (!QDir::isAbsolutePath(chemin))
        return std::nullopt;
    return chemin;
}

QString refus_document(const QUrl& adresse, QString& fichier) {
    const std::optional<QString> local = fichier_local(adresse);
    QString raison;
    if (!local) {
        raison = QStringLiteral("ce n'est pas un fichier de cet ordinateur.");
    } else {
        // Opened as it will be read, without waiting on a pipe or a device.
        const int fd = ::open(QFile::encodeName(*local).constData(),
                              O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        struct stat etat = {};
        if (fd < 0)
            raison = errno == ENOENT || errno == ENOTDIR
                         ? QStringLiteral("il n'existe pas, ou plus, à cet endroit.")
                         : bibliotheque_v1::raison_systeme(errno);
        else if (fstat(fd, &etat) != 0)
            raison = bibliotheque_v1::raison_systeme(errno);
        else if (!S_ISREG(etat.st_mode))
            raison = bibliotheque_v1::raison_systeme(
                S_ISDIR(etat.st_mode) ? EISDIR : bibliotheque_v1::erreur_fichier_special);
        if (fd >= 0)
            ::close(fd);
    }
    if (raison.isEmpty()) {
        fichier = *local;
        return QString();
    }
    return QStringLiteral("Le document «\u00A0%1\u00A0» n'a pas pu être ouvert\u00A0: %2\r\r"
                          "Ouverture annulée !")
        .arg(local ? *local : adresse.toDisplayString(), raison);
}

QString jeton_activation() {
    const QString jeton = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    return jeton_valable(jeton.toLatin1()) ? jeton : QString();
}

QByteArray message_socket(const QList<QUrl>& documents, const QString& jeton) {
    QByteArray message = entete_socket + '\n';
    if (!jeton.isEmpty() && jeton_valable(jeton.toLatin1()))
        message += ligne_jeton + jeton.toLatin1() + '\n';
    for (const QUrl& document : documents)
        message += ligne_document + document.toEncoded() + '\n';
    return message + '\n';
}

std::optional<QList<QUrl>> lit_message_socket(const QByteArray& message, QString* jeton) {
    if (message.size() > taille_maximale_message || !message.endsWith("\n\n"))
        return std::nullopt;
    const QList<QByteArray> lignes = message.chopped(2).split('\n');
    if (lignes.constFirst() != entete_socket)
        return std::nullopt;
    QList<QUrl> documents;
    QString lu;
    for (qsizetype i = 1; i < lignes.size(); ++i) {
        const QByteArray& ligne = lignes[i];
        if (ligne.startsWith(ligne_document)) {
            const QUrl adresse =
                QUrl::fromEncoded(ligne.mid(ligne_document.size()), QUrl::StrictMode);
            if (!adresse.isValid() || adresse.scheme().isEmpty())
                return std::nullopt;
            documents.append(adresse);
        } else if (i == 1 && ligne.startsWith(ligne_jeton) &&
                   jeton_valable(ligne.mid(ligne_jeton.size()))) {
            lu = QString::fromLatin1(ligne.mid(ligne_jeton.size()));
        } else {
            return std::nullopt;
        }
    }
    if (jeton)
        *jeton = lu;
    return documents;
}

programme_session::programme_session() {
    new adaptateur_application(this);
}

programme_session::~programme_session() {
    if (nom_sur_bus) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterService(identifiant);
        bus.unregisterObject(chemin_objet);
    }
}

bool programme_session::transmis(QList<QUrl>& documents, const QString& jeton) {
    // A program that did not answer on the bus is not waited for again on the
    // socket.
    attente attente;
    return transmis_par_bus(documents, jeton, attente) ||
           (!attente.finie() && transmis_par_socket(documents, jeton, attente)) ||
           attente.interrompue;
}

bool programme_session::transmis_par_bus(QList<QUrl>& documents, const QString& jeton,
                                         attente& attente) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // The object is there before the name, so that whoever sees the name
    // finds it.
    if (!bus.registerObject(chemin_objet, this, QDBusConnection::ExportAdaptors))
        return false;
    QVariantMap donnees;
    if (!jeton.isEmpty())
        donnees.insert(QStringLiteral("activation-token"), jeton);
    // The name's owner may end between the question and the call: then the
    // name is free again, and asked for again. A call that timed out has used
    // the whole wait, and is not made again.
    for (int essai = 0; essai < 3 && !attente.finie(); ++essai) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reponse =
            bus.interface()->registerService(identifiant,
                                             QDBusConnectionInterface::DontQueueService,
                                             QDBusConnectionInterface::DontAllowReplacement);
        if (!reponse.isValid())
            break;
        if (reponse.value() == QDBusConnectionInterface::ServiceRegistered) {
            nom_sur_bus = true;
            return false;
        }
        // The documents go in parts, each once the program took the one
        // before.
        bool pris = true;
        do {
            const qsizetype n = taille_partie(documents, jeton);
            QDBusMessage appel = QDBusMessage::createMethodCall(
                identifiant, chemin_objet, interface_application,
                documents.isEmpty() ? QStringLiteral("Activate") : QStringLiteral("Open"));
            if (!documents.isEmpty()) {
                QStringList uris;
                for (const QUrl& document : documents.first(n))
                    uris.append(QString::fromUtf8(document.toEncoded()));
                appel << uris;
            }
            appel << donnees;
            QDBusPendingCallWatcher retour(bus.asyncCall(appel, restant(attente.limite)));
            attente.reveil(&retour, &QDBusPendingCallWatcher::finished);
            while (!retour.isFinished() && attente.attend()) {
            }
            pris = retour.isFinished() && retour.isValid();
            if (pris)
                documents.remove(0, n);
        } while (pris && !documents.isEmpty());
        if (pris)
            return true;
    }
    bus.unregisterObject(chemin_objet);
    return false;
}

bool programme_session::transmis_par_socket(QList<QUrl>& documents, const QString& jeton,
                                            attente& attente) {
    // Qt gives the user's runtime folder, made by the session or by Qt itself,
    // readable by its owner alone; nothing where it belongs to someone else.
    const QString dossier = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dossier.isEmpty())
        return false;
    const QString chemin = dossier + u'/' + identifiant;
    // Two starts at the same moment: one listens, the other then finds it.
    QLockFile verrou(chemin + QStringLiteral(".lock"));
    while (!verrou.tryLock(0))
        if (verrou.error() != QLockFile::LockFailedError || !attente.attend(100))
            return false;
    // One part a connection, each once the program took the one before.
    for (;;) {
        QLocalSocket client;
        attente.reveil(&client, &QLocalSocket::stateChanged);
        attente.reveil(&client, &QLocalSocket::readyRead);
        client.connectToServer(chemin);
        const QDeadlineTimer connexion(2000);
        while (client.state() == QLocalSocket::ConnectingState && !connexion.hasExpired() &&
               attente.attend(restant(connexion))) {
        }
        if (client.state() != QLocalSocket::ConnectedState) {
            // Nobody listens: a socket that a killed program left goes.
            if (client.error() == QLocalSocket::ConnectionRefusedError ||
                client.error() == QLocalSocket::ServerNotFoundError)
                break;
            return false;
        }
        if (!meme_utilisateur(client.socketDescriptor()))
            return false;
        const qsizetype n = taille_partie(documents, jeton);
        client.write(message_socket(documents.first(n), jeton));
        while (!client.canReadLine() && client.state() == QLocalSocket::ConnectedState &&
               attente.attend()) {
        }
        // A program that does not answer: this start runs on its own.
        if (!client.canReadLine() || client.readLine() != "ok\n")
            return false;
        documents.remove(0, n);
        if (documents.isEmpty()) {
            // A program that took the bus name, then found one already
            // running without a bus, gives the name back.
            if (nom_sur_bus) {
                QDBusConnection::sessionBus().unregisterService(identifiant);
                nom_sur_bus = false;
            }
            return true;
        }
    }
    QLocalServer::removeServer(chemin);
    serveur.setSocketOptions(QLocalServer::UserAccessOption);
    if (serveur.listen(chemin))
        connect(&serveur, &QLocalServer::newConnection, this, &programme_session::connexion);
    return false;
}

void programme_session::connexion() {
    while (QLocalSocket* client = serveur.nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        if (!meme_utilisateur(client->socketDescriptor())) {
            client->abort();
            continue;
        }
        connect(client, &QLocalSocket::readyRead, this, [this, client] { lecture(client); });
        // A start that says nothing is not waited for.
        QTimer::singleShot(attente_reponse_ms, client, [client] { client->abort(); });
        if (client->bytesAvailable() > 0)
            lecture(client);
    }
}

void programme_session::lecture(QLocalSocket* client) {
    const QByteArray lu = client->property("lu").toByteArray() + client->readAll();
    if (lu.size() > taille_maximale_message) {
        client->abort();
        return;
    }
    if (!lu.endsWith("\n\n")) {
        client->setProperty("lu", lu);
        return;
    }
    QString jeton;
    const std::optional<QList<QUrl>> documents = lit_message_socket(lu, &jeton);
    if (!documents) {
        client->abort();
        return;
    }
    client->write("ok\n");
    client->disconnectFromServer();
    recu(*documents, jeton);
}

void programme_session::recu(const QList<QUrl>& documents, const QString& jeton) {
    emit documents_recus(documents, jeton);
}

} // namespace instance_unique

#include "instance_unique.moc"

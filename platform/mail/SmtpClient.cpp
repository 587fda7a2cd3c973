/*
 * Speaks SMTP over a QSslSocket on the calling thread. Each wait runs in a local QEventLoop that
 * skips user input, with a timer bounding it. connectToServer opens the socket, reads the greeting
 * and sends EHLO, falling back to HELO, then records what the server offers and upgrades to TLS
 * when STARTTLS is offered; only then is the client ready. Each send checks the addresses and the
 * size, then transfer runs RSET, an optional AUTH LOGIN, MAIL FROM, RCPT TO and DATA, feeding the
 * message as the socket drains. A failure that leaves the connection unusable calls closeSocket,
 * which drops the socket and resets every flag learned from the server, so connectToServer must
 * run again.
 */
#include "platform/mail/SmtpClient.h"

#include "platform/mail/Certificates.h"
#include "platform/mail/MailError.h"
#include "platform/mail/MailInput.h"
#include "platform/mail/Message.h"

#include <QEventLoop>
#include <QFile>
#include <QHostInfo>
#include <QLocale>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <exception>

namespace mail {

namespace {

// User input is held back during every wait, so a click cannot re-enter the client while a reply
// is pending; painting and timers still run.
constexpr auto WaitFlags = QEventLoop::ExcludeUserInputEvents;
// feed writes only while the socket's buffer holds less than this, and each piece is at most this
// size, so fewer than 2 MiB are buffered at any time.
constexpr qsizetype DataPieceSize = 1024 * 1024;

// Whole seconds read as seconds: 30000 gives "30 s", and 1500 gives "1500 ms".
QString duration(int milliseconds) {
    return milliseconds % 1000 == 0 ? QStringLiteral("%1 s").arg(milliseconds / 1000)
                                    : QStringLiteral("%1 ms").arg(milliseconds);
}

// The traditional format counts in powers of 1024, with one decimal, in the user's locale.
QString dataSize(qint64 bytes) {
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// Why a message of `size` bytes (`atLeast`: or more) does not go: the limit, where it comes
// from, and the attached files with their total, so the office knows what to take out.
MailError tooLarge(const QList<Message::File> &files, qint64 size, bool atLeast, qint64 limit,
                   bool serverLimit) {
    // %1 is "al menos " only for the estimate made before building; %2 is the size.
    QString text =
        QStringLiteral("El mensaje es demasiado grande y no se ha enviado: ocupa %1%2 una vez "
                       "codificado, ")
            .arg(atLeast ? QStringLiteral("al menos ") : QString(), dataSize(size));
    text +=
        serverLimit
            ? QStringLiteral("y el servidor de correo admite como máximo %1.").arg(dataSize(limit))
            : QStringLiteral("y el límite para un servidor que no anuncia el suyo es de %1 "
                             "(LimiteCorreoMB en la configuración).")
                  .arg(dataSize(limit));
    // The file list is left out when there are no files, as with send of raw content.
    if (!files.isEmpty()) {
        qint64 total = 0;
        QString list;
        for (const Message::File &file : files) {
            total += file.size;
            list += QStringLiteral("\n- %1 (%2)").arg(file.name, dataSize(file.size));
        }
        text += QStringLiteral("\nArchivos adjuntos, %1 en total:").arg(dataSize(total)) + list;
        text += QStringLiteral("\nQuite o reduzca alguno, o envíelos por otro medio.");
    }
    return MailError(MailError::Kind::TooLarge, text);
}

// Runs `work` on a thread of its own while this thread goes on painting (user input left
// out), and rethrows what it threw.
void runAside(const std::function<void()> &work) {
    // The thread's lambda captures `work` and `failure` by reference. They outlive the thread
    // because thread->wait() below returns only after it has ended.
    std::exception_ptr failure;
    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    // Queued: `finished` comes from the other thread, and may come before exec().
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    thread->start();
    // The loop ends on `finished`, and wait then joins the thread, which has already ended.
    loop.exec(WaitFlags);
    thread->wait();
    // An exception from work is carried across threads in the exception_ptr and rethrown on the
    // caller's thread.
    if (failure)
        std::rethrow_exception(failure);
}

// Only ASCII letters, digits, dots and hyphens pass. A name with an underscore or a space fails,
// and hello then uses an address literal.
bool isHostName(const QString &name) {
    if (name.isEmpty())
        return false;
    for (QChar c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('.') &&
            c != QLatin1Char('-'))
            return false;
    }
    return true;
}

} // namespace

// TRELMA_SMTP_ESPERA_MS overrides the default reply timeout; a zero, negative or non-numeric value
// leaves the default.
SmtpClient::SmtpClient() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("TRELMA_SMTP_ESPERA_MS", &ok);
    if (ok && ms > 0)
        m_replyTimeoutMs = ms;
}

SmtpClient::~SmtpClient() {
    disconnectFromServer();
}

// Accepts "host", "host:port" and "[address]:port"; a text with several colons and no brackets is
// taken whole as the host and keeps port 25. For example, "[::1]:587" gives host "::1" and port
// 587, and "smtp.x:abc" gives port 0, which connectToServer refuses.
void SmtpClient::setHost(const QString &hostAndPort) {
    QString host = hostAndPort.trimmed();
    QString port;
    if (host.startsWith(QLatin1Char('['))) {
        const qsizetype close = host.indexOf(QLatin1Char(']'));
        if (close > 0) {
            if (host.mid(close + 1).startsWith(QLatin1Char(':')))
                port = host.mid(close + 2);
            host = host.mid(1, close - 1);
        }
    } else if (host.count(QLatin1Char(':')) == 1) {
        const qsizetype colon = host.indexOf(QLatin1Char(':'));
        port = host.mid(colon + 1);
        host.truncate(colon);
    }
    m_host = host;
    m_port = 25;
    if (!port.isNull()) {
        bool ok = false;
        const uint value = port.toUInt(&ok);
        m_port = ok && value > 0 && value < 65536 ? quint16(value) : 0;
    }
}

// The credentials stay in memory until clearLogin; transfer logs in only when the server also
// offers AUTH LOGIN.
void SmtpClient::setLogin(const QString &user, const QString &password) {
    m_login = true;
    m_user = user;
    m_password = password;
}

void SmtpClient::clearLogin() {
    m_login = false;
    m_user.clear();
    m_password.clear();
}

void SmtpClient::setConnectTimeout(int milliseconds) {
    m_connectTimeoutMs = milliseconds;
}

void SmtpClient::setReplyTimeout(int milliseconds) {
    m_replyTimeoutMs = milliseconds;
}

void SmtpClient::addCaCertificates(const QList<QSslCertificate> &certificates) {
    m_caCertificates += certificates;
}

void SmtpClient::setSizeLimit(qint64 bytes) {
    // A negative limit becomes 0, which means no configured limit.
    m_sizeLimit = std::max<qint64>(bytes, 0);
}

qint64 SmtpClient::sizeLimit() const {
    // A limit the server announced with SIZE takes precedence over the configured one; when both
    // are 0, no size check is made.
    return m_serverSizeLimit > 0 ? m_serverSizeLimit : m_sizeLimit;
}

bool SmtpClient::isConnected() const {
    // m_ready is set only at the end of connectToServer, so a socket that is connected but still
    // in greeting, EHLO or TLS does not count as connected.
    return m_socket && m_ready && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool SmtpClient::isEncrypted() const {
    return isConnected() && m_socket->isEncrypted();
}

// noexcept because it runs in catch blocks and in the destructor. abort drops unsent data at once,
// and clearing the reader discards any half-read reply.
void SmtpClient::closeSocket() noexcept {
    if (m_socket) {
        m_socket->abort();
        m_socket.reset();
    }
    m_reader.clear();
    m_ready = false;
    m_loggedIn = false;
    m_offersLogin = false;
    m_offersStartTls = false;
    m_serverSizeLimit = 0;
}

void SmtpClient::connectToServer() {
    if (isConnected())
        return;
    // A socket left over from an earlier failed attempt is dropped first.
    closeSocket();
    if (m_host.isEmpty()) {
        throw MailError(MailError::Kind::Connect,
                        QStringLiteral("No se ha indicado el servidor de correo"));
    }
    const QString where =
        m_port == 25 ? m_host : m_host + QLatin1Char(':') + QString::number(m_port);
    if (m_port == 0) {
        throw MailError(MailError::Kind::Connect,
                        QStringLiteral("El puerto del servidor de correo no es válido: ") + where);
    }

    // The socket starts plain; encryption begins only with STARTTLS.
    m_socket = std::make_unique<QSslSocket>();
    try {
        bool expired = false;
        {
            QEventLoop loop;
            QTimer timer;
            timer.setSingleShot(true);
            QObject::connect(m_socket.get(), &QAbstractSocket::connected, &loop, &QEventLoop::quit);
            QObject::connect(m_socket.get(), &QAbstractSocket::errorOccurred, &loop,
                             &QEventLoop::quit);
            QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
                expired = true;
                loop.quit();
            });
            m_socket->connectToHost(m_host, m_port);
            timer.start(m_connectTimeoutMs);
            // connectToHost may already have failed, leaving the socket unconnected; waiting then
            // would last until the timer, so the loop runs only while the attempt is in progress.
            if (m_socket->state() != QAbstractSocket::ConnectedState &&
                m_socket->state() != QAbstractSocket::UnconnectedState)
                loop.exec(WaitFlags);
        }
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            const QString why =
                expired ? QStringLiteral("no ha contestado en %1").arg(duration(m_connectTimeoutMs))
                        : m_socket->errorString();
            throw MailError(MailError::Kind::Connect,
                            QStringLiteral("No se puede conectar con el servidor de correo %1: %2")
                                .arg(where, why));
        }

        // The greeting is awaited with the reply timeout, not the connect one.
        const SmtpReply greeting = awaitReply(QStringLiteral("el saludo del servidor"));
        if (greeting.code != 220) {
            // The server will take no mail on this connection: say goodbye without waiting.
            m_socket->write("QUIT\r\n");
            m_socket->flush();
            refused(QStringLiteral("El servidor de correo ha rechazado la conexión"), greeting);
        }
        hello();
        // TLS is started only when EHLO advertised STARTTLS; otherwise the session stays
        // unencrypted, as isEncrypted reports.
        if (m_offersStartTls)
            startTls();
        m_ready = true;
    } catch (...) {
        closeSocket();
        throw;
    }
}

void SmtpClient::hello() {
    QByteArray domain = QHostInfo::localHostName().toLatin1();
    if (!isHostName(QString::fromLatin1(domain))) {
        const QHostAddress local = m_socket->localAddress();
        domain = local.protocol() == QAbstractSocket::IPv6Protocol
                     ? "[IPv6:" + local.toString().toLatin1() + ']'
                     : '[' + local.toString().toLatin1() + ']';
    }
    // These are reset before asking because hello runs again after STARTTLS, and the server may
    // then list different extensions.
    m_offersLogin = false;
    m_offersStartTls = false;
    m_serverSizeLimit = 0;
    SmtpReply reply = command("EHLO " + domain, QStringLiteral("la respuesta a la orden EHLO"));
    if (reply.code == 250) {
        for (qsizetype i = 1; i < reply.lines.size(); ++i) {
            const QByteArray keyword = reply.lines[i].trimmed().toUpper();
            if (keyword == "STARTTLS") {
                m_offersStartTls = true;
            } else if (keyword.startsWith("SIZE ")) {
                // "SIZE" alone or "SIZE 0": no fixed limit (RFC 1870).
                bool ok = false;
                const qint64 size = keyword.mid(5).trimmed().toLongLong(&ok);
                m_serverSizeLimit = ok && size > 0 ? size : 0;
            } else if (keyword.startsWith("AUTH") && keyword.size() > 4 &&
                       (keyword[4] == ' ' || keyword[4] == '=')) {
                // Only the LOGIN mechanism is looked for: "AUTH PLAIN LOGIN" and "AUTH=LOGIN" both
                // set it.
                if (keyword.mid(5).split(' ').contains("LOGIN"))
                    m_offersLogin = true;
            }
        }
        return;
    }
    // Any EHLO reply other than 250 falls back to HELO. That leaves every extension flag off, so
    // STARTTLS, SIZE and login are not used.
    reply = command("HELO " + domain, QStringLiteral("la respuesta a la orden HELO"));
    if (reply.code != 250)
        refused(QStringLiteral("El servidor de correo ha rechazado el saludo"), reply);
}

void SmtpClient::startTls() {
    if (!QSslSocket::supportsSsl()) {
        throw MailError(MailError::Kind::Protocol,
                        QStringLiteral("El servidor de correo pide una conexión cifrada (STARTTLS) "
                                       "y este equipo no puede cifrarla"));
    }
    const SmtpReply reply = command("STARTTLS", QStringLiteral("la respuesta a la orden STARTTLS"));
    if (reply.code != 220) {
        refused(QStringLiteral("El servidor de correo ha rechazado el cifrado de la conexión"),
                reply);
    }
    // Nothing the server sent before the handshake is to be trusted.
    m_reader.clear();
    m_socket->readAll();

    QSslConfiguration configuration = m_socket->sslConfiguration();
    // Extra CA certificates are added to the system ones rather than replacing them; with none,
    // the socket's default CA list is kept.
    if (!m_caCertificates.isEmpty())
        configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() +
                                        m_caCertificates);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    m_socket->setSslConfiguration(configuration);
    // The certificate is checked against m_host, the name setHost was given.
    m_socket->setPeerVerifyName(m_host);

    QList<QSslError> errors;
    bool expired = false;
    {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(m_socket.get(), &QSslSocket::encrypted, &loop, &QEventLoop::quit);
        // sslErrors does not end the loop; the errors are only gathered. Since they are not
        // ignored, the handshake fails and errorOccurred or disconnected ends the wait.
        QObject::connect(m_socket.get(), &QSslSocket::sslErrors, &loop,
                         [&errors](const QList<QSslError> &list) { errors += list; });
        QObject::connect(m_socket.get(), &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
        QObject::connect(m_socket.get(), &QAbstractSocket::disconnected, &loop, &QEventLoop::quit);
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            expired = true;
            loop.quit();
        });
        m_socket->startClientEncryption();
        // The handshake is bounded by the reply timeout.
        timer.start(m_replyTimeoutMs);
        if (!m_socket->isEncrypted() && m_socket->state() == QAbstractSocket::ConnectedState)
            loop.exec(WaitFlags);
    }
    if (!m_socket->isEncrypted()) {
        // Certificate errors take precedence over a timeout or a generic failure when several
        // apply.
        if (!errors.isEmpty()) {
            throw MailError(MailError::Kind::Certificate,
                            describeCertificateErrors(errors, m_host, m_socket->peerCertificate()));
        }
        if (expired) {
            throw MailError(MailError::Kind::Timeout,
                            QStringLiteral("El servidor de correo no ha respondido a tiempo (%1 "
                                           "esperando el cifrado de la conexión)")
                                .arg(duration(m_replyTimeoutMs)));
        }
        throw MailError(MailError::Kind::Protocol,
                        QStringLiteral("No se ha podido cifrar la conexión con el servidor de "
                                       "correo: ") +
                            m_socket->errorString());
    }
    // EHLO is sent again over TLS, and what the server offers there replaces what it offered
    // before.
    hello();
}

void SmtpClient::login() {
    // The user and then the password are sent, each as Base64 of UTF-8. A reply other than 334
    // skips the remaining steps and then fails the 235 check, so every refusal reaches refused().
    SmtpReply reply = command("AUTH LOGIN", QStringLiteral("la respuesta a la orden AUTH LOGIN"));
    if (reply.code == 334)
        reply = command(m_user.toUtf8().toBase64(), QStringLiteral("la respuesta al usuario"));
    if (reply.code == 334)
        reply = command(m_password.toUtf8().toBase64(), QStringLiteral("la respuesta a la clave"));
    if (reply.code != 235)
        refused(QStringLiteral("El servidor de correo ha rechazado el usuario o la clave"), reply);
    // Marks the login so transfer does not log in again on this connection; closeSocket clears the
    // mark.
    m_loggedIn = true;
}

void SmtpClient::send(const Message &message) {
    m_lastReply.clear();
    checkAddress(message.fromAddress(), QStringLiteral("remitente"));
    checkAddress(message.toAddress(), QStringLiteral("destinatario"));
    if (!isConnected()) {
        throw MailError(MailError::Kind::NoConnection,
                        QStringLiteral("No hay conexión con el servidor de correo"));
    }
    // Known from the files' sizes alone: a message that cannot go is not even built.
    const qint64 limit = sizeLimit();
    // minimumSize is a lower bound, so this rejects only what cannot fit; the exact size is
    // checked again after building.
    if (limit > 0 && message.minimumSize() > limit) {
        throw tooLarge(message.attachments(), message.minimumSize(), true, limit,
                       m_serverSizeLimit > 0);
    }

    // The temporary folder and the file in it are removed when `folder` leaves scope, after
    // transfer has read the file.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        throw MailError(MailError::Kind::Attachment,
                        QStringLiteral("No se puede crear una carpeta temporal para componer el "
                                       "mensaje de correo: ") +
                            folder.errorString());
    }
    const QString path = folder.filePath(QStringLiteral("mensaje.eml"));
    qint64 size = 0;
    // Building and writing, which read every attached file, run on another thread while this one
    // keeps the window painting.
    runAside([&] { size = message.writeTo(path); });
    // The written file's size is exact, so this second check catches what the estimate let
    // through.
    if (limit > 0 && size > limit)
        throw tooLarge(message.attachments(), size, false, limit, m_serverSizeLimit > 0);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw MailError(MailError::Kind::Attachment,
                        QStringLiteral("No se ha podido leer el mensaje de correo compuesto: ") +
                            file.errorString());
    }
    DeviceDataStream stream(file);
    transfer(message.fromAddress(), message.toAddress(), stream);
}

void SmtpClient::send(const QString &fromAddress, const QString &toAddress,
                      const QByteArray &content) {
    m_lastReply.clear();
    checkAddress(fromAddress, QStringLiteral("remitente"));
    checkAddress(toAddress, QStringLiteral("destinatario"));
    if (!isConnected()) {
        throw MailError(MailError::Kind::NoConnection,
                        QStringLiteral("No hay conexión con el servidor de correo"));
    }
    const qint64 limit = sizeLimit();
    if (limit > 0 && content.size() > limit)
        throw tooLarge({}, content.size(), false, limit, m_serverSizeLimit > 0);
    DataStream stream(content);
    transfer(fromAddress, toAddress, stream);
}

template <class Stream>
void SmtpClient::transfer(const QString &fromAddress, const QString &toAddress, Stream &stream) {
    // RSET clears any transaction that an earlier failed send left open on the server.
    SmtpReply reply = command("RSET", QStringLiteral("la respuesta a la orden RSET"));
    if (reply.code != 250)
        refused(QStringLiteral("El servidor de correo ha rechazado la orden RSET"), reply);
    // Logs in on the first send of a connection, and only when credentials are set and the server
    // offers AUTH LOGIN; otherwise the mail goes without a login.
    if (m_login && m_offersLogin && !m_loggedIn)
        login();
    reply = command("MAIL FROM:<" + fromAddress.toLatin1() + '>',
                    QStringLiteral("la respuesta a la orden MAIL FROM"));
    if (reply.code != 250)
        refused(QStringLiteral("El servidor de correo ha rechazado el remitente ") + fromAddress,
                reply);
    reply = command("RCPT TO:<" + toAddress.toLatin1() + '>',
                    QStringLiteral("la respuesta a la orden RCPT TO"));
    // 251, which a server gives when it will forward the mail, also counts as accepted.
    if (reply.code != 250 && reply.code != 251)
        refused(QStringLiteral("El servidor de correo ha rechazado el destinatario ") + toAddress,
                reply);
    reply = command("DATA", QStringLiteral("la respuesta a la orden DATA"));
    if (reply.code != 354)
        refused(QStringLiteral("El servidor de correo ha rechazado la orden DATA"), reply);
    // The message goes out a piece at a time as the socket takes it, so that a large one is
    // never held whole in memory. A piece that cannot be read ends the connection: the server
    // would take a cut message for a whole one.
    std::exception_ptr failure;
    // feed runs once now and again from awaitReply on every bytesWritten, so the socket is
    // refilled as it drains. Each call writes until the buffer holds DataPieceSize bytes, the
    // stream ends, or a failure is recorded.
    const auto feed = [this, &stream, &failure] {
        try {
            while (!failure && !stream.atEnd() && m_socket->bytesToWrite() < DataPieceSize) {
                const QByteArrayView piece = stream.next(DataPieceSize);
                m_socket->write(piece.data(), piece.size());
            }
        } catch (...) {
            failure = std::current_exception();
            // abort leaves the socket unconnected, so awaitReply then throws Dropped, and the
            // catch below swaps that for the stream's own error.
            m_socket->abort();
        }
    };
    feed();
    try {
        if (failure)
            std::rethrow_exception(failure);
        reply = awaitReply(QStringLiteral("la respuesta al mensaje"), Stage::Data, feed);
    } catch (const MailError &) {
        closeSocket();
        if (failure)
            std::rethrow_exception(failure);
        throw;
    }
    if (!stream.atEnd()) {
        // An answer before the end of the message: the rest could no longer be told from
        // commands, so this connection is done.
        closeSocket();
        refused(QStringLiteral("El servidor de correo no ha aceptado el mensaje"), reply);
    }
    if (reply.code != 250)
        refused(QStringLiteral("El servidor de correo no ha aceptado el mensaje"), reply);
}

// noexcept because it runs from the destructor; QUIT is sent only on a ready connection.
void SmtpClient::disconnectFromServer() noexcept {
    if (isConnected()) {
        try {
            writeLine("QUIT");
            // Whatever was to be sent has been: a short wait, not the reply limit.
            awaitReply(QStringLiteral("la respuesta a la orden QUIT"), Stage::Command, {},
                       std::min(QuitTimeoutMs, m_replyTimeoutMs));
        } catch (const MailError &) {
            // Leaving anyway: a server that does not answer QUIT has nothing more to say, and
            // the connection is closed below all the same.
        }
    }
    // A graceful close is begun before closeSocket aborts the socket and drops it.
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->disconnectFromHost();
    closeSocket();
}

void SmtpClient::refused(const QString &text, const SmtpReply &reply) {
    // 421: the server is closing the connection.
    if (reply.code == 421)
        closeSocket();
    throw MailError(MailError::Kind::Refused, text + QStringLiteral(": ") + reply.text());
}

void SmtpClient::writeLine(const QByteArray &line) {
    // A socket that the server has already closed is caught here, before the write. The write is
    // only queued; it goes out while awaitReply runs its event loop.
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
        closeSocket();
        throw MailError(MailError::Kind::Dropped,
                        QStringLiteral("Se ha cortado la conexión con el servidor de correo"));
    }
    m_socket->write(line + "\r\n");
}

SmtpReply SmtpClient::command(const QByteArray &line, const QString &what) {
    writeLine(line);
    return awaitReply(what);
}

SmtpReply SmtpClient::awaitReply(const QString &what, Stage stage,
                                 const std::function<void()> &onWritten, int timeoutMs) {
    if (timeoutMs < 0)
        timeoutMs = m_replyTimeoutMs;
    while (true) {
        try {
            // m_reader keeps partial lines between calls, so a reply split over several reads is
            // joined; a MailError from the reader also closes the socket.
            m_reader.feed(m_socket->readAll());
            if (std::optional<SmtpReply> reply = m_reader.next()) {
                // The reply's text is kept in m_lastReply; each send starts by clearing it.
                m_lastReply = reply->text();
                return *reply;
            }
        } catch (const MailError &) {
            closeSocket();
            throw;
        }
        // This is checked after reading, so a reply the server sent just before closing is still
        // returned.
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            closeSocket();
            throw MailError(MailError::Kind::Dropped,
                            stage == Stage::Data
                                ? QStringLiteral("Se ha cortado la conexión con el servidor de "
                                                 "correo durante el envío del mensaje")
                                : QStringLiteral("Se ha cortado la conexión con el servidor de "
                                                 "correo (esperando %1)")
                                      .arg(what));
        }
        bool expired = false;
        {
            QEventLoop loop;
            QTimer timer;
            timer.setSingleShot(true);
            QObject::connect(m_socket.get(), &QIODevice::readyRead, &loop, &QEventLoop::quit);
            QObject::connect(m_socket.get(), &QAbstractSocket::disconnected, &loop,
                             &QEventLoop::quit);
            QObject::connect(m_socket.get(), &QAbstractSocket::errorOccurred, &loop,
                             &QEventLoop::quit);
            // While a message goes out, the limit counts from the last bytes the server took.
            QObject::connect(m_socket.get(), &QIODevice::bytesWritten, &timer, [&] {
                // start() with no argument reuses the interval already set, so each acknowledged
                // write gives a fresh full timeout.
                timer.start();
                if (onWritten)
                    onWritten();
            });
            QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
                expired = true;
                loop.quit();
            });
            // Every pass gets a fresh full timeout, so the limit applies to each wait, not to the
            // whole reply.
            timer.start(timeoutMs);
            loop.exec(WaitFlags);
        }
        if (expired) {
            // After a timeout, a late reply would be read as the answer to the next command, so
            // the connection is dropped.
            closeSocket();
            throw MailError(MailError::Kind::Timeout,
                            QStringLiteral("El servidor de correo no ha respondido a tiempo (%1 "
                                           "esperando %2)")
                                .arg(duration(timeoutMs), what));
        }
    }
}

} // namespace mail

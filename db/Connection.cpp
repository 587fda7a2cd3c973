/*
 * Attaches to a Firebird database through the client's dispatcher, building the parameter buffer
 * from "name=value" strings, and keeps track of the transactions and statements of the attachment
 * so that detaching, committing or losing the server lets their handles go first. Calls pass
 * through guard(), whose failed() turns a lost-server error into markLost() and a ConnectionLost
 * message. The next handle() then attaches again with the parameters and password kept by open(),
 * and restarts the transactions that were running. Each Transaction registers with its Database
 * when it is built, and the first one becomes the default that close() commits before detaching.
 */
#include "db/Connection.h"

#include "db/Statement.h"
#include "db/Win1252.h"

#include <QDebug>

using namespace Firebird;

namespace db {
namespace {

struct DpbEntry {
    const char *name;
    unsigned char tag;
};
constexpr DpbEntry kDpbNames[] = {{"lc_ctype", isc_dpb_lc_ctype},
                                  {"user_name", isc_dpb_user_name},
                                  {"password", isc_dpb_password},
                                  {"sql_role_name", isc_dpb_sql_role_name}};

// Answers the text after the first '=' of the first entry whose name matches without regard to
// case, untrimmed; a null string when none matches. For example, {"User_Name=u1"} with "user_name"
// gives "u1".
QString paramValue(const QStringList &params, const QString &name) {
    for (const QString &p : params)
        if (p.section(u'=', 0, 0).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return p.section(u'=', 1);
    return {};
}

QByteArray local8(const QString &s) {
    return s.toLocal8Bit();
}

// Every entry must name one of the four kDpbNames; any other name raises DatabaseError before
// anything is attached. The dialect is always added, and wire compression only when asked for.
fb::Ref<IXpbBuilder> makeDpb(const QStringList &params, int dialect, const QString &password,
                             bool wireCompression = false) {
    fb::Ref<IXpbBuilder> dpb(fb::call([](ThrowStatusWrapper *st) {
        return fb::util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0);
    }));
    bool passwordGiven = false;
    for (const QString &p : params) {
        const QString name = p.section(u'=', 0, 0).trimmed();
        const QString value = p.section(u'=', 1);
        const DpbEntry *entry = nullptr;
        // No break: with distinct names at most one entry matches, so the loop ends with that one
        // or with null.
        for (const DpbEntry &e : kDpbNames)
            if (name.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0)
                entry = &e;
        if (!entry)
            throw DatabaseError(QStringLiteral("Parámetro de conexión desconocido: %1").arg(name));
        if (entry->tag == isc_dpb_password)
            passwordGiven = true;
        // lc_ctype goes as Latin-1; user name, password and role go in the local 8-bit encoding.
        const QByteArray bytes = entry->tag == isc_dpb_lc_ctype ? value.toLatin1() : local8(value);
        fb::call(
            [&](ThrowStatusWrapper *st) { dpb->insertString(st, entry->tag, bytes.constData()); });
    }
    // A password entry in params wins over the argument. A null argument adds nothing, while an
    // empty but non-null one is sent as an empty password.
    if (!passwordGiven && !password.isNull()) {
        const QByteArray bytes = local8(password);
        fb::call([&](ThrowStatusWrapper *st) {
            dpb->insertString(st, isc_dpb_password, bytes.constData());
        });
    }
    fb::call([&](ThrowStatusWrapper *st) { dpb->insertInt(st, isc_dpb_sql_dialect, dialect); });
    // The client's configuration for this attachment alone: it asks the server to compress
    // the wire both ways (the server agrees unless it runs without zlib).
    if (wireCompression)
        fb::call([&](ThrowStatusWrapper *st) {
            dpb->insertString(st, isc_dpb_config, "WireCompression=true");
        });
    return dpb;
}

} // namespace

Database::Database() = default;

// A destructor must not throw, so a failed close is only logged.
Database::~Database() {
    try {
        close();
    } catch (const DatabaseError &e) {
        qWarning() << "Error al cerrar la conexión:" << e.message();
    }
    // Statements still alive (kept by a window that outlives this object) let their handles
    // go now and never reach back here.
    for (Statement *s : std::as_const(m_statements)) {
        s->releaseHandles();
        s->m_orphaned = true;
    }
}

// A connection that is attached, or lost and waiting to reattach, is left alone and the user is
// not asked again.
void Database::open() {
    if (connected())
        return;
    QStringList list = params;
    QString password;
    if (loginPrompt) {
        QString user = paramValue(list, QStringLiteral("user_name"));
        if (!onLogin || !onLogin(user, password))
            throw DatabaseError(QStringLiteral("Operación cancelada a petición del usuario"));
        // Every user_name entry is rewritten, or one is appended. params itself is overwritten, so
        // the next prompt is preset with this user. The password is kept only in m_password, never
        // in params.
        bool replaced = false;
        for (QString &p : list)
            if (p.section(u'=', 0, 0).trimmed().compare(u"user_name", Qt::CaseInsensitive) == 0) {
                p = QStringLiteral("user_name=") + user;
                replaced = true;
            }
        if (!replaced)
            list << QStringLiteral("user_name=") + user;
        params = list;
    }
    m_openParams = list;
    m_password = password;
    attach();
}

// The provider is released on both paths. The attachment number grows only after a successful
// attach, so cursors of an earlier attachment can be told apart.
void Database::attach() {
    fb::Ref<IXpbBuilder> dpb = makeDpb(m_openParams, sqlDialect, m_password, wireCompression);
    const QByteArray name = local8(databaseName);
    IProvider *provider = fb::master()->getDispatcher();
    try {
        m_attachment.reset(fb::call([&](ThrowStatusWrapper *st) {
            return provider->attachDatabase(st, name.constData(), dpb->getBufferLength(st),
                                            dpb->getBuffer(st));
        }));
    } catch (...) {
        provider->release();
        throw;
    }
    provider->release();
    ++m_attachmentNumber;
}

// After a lost connection, clearing the restart flags means a later open() starts from scratch and
// restarts no transaction.
void Database::close() {
    // The password is kept only while there is a connection to attach again.
    m_password.clear();
    if (m_lost) {
        // Nothing to detach from: the server ended the attachment and its transaction.
        m_lost = false;
        for (Transaction *t : std::as_const(m_transactions))
            t->m_restart = false;
        return;
    }
    if (!m_attachment)
        return;
    // Committing first also releases the cursors of the default transaction. Statement handles
    // must go before the attachment they belong to.
    if (m_defaultTransaction && m_defaultTransaction->active())
        m_defaultTransaction->commit();
    for (Statement *s : std::as_const(m_statements))
        s->releaseHandles();
    // Taken out of m_attachment before detaching, so the attachment counts as gone however detach
    // ends. On failure the client object is released and the error passed on.
    IAttachment *att = m_attachment.release_ownership();
    try {
        fb::call([&](ThrowStatusWrapper *st) { att->detach(st); });
    } catch (...) {
        att->release();
        throw;
    }
}

// Colon at 0 or 1, or none (-1), gives empty. "C:\x.fdb" has its colon at 1 and gives empty;
// "srv:/x.fdb" gives "srv".
QString Database::serverName() const {
    const qsizetype colon = databaseName.indexOf(u':');
    // "C:\..." is a drive letter, not a server.
    if (colon <= 1)
        return {};
    return databaseName.left(colon);
}

// m_lost keeps connected() true, so ensureAttached() reattaches. Only transactions that held a
// handle are marked for restart.
void Database::markLost() {
    m_lost = true;
    // The client objects of a dead attachment are let go without a word to the server.
    for (Statement *s : std::as_const(m_statements))
        s->releaseHandles();
    for (Transaction *t : std::as_const(m_transactions)) {
        if (t->m_transaction)
            t->m_restart = true;
        t->m_transaction.reset();
    }
    m_attachment.reset();
}

// An error not meaning a lost server returns, and the caller rethrows the original. markLost runs
// only on the first such failure.
void Database::failed(const DatabaseError &error) {
    if (!fb::connectionLost(error))
        return;
    if (!m_lost)
        markLost();
    if (dynamic_cast<const ConnectionLost *>(&error))
        return; // already said in these words
    // Names the server when there is one, otherwise the whole path. If the message begins with the
    // generic explanation for its codes, that prefix is cut and the rest is appended on its own
    // line.
    const QString server = serverName();
    QString text =
        server.isEmpty()
            ? QStringLiteral("Se ha perdido la conexión con la base de datos %1.").arg(databaseName)
            : QStringLiteral("Se ha perdido la conexión con el servidor de base de "
                             "datos \"%1\".")
                  .arg(server);
    text += QStringLiteral("\nLos cambios que no se han guardado siguen en pantalla: guárdelos "
                           "cuando el servidor vuelva a responder.");
    // The client's own words stay below, without the generic explanation they came with.
    QString detail = error.message();
    const QString generic = fb::explanation(error.codes());
    if (!generic.isEmpty() && detail.startsWith(generic))
        detail = detail.mid(generic.size()).trimmed();
    if (!detail.isEmpty())
        text += u'\n' + detail;
    throw ConnectionLost(text, error.code(), error.codes());
}

// If attaching fails, failed() raises ConnectionLost when the server is still gone; otherwise the
// original error is rethrown. m_lost is cleared only after success. exchange clears each flag
// before start(), and start()'s own handle() then finds the connection no longer lost.
void Database::reattach() {
    if (!m_lost)
        return;
    try {
        attach();
    } catch (const DatabaseError &e) {
        failed(e);
        throw;
    }
    m_lost = false;
    for (Transaction *t : std::as_const(m_transactions))
        if (std::exchange(t->m_restart, false))
            t->start();
}

// Matches by address: only statements bound to this transaction lose their cursor.
void Database::releaseCursors(const Transaction *transaction) {
    for (Statement *s : std::as_const(m_statements))
        if (&s->transaction() == transaction)
            s->releaseCursor();
}

// After ensureAttached a null attachment means open() was never called or close() ran.
IAttachment *Database::handle() {
    ensureAttached();
    if (!m_attachment)
        throw DatabaseError(QStringLiteral("La base de datos no está conectada"));
    return m_attachment.get();
}

// A fixed dialect 3, WIN1252 as both connection and default character set, and 8192-byte pages.
// The new database is detached at once.
void Database::create(const QString &databaseName, const QString &user, const QString &password) {
    QStringList params{QStringLiteral("lc_ctype=WIN1252"), QStringLiteral("user_name=") + user,
                       QStringLiteral("password=") + password};
    fb::Ref<IXpbBuilder> dpb = makeDpb(params, 3, QString());
    fb::call([&](ThrowStatusWrapper *st) {
        dpb->insertString(st, isc_dpb_set_db_charset, "WIN1252");
        dpb->insertInt(st, isc_dpb_page_size, 8192);
    });
    const QByteArray name = local8(databaseName);
    IProvider *provider = fb::master()->getDispatcher();
    try {
        IAttachment *att = fb::call([&](ThrowStatusWrapper *st) {
            return provider->createDatabase(st, name.constData(), dpb->getBufferLength(st),
                                            dpb->getBuffer(st));
        });
        fb::call([&](ThrowStatusWrapper *st) { att->detach(st); });
    } catch (...) {
        provider->release();
        throw;
    }
    provider->release();
}

// The first transaction built on a connection becomes its default. Registration lets markLost,
// reattach and releaseCursors reach it, so the Database must outlive it.
Transaction::Transaction(Database &db) : m_db(db) {
    if (!m_db.m_defaultTransaction)
        m_db.m_defaultTransaction = this;
    m_db.m_transactions.append(this);
}

// Commit errors are only logged, since a destructor must not throw.
Transaction::~Transaction() {
    try {
        if (active())
            commit();
    } catch (const DatabaseError &e) {
        qWarning() << "Error al confirmar la transacción:" << e.message();
    }
    if (m_db.m_defaultTransaction == this)
        m_db.m_defaultTransaction = nullptr;
    m_db.m_transactions.removeOne(this);
}

// Calling handle() first reattaches a lost connection before the transaction is begun. Snapshot
// sends an empty parameter buffer, the server's default. ReadCommitted sends write, rec_version
// and wait, plus a lock timeout only when it is above zero.
void Transaction::start() {
    if (active())
        throw DatabaseError(QStringLiteral("La transacción ya está activa"));
    IAttachment *att = m_db.handle();
    m_db.guard([&] {
        if (isolation == Isolation::Snapshot) {
            m_transaction.reset(fb::call(
                [&](ThrowStatusWrapper *st) { return att->startTransaction(st, 0, nullptr); }));
            return;
        }
        fb::Ref<IXpbBuilder> tpb(fb::call([](ThrowStatusWrapper *st) {
            return fb::util()->getXpbBuilder(st, IXpbBuilder::TPB, nullptr, 0);
        }));
        m_transaction.reset(fb::call([&](ThrowStatusWrapper *st) {
            tpb->insertTag(st, isc_tpb_write);
            tpb->insertTag(st, isc_tpb_read_committed);
            tpb->insertTag(st, isc_tpb_rec_version);
            tpb->insertTag(st, isc_tpb_wait);
            if (lockTimeoutSeconds > 0)
                tpb->insertInt(st, isc_tpb_lock_timeout, lockTimeoutSeconds);
            return att->startTransaction(st, tpb->getBufferLength(st), tpb->getBuffer(st));
        }));
    });
}

// Reattaches a lost connection first, which restarts this transaction if it was running, before
// answering.
ITransaction *Transaction::handle() {
    m_db.ensureAttached();
    if (!m_transaction)
        throw DatabaseError(QStringLiteral("La transacción no está activa"));
    return m_transaction.get();
}

// If commit throws, ownership stays and the transaction remains active. Cursors are released only
// after a successful end.
void Transaction::commit() {
    ITransaction *tra = handle();
    m_db.guard([&] { fb::call([&](ThrowStatusWrapper *st) { tra->commit(st); }); });
    // commit() released the server handle; drop our reference without a second release.
    m_transaction.release_ownership();
    m_db.releaseCursors(this);
}

// Keeps the same handle and context, so neither the reference nor any cursor is released.
void Transaction::commitRetaining() {
    ITransaction *tra = handle();
    m_db.guard([&] { fb::call([&](ThrowStatusWrapper *st) { tra->commitRetaining(st); }); });
}

void Transaction::rollback() {
    ITransaction *tra = handle();
    m_db.guard([&] { fb::call([&](ThrowStatusWrapper *st) { tra->rollback(st); }); });
    m_transaction.release_ownership();
    m_db.releaseCursors(this);
}

} // namespace db

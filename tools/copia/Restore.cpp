#include "tools/copia/Backup.h"

#include "tools/copia/CopyFeed.h"
#include "tools/copia/CopyFolder.h"
#include "tools/copia/Failure.h"
#include "tools/copia/Interruption.h"
#include "tools/copia/Reading.h"
#include "tools/copia/ServiceManager.h"
#include "tools/copia/Verifying.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace Firebird;
namespace fb = db::fb;

namespace backup {
namespace {

// Drops a database (a failed restore's leftover). On success the engine lets the attachment go.
void dropDatabase(const QString &connection, const Login &login) {
    fb::Ref<IXpbBuilder> dpb(fb::call([](ThrowStatusWrapper *st) {
        return fb::util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0);
    }));
    const QByteArray user = login.user.toLocal8Bit();
    const QByteArray password = login.password.toLocal8Bit();
    const QByteArray name = connection.toLocal8Bit();
    fb::call([&](ThrowStatusWrapper *st) {
        dpb->insertString(st, isc_dpb_user_name, user.constData());
        if (!password.isEmpty())
            dpb->insertString(st, isc_dpb_password, password.constData());
    });
    IProvider *provider = fb::master()->getDispatcher();
    IAttachment *att = nullptr;
    try {
        att = fb::call([&](ThrowStatusWrapper *st) {
            return provider->attachDatabase(st, name.constData(), dpb->getBufferLength(st),
                                            dpb->getBuffer(st));
        });
        fb::call([&](ThrowStatusWrapper *st) { att->dropDatabase(st); });
    } catch (...) {
        if (att)
            att->release();
        provider->release();
        throw;
    }
    provider->release();
}

// A Trelmavondis database has its installations and its parameters; a copy of anything else is
// restored only when asked for.
void requireOurs(const QString &copy, const Contents &contents, bool anyDatabase) {
    if (anyDatabase || (contents.rows(QStringLiteral("INSTALACION")) >= 0 &&
                        contents.rows(QStringLiteral("PARAMETROS")) >= 0))
        return;
    throw db::DatabaseError(
        QStringLiteral(
            "La copia %1 no es de una base de datos de Trelmavondis (no tiene las tablas "
            "INSTALACION y PARAMETROS): no se ha restaurado. Para restaurarla de todos "
            "modos, añada --cualquiera.")
            .arg(copy));
}

// Drops a database the restore made (or a killed restore left), once the server has let go
// of it: a restore that has just failed may hold it for a moment.
void dropRestored(const Location &db, const Login &login, ServiceManager *service) {
    for (int tries = 0; tries < 50; ++tries) {
        try {
            dropDatabase(db.connectionString(), login);
            return;
        } catch (const db::DatabaseError &e) {
            if (e.has(isc_io_error) || e.has(isc_bad_db_format))
                return; // nothing there, or not a database: not ours to touch
            // Left in shutdown by a restore that did not end: brought online to be dropped.
            if (e.has(isc_shutdown) && service) {
                try {
                    service->bringOnline(db.path);
                } catch (const db::DatabaseError &) {
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

// Whether `server` is this machine, whose files the program sees as the server does.
bool thisMachine(const QString &server) {
    static const QStringList loopback = {QStringLiteral("localhost"), QStringLiteral("127.0.0.1"),
                                         QStringLiteral("::1"), QStringLiteral("[::1]")};
    if (loopback.contains(server.section(u'/', 0, 0), Qt::CaseInsensitive))
        return true;
    char name[256] = {};
    return ::gethostname(name, sizeof name - 1) == 0 &&
           server.section(u'/', 0, 0).compare(QString::fromLocal8Bit(name), Qt::CaseInsensitive) ==
               0;
}

// Renames a file without ever replacing one.
bool renameNew(const QString &from, const QString &to) {
    return ::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                       QFile::encodeName(to).constData(), RENAME_NOREPLACE) == 0;
}

// The hidden name a restore to `path` works under: beside it, in the same folder, so that
// the server can write it where it will write the database, and the same for every run, so
// that a run killed outright leaves something the next one knows and drops.
QString workingName(const QString &path) {
    const QString folder = folderOf(path);
    const QChar separator = path.at(folder.size() == 1 ? 0 : folder.size());
    const QString name = path.mid(path.lastIndexOf(separator) + 1);
    return (folder.size() == 1 ? folder : folder + separator) + u'.' + name +
           QStringLiteral(".restaurando");
}

} // namespace

Result restoreCopy(const QString &copy, const QString &targetName, const Options &o,
                   bool anyDatabase) {
    if (!QFileInfo::exists(copy))
        throw db::DatabaseError(QStringLiteral("No existe la copia %1").arg(copy));
    const Location target = Location::parse(targetName);
    const QString refused =
        QStringLiteral("Ya existe la base de datos %1: la restauración nunca escribe sobre una "
                       "base de datos existente. Elija una ruta nueva.");
    if (target.local()) {
        if (QFileInfo::exists(target.path))
            throw db::DatabaseError(refused.arg(targetName));
    } else {
        // A database the server opens is there (and maybe in use): never touched.
        bool exists = false;
        try {
            Attachment probe(target.connectionString(), o.login);
            exists = true;
        } catch (const db::DatabaseError &e) {
            if (e.has(isc_login) || e.has(isc_login_error) || fb::connectionLost(e))
                throw;
            // In shutdown (a restore running into it): it is there all the same.
            exists = e.has(isc_shutdown);
        }
        if (exists)
            throw db::DatabaseError(refused.arg(targetName));
    }
    const std::optional<Manifest> m = checkedManifest(copy);
    const int tablesTotal = m ? int(m->contents.tables.size()) : 0;

    if (target.local()) {
        // Restored beside its final name and renamed when sound: a half-restored database
        // never sits under the name the configuration would point at.
        const QFileInfo info(target.path);
        if (!QDir().mkpath(info.absolutePath()))
            throw cannotWrite(info.absolutePath());
        QTemporaryDir scratch(info.absoluteDir().filePath(QStringLiteral(".restaurando-XXXXXX")));
        if (!scratch.isValid())
            throw cannotWrite(info.absolutePath());
        const Location partial{QString(), scratch.filePath(info.fileName())};
        ServiceManager local(QString(), o.login.user, o.login.password);
        const Restored r = restoreInto(local, copy, partial, o, tablesTotal);
        compareWithManifest(copy, r.contents, m);
        requireOurs(copy, r.contents, anyDatabase);
        checkInterrupted();
        if (!renameNew(partial.path, target.path))
            throw db::DatabaseError(refused.arg(targetName));
        return {target.path, r.size, r.contents, m, 1};
    }

    ServiceManager service(target.server, o.login.user, o.login.password);
    const bool aliasOnly = !target.path.contains(u'/') && !target.path.contains(u'\\');
    const Location working{target.server, aliasOnly ? target.path : workingName(target.path)};
    if (!aliasOnly)
        dropRestored(working, o.login, &service); // a killed run's
    // Whatever stops the restore, nothing it made stays on the server.
    struct Cleanup {
        const Location &db;
        const Login &login;
        ServiceManager &service;
        bool armed = true;
        ~Cleanup() {
            if (armed)
                dropRestored(db, login, &service);
        }
    } cleanup{working, o.login, service};
    const Restored r = restoreInto(service, copy, working, o, tablesTotal);
    compareWithManifest(copy, r.contents, m);
    requireOurs(copy, r.contents, anyDatabase);
    checkInterrupted();
    if (aliasOnly) {
        cleanup.armed = false;
        return {targetName, r.size, r.contents, m, 1};
    }
    // The sound database takes its name: renamed where the server is this machine.
    if (thisMachine(target.server) && QFileInfo::exists(working.path) &&
        renameNew(working.path, target.path)) {
        cleanup.armed = false;
        return {targetName, r.size, r.contents, m, 1};
    }
    // A server elsewhere renames nothing: the copy, now known to be sound, is restored once
    // more under the final name, and that is dropped too if it does not end.
    say(o, QStringLiteral("Restaurando con el nombre definitivo"));
    struct FinalCleanup {
        const Location &db;
        const Login &login;
        ServiceManager &service;
        bool armed = true;
        ~FinalCleanup() {
            if (armed)
                dropRestored(db, login, &service);
        }
    } finalCleanup{target, o.login, service};
    CopyFeed feed(copy, CopyFeed::Copy::Written);
    restoreFrom(service, feed, copy, target, [] {});
    finalCleanup.armed = false;
    return {targetName, r.size, r.contents, m, 1};
}

} // namespace backup

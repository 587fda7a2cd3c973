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

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>

namespace backup {

Location Location::parse(const QString &connection) {
    const qsizetype colon = connection.indexOf(u':');
    if (colon <= 1)
        return {QString(), QFileInfo(connection).absoluteFilePath()};
    return {connection.left(colon), connection.mid(colon + 1)};
}

QString Location::connectionString() const {
    return server.isEmpty() ? path : server + u':' + path;
}

// Which snapshot does the copy hold? gbak reads in a snapshot transaction of its own that
// starts a moment after the service does, and nothing tells us which commits it saw. So the
// source is bracketed: snapshot A starts before the backup is asked for, snapshot B right
// after gbak shows that its transaction has started (its first line after "starting
// transaction", or the first block on stdout, which it writes only after). Every commit A
// sees, gbak sees; every commit gbak sees, B sees. The copy is sound when the restored
// database equals A or B row for row: it then holds, whole, a state the database really had.
// A is read while the backup runs (a second core is there); B only when A does not match.
// When it matches neither and A and B differ, desks committed on both sides of gbak's start:
// the backup is taken again (three attempts). When A equals B, gbak's snapshot is that same
// state and any difference is a fault of the copy.
Result makeCopy(const QString &database, const QString &folder, const Options &o,
                const QDateTime &when) {
    const Location source = Location::parse(database);
    // The copies hold the office's names, NIF and telephone numbers: only their owner reads
    // them (the folder 0700, every file 0600, the scratch database too).
    const PrivateFiles privateFiles;
    makeFolder(folder);
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        checkInterrupted();
        std::optional<QTemporaryDir> scratch;
        std::optional<FileLock> scratchLock;
        {
            const FileLock folderLock = lockFolder(folder);
            removeLeftovers(folder);
            scratch.emplace(QDir(folder).filePath(QString::fromLatin1(kScratchPrefix) +
                                                  QStringLiteral("XXXXXX")));
            if (!scratch->isValid())
                throw cannotWrite(folder);
            scratchLock.emplace(scratch->filePath(QString::fromLatin1(kScratchLock)), false);
        }
        const QString partial = scratch->filePath(QStringLiteral("copia.fbk"));

        Attachment first(source.connectionString(), o.login);
        Attachment second(source.connectionString(), o.login);
        Snapshot a(first.handle());
        const QStringList tables = userTables(first.handle(), a.get());
        const qsizetype tablesWritten = tablesBackedUp(first.handle(), a.get());
        if (o.hook)
            o.hook(Stage::SnapshotTaken);

        // Three things run at once: gbak writing the copy (in the service's thread), the
        // restore reading it as it grows (in the restorer's and the local service's), and
        // snapshot A being read. The restore takes longest and nothing is verified before it
        // ends, so A is read at a lower priority, in the time the backup leaves.
        Contents contentsA;
        std::exception_ptr failureA;
        std::jthread readerA([&] {
            lowerPriority();
            try {
                contentsA = readContents(first.handle(), a.get(), tables);
            } catch (...) {
                failureA = std::current_exception();
            }
        });

        // One status at a time; the restore's only once the backup's are over.
        std::mutex sayLock;
        bool backupOver = false;
        auto tell = [&](const QString &text, bool fromRestore = false) {
            std::lock_guard guard(sayLock);
            if (!fromRestore || backupOver)
                say(o, text);
        };

        const Location scratchDb{QString(), scratch->filePath(QStringLiteral("verificacion.fdb"))};
        CopyFeed feed(partial, CopyFeed::Copy::BeingWritten);
        QHash<QString, qint64> restoredRows;
        std::exception_ptr restoreFailure;
        std::jthread restorer([&] {
            try {
                ServiceManager service(QString(), o.login.user, o.login.password);
                int tablesDone = 0;
                restoredRows = restoreFrom(service, feed, partial, scratchDb, [&] {
                    tell(restoringTable(++tablesDone, int(tables.size())), true);
                });
            } catch (...) {
                restoreFailure = std::current_exception();
            }
        });
        // However the backup ends, the restore hears of it before it is waited for.
        struct BackupEnd {
            CopyFeed &feed;
            bool whole = false;
            ~BackupEnd() { feed.finish(whole); }
        } backupEnd{feed};

        Snapshot b;
        auto startB = [&] {
            if (!b)
                b = Snapshot(second.handle());
        };
        {
            ServiceManager service(source.server, o.login.user, o.login.password);
            ServiceManager::Io io;
            int tablesDone = 0;
            bool transactionStarted = false;
            QFile out;
            if (source.local()) {
                io.line = [&](const QByteArray &line) {
                    if (transactionStarted)
                        startB();
                    if (line.contains("starting transaction"))
                        transactionStarted = true;
                    if (line.contains("writing data for table")) {
                        ++tablesDone;
                        tell(QStringLiteral("Copiando: tabla %1 de %2")
                                 .arg(tablesDone)
                                 .arg(std::max(tablesWritten, qsizetype(tablesDone))));
                    }
                    if (o.hook && b)
                        o.hook(Stage::BackupRunning);
                };
            } else {
                out.setFileName(partial);
                // Unbuffered: the restore reads what has reached the file.
                if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
                    throw cannotWrite(folder);
                qint64 received = 0;
                io.output = [&, received](const char *data, qsizetype size) mutable {
                    startB();
                    writeAll(out.handle(), data, size, folder);
                    received += size;
                    tell(QStringLiteral("Copiando: %1 recibidos").arg(sizeText(received)));
                    if (o.hook)
                        o.hook(Stage::BackupRunning);
                };
            }
            tell(QStringLiteral("Copiando: empezando"));
            try {
                service.backup(source.path, source.local() ? partial : QStringLiteral("stdout"),
                               source.local(), io);
            } catch (const Interrupted &) {
                throw;
            } catch (const WriteFailure &) {
                throw;
            } catch (const db::DatabaseError &e) {
                if (interruptedBy() != 0)
                    throw Interrupted();
                // The local engine writes the copy itself: its write errors are the folder's.
                QString why = writeProblem(e, folder, QString());
                if (why.isEmpty())
                    why = attachProblem(e, database);
                if (why.isEmpty())
                    why = QStringLiteral("No se ha podido hacer la copia de %1.").arg(database);
                throw explained(why, e);
            }
        }
        startB(); // gbak has finished: B is still after its start
        backupEnd.whole = true;
        feed.finish(true);
        {
            std::lock_guard guard(sayLock);
            backupOver = true;
            say(o, QStringLiteral("Comprobando la copia: restaurando"));
        }
        restorer.join();
        if (restoreFailure)
            std::rethrow_exception(restoreFailure);
        feed.drain();
        Restored restored;
        restored.size = feed.size();
        restored.sha256 = feed.sha256();
        // gbak does not go back over what it has written, so the file holds the bytes that
        // were restored; the manifest vouches for those, so it is checked all the same.
        if (fileSha256(partial) != restored.sha256)
            throw db::DatabaseError(
                QStringLiteral("La copia %1 ha cambiado mientras se restauraba para comprobarla.")
                    .arg(partial));
        ServiceManager local(QString(), o.login.user, o.login.password);
        restored.contents = verifyRestored(local, partial, scratchDb, o, restoredRows);

        readerA.join();
        if (failureA)
            std::rethrow_exception(failureA);
        bool sound = restored.contents == contentsA;
        bool retry = false;
        QStringList differences;
        if (!sound) {
            say(o, QStringLiteral("Comparando las filas con el origen"));
            const Contents contentsB = readContents(second.handle(), b.get(), tables);
            sound = restored.contents == contentsB;
            retry = !sound && contentsA != contentsB;
            if (!sound)
                differences = contentsB.differences(restored.contents, QStringLiteral("el origen"),
                                                    QStringLiteral("la copia"));
        }
        if (!sound) {
            if (retry && attempt < kAttempts)
                continue;
            const QString detail = differences.join(u'\n');
            if (retry)
                throw db::DatabaseError(
                    QStringLiteral("No se ha podido verificar la copia de %1: la base de datos ha "
                                   "cambiado durante cada una de las %2 copias intentadas.\n%3")
                        .arg(database)
                        .arg(attempt)
                        .arg(detail));
            throw db::DatabaseError(
                QStringLiteral("La copia de %1 no tiene las mismas filas que la base de datos:\n%2")
                    .arg(database, detail));
        }

        checkInterrupted();
        const FileLock folderLock = lockFolder(folder);
        const QString final = freeName(folder, when);
        Manifest m{when, database, restored.size, restored.sha256, restored.contents};
        // The manifest first, under the copy's name: a copy is never there without it.
        m.write(Manifest::pathFor(final));
        if (!QFile::rename(partial, final)) {
            QFile::remove(Manifest::pathFor(final));
            throw db::DatabaseError(
                QStringLiteral("No se puede dar a la copia su nombre %1").arg(final));
        }
        return {final, restored.size, restored.contents, m, attempt};
    }
}

Result checkCopy(const QString &copy, const Options &o) {
    if (!QFileInfo::exists(copy))
        throw db::DatabaseError(QStringLiteral("No existe la copia %1").arg(copy));
    const std::optional<Manifest> m = checkedManifest(copy);
    QTemporaryDir scratch(QDir::temp().filePath(QStringLiteral("trelmavondis-comprobar-XXXXXX")));
    if (!scratch.isValid())
        throw db::DatabaseError(QStringLiteral("No se puede crear una carpeta temporal"));
    ServiceManager local(QString(), o.login.user, o.login.password);
    const Location scratchDb{QString(), scratch.filePath(QStringLiteral("comprobacion.fdb"))};
    const Restored r =
        restoreInto(local, copy, scratchDb, o, m ? int(m->contents.tables.size()) : 0);
    compareWithManifest(copy, r.contents, m);
    return {copy, r.size, r.contents, m, 1};
}

} // namespace backup

/*
 * Runs the restore that proves a copy good and turns each way it can fail into a Spanish message
 * for the user. restoreInto drives the steps. restoreFrom feeds the copy's bytes to gbak's restore
 * through the service manager and reads its verbose lines for per-table row counts. verifyRestored
 * then has the engine validate the new database and reads every table with those counts.
 * checkedManifest and compareWithManifest hold the file and the restored rows against the manifest
 * saved when the copy was made.
 */
#include "tools/copia/Verifying.h"

#include "tools/copia/CopyFeed.h"
#include "tools/copia/CopyFolder.h"
#include "tools/copia/Failure.h"
#include "tools/copia/Interruption.h"
#include "tools/copia/Reading.h"
#include "tools/copia/ServiceManager.h"

#include <QFileInfo>

namespace backup {
namespace {

// Keeps the engine's error code and codes, so callers that test them still see the original
// failure under the new message.
db::DatabaseError damaged(const QString &copy, const db::DatabaseError &e) {
    return db::DatabaseError(QStringLiteral("La copia %1 está dañada o incompleta: no se puede "
                                            "restaurar.\nDetalle del motor: %2")
                                 .arg(copy, e.message()),
                             e.code(), e.codes());
}

// Why a restore failed: where it was writing (no space, no permission, a read-only disk, no
// such folder, a file there), the server, or else the copy itself.
db::DatabaseError restoreFailure(const db::DatabaseError &e, const QString &copy,
                                 const Location &target) {
    // Once a signal has arrived, the failure is put down to the interruption and not examined
    // further.
    if (interruptedBy() != 0)
        return Interrupted();
    // A scratch folder of ours is named by the folder it is in.
    QString folder = folderOf(target.path);
    if (QFileInfo(folder).fileName().startsWith(QStringLiteral(".restaurando-")) ||
        QFileInfo(folder).fileName().startsWith(QStringLiteral("trelmavondis-comprobar-")) ||
        QFileInfo(folder).fileName().startsWith(QString::fromLatin1(kScratchPrefix)))
        folder = folderOf(folder);
    // An empty answer means the error is not about writing in that folder.
    const QString where = writeProblem(e, folder, target.server);
    if (!where.isEmpty())
        return explained(where, e);
    // Only a remote target can lose its connection or refuse a login; anything left after these
    // checks is blamed on the copy.
    if (!target.local() && (db::fb::connectionLost(e) || e.has(isc_login)))
        return explained(attachProblem(e, target.connectionString()), e);
    return damaged(copy, e);
}

} // namespace

// A total of 0 or less counts as unknown and drops the "de N" part.
QString restoringTable(int done, int total) {
    return total > 0 ? QStringLiteral("Comprobando la copia: tabla %1 de %2").arg(done).arg(total)
                     : QStringLiteral("Comprobando la copia: tabla %1").arg(done);
}

QHash<QString, qint64> restoreFrom(ServiceManager &service, CopyFeed &feed, const QString &copy,
                                   const Location &target,
                                   const std::function<void()> &tableStarted) {
    // table and rows are captured by reference in the callbacks below, which works because the
    // restore runs to its end inside the call.
    QHash<QString, qint64> rows;
    QString table;
    ServiceManager::Io io;
    io.input = [&](char *data, qsizetype size) { return feed.read(data, size); };
    io.line = [&](const QByteArray &line) {
        static constexpr char dataFor[] = "restoring data for table ";
        // A new table begins, and its name is what follows the phrase: "restoring data for table
        // GESTORES" gives GESTORES. The counts that follow belong to it.
        if (const qsizetype at = line.indexOf(dataFor); at >= 0) {
            table = QString::fromUtf8(line.mid(at + qsizetype(sizeof dataFor) - 1).trimmed());
            tableStarted();
            return;
        }
        // "   10000 records restored", every ten thousand rows and once more at the table's end.
        QByteArray text = line.trimmed();
        if (text.startsWith("gbak:"))
            text = text.mid(5).trimmed();
        // Lines before the first table, and all other verbose text, are ignored.
        if (table.isEmpty() || !text.endsWith(" records restored"))
            return;
        bool ok = false;
        // The first word is the count: "gbak:   20000 records restored" trims to "20000 records
        // restored" and gives 20000. Each later line overwrites it, so the one printed at the
        // table's end is kept.
        const qint64 n = text.left(text.indexOf(' ')).toLongLong(&ok);
        if (ok)
            rows[table] = n;
    };
    try {
        service.restore(QStringLiteral("stdin"), target.path, true, io);
    } catch (const Interrupted &) {
        throw;
    } catch (const db::DatabaseError &e) {
        throw restoreFailure(e, copy, target);
    }
    return rows;
}

Contents verifyRestored(ServiceManager &service, const QString &copy, const Location &target,
                        const Options &o, const QHash<QString, qint64> &rows) {
    say(o, QStringLiteral("Comprobando la copia: validando la base de datos restaurada"));
    // Any line the validation reports fails the copy, and every line is shown in the message.
    const QStringList problems = service.validate(target.path);
    if (!problems.isEmpty())
        throw db::DatabaseError(
            QStringLiteral("La base de datos restaurada de la copia %1 no supera la validación "
                           "del motor:\n%2")
                .arg(copy, problems.join(u'\n')));
    // The row counts gbak reported go to readTables along with the restored database's connection
    // and login.
    return readTables(
        target.connectionString(), o.login, rows, [&](qsizetype done, qsizetype total) {
            say(o, QStringLiteral("Comparando las filas: tabla %1 de %2").arg(done).arg(total));
        });
}

Restored restoreInto(ServiceManager &service, const QString &copy, const Location &target,
                     const Options &o, int tablesTotal) {
    CopyFeed feed(copy, CopyFeed::Copy::Written);
    int tablesDone = 0;
    say(o, QStringLiteral("Comprobando la copia: restaurando"));
    const QHash<QString, qint64> rows = restoreFrom(
        service, feed, copy, target, [&] { say(o, restoringTable(++tablesDone, tablesTotal)); });
    // gbak stopped at the backup's end while the file still held bytes, and trailing data marks
    // the copy as damaged.
    if (!feed.allRead())
        throw db::DatabaseError(
            QStringLiteral("La copia %1 está dañada: lleva datos después de su final.").arg(copy));
    // A signal that arrived as the restore ended stops the run before the longer validation
    // starts.
    checkInterrupted();
    Restored r;
    // Hash and size come from the feed, so they describe exactly the bytes the restore took,
    // without reading the file a second time.
    r.sha256 = feed.sha256();
    r.size = feed.size();
    r.contents = verifyRestored(service, copy, target, o, rows);
    return r;
}

std::optional<Manifest> checkedManifest(const QString &copy) {
    std::optional<Manifest> m = Manifest::read(Manifest::pathFor(copy));
    // A missing manifest is not an error here. A size mismatch short-circuits the hash, so a
    // truncated copy is refused without hashing it all.
    if (m && (QFileInfo(copy).size() != m->size || fileSha256(copy) != m->sha256))
        throw db::DatabaseError(
            QStringLiteral("La copia %1 está dañada: su contenido no coincide con la huella que "
                           "se guardó al hacerla (%2 bytes entonces, %3 ahora).")
                .arg(copy)
                .arg(m->size)
                .arg(QFileInfo(copy).size()));
    return m;
}

void compareWithManifest(const QString &copy, const Contents &restored,
                         const std::optional<Manifest> &m) {
    // There is nothing to compare without a manifest, and equal contents pass.
    if (!m || restored == m->contents)
        return;
    throw db::DatabaseError(
        QStringLiteral("La copia %1 no restaura las mismas filas que tenía al hacerla:\n%2")
            .arg(copy, m->contents
                           .differences(restored, QStringLiteral("la huella"),
                                        QStringLiteral("la copia restaurada"))
                           .join(u'\n')));
}

} // namespace backup

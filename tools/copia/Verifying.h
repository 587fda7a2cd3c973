#pragma once

// The restore that verifies a copy: the copy fed to gbak's restore into a new database, that
// database validated by the engine and every table of it read, and the result held against
// the copy's manifest.

#include "tools/copia/Backup.h"

#include <QHash>

#include <functional>
#include <optional>

namespace backup {

class CopyFeed;
class ServiceManager;

inline void say(const Options &o, const QString &text) {
    if (o.progress)
        o.progress(text);
}

struct Restored {
    Contents contents;
    QByteArray sha256;
    qint64 size = 0;
};

QString restoringTable(int done, int total);

// Restores the copy `feed` reads into the new database `target`; `tableStarted` hears of each
// table as its rows begin. Answers the rows the tool counted restoring each table.
QHash<QString, qint64> restoreFrom(ServiceManager &service, CopyFeed &feed, const QString &copy,
                                   const Location &target,
                                   const std::function<void()> &tableStarted);

// The restored database: validated by the engine, then every table read.
Contents verifyRestored(ServiceManager &service, const QString &copy, const Location &target,
                        const Options &o, const QHash<QString, qint64> &rows);

// Restores a finished copy into the new database `target`, validates it and reads every table.
// The copy's SHA-256 is taken from the bytes fed.
Restored restoreInto(ServiceManager &service, const QString &copy, const Location &target,
                     const Options &o, int tablesTotal);

// A manifest whose SHA-256 the file does not match means changed or missing bytes: refused
// before anything is restored.
std::optional<Manifest> checkedManifest(const QString &copy);

void compareWithManifest(const QString &copy, const Contents &restored,
                         const std::optional<Manifest> &m);

} // namespace backup

#pragma once

// Reading a database for the digests: attachments that see the stored bytes, read-only
// snapshots, and every table of a database read through several attachments at once.

#include "db/Connection.h"
#include "tools/copia/Backup.h"
#include "tools/copia/Contents.h"

#include <QHash>

#include <functional>

namespace backup {

// An attachment that reads bytes as stored (no character set conversion), as the digests
// need.
struct Attachment {
    db::Database database;
    Attachment(const QString &connection, const Login &login);
    Firebird::IAttachment *handle() { return database.handle(); }
};

// A read-only snapshot, rolled back when it goes.
class Snapshot {
public:
    Snapshot() = default;
    explicit Snapshot(Firebird::IAttachment *att) : m_tra(startSnapshot(att)) {}
    Snapshot(Snapshot &&) = default;
    Snapshot &operator=(Snapshot &&) = default;
    ~Snapshot() { end(); }
    void end();
    Firebird::ITransaction *get() const { return m_tra.get(); }
    explicit operator bool() const { return static_cast<bool>(m_tra); }

private:
    db::fb::Ref<Firebird::ITransaction> m_tra;
};

// The calling thread gives way to the process's others when the cores are all busy (on Linux
// a thread has a nice value of its own).
void lowerPriority();

// How many tables gbak writes the data of: the user tables and the global temporary ones
// (whose rows, none in another attachment, are not compared).
qsizetype tablesBackedUp(Firebird::IAttachment *att, Firebird::ITransaction *tra);

// Every user table of a database, read through several attachments at once: the engine reads
// a table on the core of the thread that asks, and a restored database is read while nothing
// else runs. The largest tables (by `rows`) go first, each to whichever attachment is free, so
// the last to finish is a small one.
Contents readTables(const QString &connection, const Login &login,
                    const QHash<QString, qint64> &rows,
                    const std::function<void(qsizetype done, qsizetype total)> &progress);

} // namespace backup

#pragma once

// The folder of copies: made and written for its owner alone, its lock and the locks of the
// runs' scratch folders, the names copies take, and what is removed from it.

#include "db/Connection.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <utility>

#include <sys/types.h>

namespace backup {

inline constexpr char kScratchPrefix[] = ".trelmavondis-verificacion-";
inline constexpr char kScratchLock[] = "bloqueo";

QString freeName(const QString &folder, const QDateTime &when);

// Files and folders made while it lives are for their owner alone.
class PrivateFiles {
public:
    PrivateFiles();
    ~PrivateFiles();
    PrivateFiles(const PrivateFiles &) = delete;
    PrivateFiles &operator=(const PrivateFiles &) = delete;

private:
    mode_t m_old;
};

// Writing into the folder of copies failed: the reason is the folder's.
class WriteFailure : public db::DatabaseError {
public:
    using db::DatabaseError::DatabaseError;
};

WriteFailure cannotWrite(const QString &folder, int error = errno);

void writeAll(int fd, const char *data, qsizetype size, const QString &folder);

// The folder of copies, made for its owner alone when it is not there.
void makeFolder(const QString &folder);

// An advisory lock (flock) on a file, held while the object lives; the kernel lets it go
// when the process dies, however it dies.
class FileLock {
public:
    // wait: until the lock is free; otherwise held() tells whether it was taken.
    FileLock(const QString &path, bool wait);
    FileLock(FileLock &&o) noexcept : m_fd(std::exchange(o.m_fd, -1)), m_held(o.m_held) {}
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    ~FileLock();
    bool held() const { return m_held; }

private:
    int m_fd;
    bool m_held = false;
};

// The folder's own lock: held while a run makes its scratch folder or removes others', and
// while a copy takes its name or old ones are removed. Short moments: it is waited for.
FileLock lockFolder(const QString &folder);

// Scratch folders of runs that died without removing them (killed, a power cut). A running
// copy holds its scratch folder's lock until it ends; a folder whose lock can be taken is a
// dead run's. The caller holds the folder's lock, so no run is between making its folder and
// locking it.
QStringList removeLeftovers(const QString &folder);

} // namespace backup

/*
 * Streams a backup file to a restore while hashing and counting every byte it hands over. The
 * backup's thread reports its end through finish, which sets the shared state under the mutex and
 * wakes a waiting read. The restore's thread calls read until it returns 0, then drain and
 * allRead, and only then sha256 and size.
 */
#include "tools/copia/CopyFeed.h"

#include "tools/copia/Interruption.h"

#include <vector>

namespace backup {

CopyFeed::CopyFeed(const QString &path, Copy copy)
    : m_path(path), m_state(copy == Copy::Written ? State::Whole : State::Writing) {
    if (copy == Copy::Written)
        open();
}

void CopyFeed::finish(bool whole) {
    {
        std::lock_guard lock(m_mutex);
        m_state = whole ? State::Whole : State::Failed;
    }
    m_changed.notify_all();
}

qsizetype CopyFeed::read(char *data, qsizetype size) {
    for (;;) {
        if (interruptedBy() != 0)
            return 0;
        // Read before the file: once the backup is seen over, a short read is the end.
        const State state = current();
        if (state == State::Failed)
            return 0;
        if (m_file.isOpen() || (state == State::Whole ? open() : tryOpen())) {
            const qint64 got = m_file.read(data, size);
            if (got < 0)
                throw cannotRead();
            // A zero read while the backup is still writing is not the end: the loop falls through
            // and waits.
            if (got > 0 || state == State::Whole) {
                add(data, got);
                return got;
            }
        }
        std::unique_lock lock(m_mutex);
        // Waits up to 2 ms, or less if finish changes the state. The wait also covers a file that
        // does not exist yet.
        m_changed.wait_for(lock, std::chrono::milliseconds(2),
                           [&] { return m_state != State::Writing; });
    }
}

void CopyFeed::drain() {
    if (current() != State::Whole)
        return;
    if (!m_file.isOpen())
        open();
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const qint64 got = m_file.read(buffer.data(), qint64(buffer.size()));
        if (got < 0)
            throw cannotRead();
        if (got == 0)
            return;
        add(buffer.data(), got);
    }
}

bool CopyFeed::allRead() {
    // True only when every byte now in the file went through add, so nothing was appended after
    // the last read.
    return m_file.isOpen() && m_file.size() == m_size;
}

void CopyFeed::add(const char *data, qint64 got) {
    m_sha.add(data, got);
    m_size += got;
}

CopyFeed::State CopyFeed::current() {
    std::lock_guard lock(m_mutex);
    return m_state;
}

bool CopyFeed::tryOpen() {
    m_file.setFileName(m_path);
    return m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool CopyFeed::open() {
    if (!tryOpen())
        throw cannotRead();
    return true;
}

db::DatabaseError CopyFeed::cannotRead() const {
    return db::DatabaseError(
        QStringLiteral("No se puede leer la copia %1: %2").arg(m_path, m_file.errorString()));
}

} // namespace backup

#pragma once

#include "db/Errors.h"
#include "tools/copia/Manifest.h"

#include <QFile>

#include <condition_variable>
#include <mutex>

namespace backup {

// The bytes of a copy as a restore reads them, counted and hashed on the way. A copy that a
// backup is still writing is followed: a read at its end waits until more is written or the
// backup is over, so the restore runs beside the backup instead of after it. gbak writes its
// file front to back and never goes back, so what has been written is final.
//
// A signal asking the run to stop ends the feed early: the restore then ends on its own.
class CopyFeed {
public:
    enum class Copy { Written, BeingWritten };
    CopyFeed(const QString &path, Copy copy);
    // The backup's side: it has ended, with its file whole or not.
    void finish(bool whole);
    // At most `size` bytes; 0 at the end of the copy, as soon as its backup has failed, and once
    // a signal has asked to stop.
    qsizetype read(char *data, qsizetype size);
    // Once the restore has stopped reading (at the backup's end record) and the backup is over:
    // takes what gbak wrote after the last read, to the end of the file. gbak ends its file
    // with the end record and padding to a whole block, written after the restore may
    // already have read the record: however the last read and that write interleaved, the
    // rest of the finished file is that padding, and the copy is the file as gbak left it.
    void drain();
    // Whether the reads took every byte of the file: for a finished copy, bytes after the end
    // record are not part of it (something was appended).
    bool allRead();
    // Once, when the reading is over.
    QByteArray sha256() { return m_sha.result(); }
    qint64 size() const { return m_size; }

private:
    enum class State { Writing, Whole, Failed };
    State current();
    bool tryOpen();
    bool open();
    db::DatabaseError cannotRead() const;
    void add(const char *data, qint64 got);

    QString m_path;
    QFile m_file;
    Sha256 m_sha;
    qint64 m_size = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state;
};

} // namespace backup

#pragma once

#include <QByteArray>
#include <QMetaType>

namespace db {

class Transaction;

// A BLOB as a row carries it: the database's 8-byte id (ISC_QUAD), valid in the transaction
// that read it. The contents stay in the database until someone asks for them.
struct BlobId {
    qint32 high = 0;
    quint32 low = 0;
    friend bool operator==(const BlobId &, const BlobId &) = default;
};

namespace blob {

// The bytes of a written segment; the server takes at most 65,535 in one.
inline constexpr int kSegmentBytes = 32 * 1024;

// The whole contents of BLOB `id`, read segment by segment in `transaction`.
QByteArray read(Transaction &transaction, const BlobId &id);
// A new BLOB in `transaction` holding `bytes`, written segment by segment; its id, to go into
// a row as a parameter of the statement that stores it.
BlobId write(Transaction &transaction, const QByteArray &bytes);

// How many BLOBs this process has opened to read: a list that carries BLOB columns reads none
// of them until a value is asked for.
quint64 opened();

} // namespace blob
} // namespace db

Q_DECLARE_METATYPE(db::BlobId)

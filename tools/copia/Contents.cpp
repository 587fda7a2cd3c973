/*
 * Computes a per-table fingerprint of a Firebird database (a row count and an order-independent
 * digest) and compares two such fingerprints. The caller starts a read-only snapshot with
 * startSnapshot, lists the user tables with userTables, and passes both to readContents, so every
 * table is read at the same moment. readContents encodes each row into one byte string, hashes it
 * with XXH3, and adds the hashes lane by lane into the table's digest. Contents can also be
 * written to and read from a JSON array, and differences turns a mismatch into Spanish lines.
 */
#include "tools/copia/Contents.h"

#include "db/Win1252.h"

#include <QJsonObject>

#include <xxhash.h>

#include <array>
#include <string>
#include <vector>

using namespace Firebird;
namespace fb = db::fb;

namespace backup {
namespace {

// A row's hash is XXH3's 128 bits, two 64-bit lanes. The digest guards against a copy that
// restores other rows than it was made from, not against someone forging one (the manifest
// beside it could be forged as well); a cryptographic hash of each row took a third of the
// time the engine takes to fetch it, XXH3 takes a hundredth.
constexpr int kLanes = 2;

// Appends a blob's whole contents, preceded by its length.
void appendBlob(ThrowStatusWrapper *st, IAttachment *att, ITransaction *tra, ISC_QUAD *id,
                std::string &row) {
    // The length is not known until every segment is read, so eight zero bytes are reserved here
    // and overwritten once the blob is exhausted.
    fb::Ref<IBlob> blob(att->openBlob(st, tra, id, 0, nullptr));
    const size_t sizeAt = row.size();
    const quint64 placeholder = 0;
    row.append(reinterpret_cast<const char *>(&placeholder), sizeof placeholder);
    char buffer[32768];
    // Reading stops only on RESULT_NO_DATA; a partial segment still carries bytes in `got`, which
    // are appended like a full one.
    for (;;) {
        unsigned got = 0;
        const int r = blob->getSegment(st, sizeof buffer, buffer, &got);
        if (r == IStatus::RESULT_NO_DATA)
            break;
        row.append(buffer, got);
    }
    blob->close(st);
    // A successful close releases the blob interface itself, so the Ref must not release it again.
    blob.release_ownership();
    // The prefix counts only the blob's bytes: the row's growth minus the eight reserved bytes. An
    // empty blob gets a prefix of 0, which still differs from a NULL column's marker.
    const quint64 size = quint64(row.size() - sizeAt - sizeof size);
    row.replace(sizeAt, sizeof size, reinterpret_cast<const char *>(&size), sizeof size);
}

// Where one column sits in the fetched message buffer. `type` has its nullable bit cleared so it
// can be compared with SQL_VARYING and SQL_BLOB.
struct ColumnLayout {
    unsigned type;
    unsigned offset;
    unsigned nullOffset;
    unsigned length;
};

// Quotes an identifier and doubles any embedded quote, so a table named a"b is written as "a""b".
// Names keep their exact case this way.
QString quoted(const QString &name) {
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

// Answers -1 for a table that is not listed, so that a table present with no rows (0) can be told
// apart from a missing one.
qint64 Contents::rows(const QString &table) const {
    for (const TableContents &t : tables)
        if (t.table == table)
            return t.rows;
    return -1;
}

qint64 Contents::totalRows() const {
    qint64 n = 0;
    for (const TableContents &t : tables)
        n += t.rows;
    return n;
}

// Reports from both sides. Tables of ours missing from `other` come first, then tables in both
// whose entries differ, then tables only in `other`. For a table in both, a difference in row
// count is reported as such; otherwise the rows are equal and only the digests disagree.
QStringList Contents::differences(const Contents &other, const QString &ours,
                                  const QString &theirs) const {
    QStringList lines;
    for (const TableContents &t : tables) {
        const qint64 n = other.rows(t.table);
        if (n < 0) {
            lines << QStringLiteral("%1: la tabla no está en %2").arg(t.table, theirs);
            continue;
        }
        for (const TableContents &o : other.tables) {
            if (o.table != t.table || o == t)
                continue;
            if (o.rows != t.rows)
                lines << QStringLiteral("%1: %2 filas en %3 y %4 en %5")
                             .arg(t.table)
                             .arg(t.rows)
                             .arg(ours)
                             .arg(o.rows)
                             .arg(theirs);
            else
                lines << QStringLiteral("%1: las mismas filas (%2) pero con datos distintos en "
                                        "%3 y en %4")
                             .arg(t.table)
                             .arg(t.rows)
                             .arg(ours, theirs);
        }
    }
    // The first loop only walks our tables, so a table found only in `other` is caught here.
    for (const TableContents &o : other.tables)
        if (rows(o.table) < 0)
            lines << QStringLiteral("%1: la tabla no está en %2").arg(o.table, ours);
    return lines;
}

QJsonArray Contents::toJson() const {
    QJsonArray array;
    for (const TableContents &t : tables)
        array.append(QJsonObject{{QStringLiteral("tabla"), t.table},
                                 {QStringLiteral("filas"), t.rows},
                                 {QStringLiteral("resumen"), QString::fromLatin1(t.digest.toHex())}});
    return array;
}

// A missing "filas" reads as -1, which makes such a table look absent to rows(). The count passes
// through a double, which is exact only up to 2^53.
Contents Contents::fromJson(const QJsonArray &array) {
    Contents c;
    for (const QJsonValue &v : array) {
        const QJsonObject o = v.toObject();
        c.tables.append({o.value(QStringLiteral("tabla")).toString(),
                         qint64(o.value(QStringLiteral("filas")).toDouble(-1)),
                         QByteArray::fromHex(o.value(QStringLiteral("resumen")).toString().toLatin1())});
    }
    return c;
}

// A concurrency (snapshot) transaction sees the whole database as of its start, so counts and
// digests of different tables agree with each other. It is read-only, and nowait makes a lock
// conflict fail at once instead of waiting.
fb::Ref<ITransaction> startSnapshot(IAttachment *attachment) {
    static constexpr unsigned char tpb[] = {isc_tpb_version3, isc_tpb_concurrency, isc_tpb_read,
                                            isc_tpb_nowait};
    return fb::Ref<ITransaction>(fb::call([&](ThrowStatusWrapper *st) {
        return attachment->startTransaction(st, sizeof tpb, tpb);
    }));
}

// Lists user tables by trimmed name in alphabetical order. It leaves out system relations, views
// (rdb$view_blr set) and relations whose type is not 0, as the query's filters read.
QStringList userTables(IAttachment *attachment, ITransaction *transaction) {
    QStringList names;
    fb::call([&](ThrowStatusWrapper *st) {
        const char *sql = "select trim(rdb$relation_name) from rdb$relations "
                          "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null "
                          "and coalesce(rdb$relation_type, 0) = 0 order by 1";
        fb::Ref<IStatement> stmt(attachment->prepare(st, transaction, 0, sql, 3,
                                                     IStatement::PREPARE_PREFETCH_METADATA));
        fb::Ref<IMessageMetadata> out(stmt->getOutputMetadata(st));
        const unsigned offset = out->getOffset(st, 0);
        // Clears the nullable flag, which is the type's lowest bit, so the comparison with
        // SQL_VARYING holds whether or not the column allows NULL.
        const unsigned type = out->getType(st, 0) & ~1u;
        std::vector<unsigned char> buffer(out->getMessageLength(st));
        fb::Ref<IResultSet> rs(
            stmt->openCursor(st, transaction, nullptr, nullptr, out.get(), 0));
        while (rs->fetchNext(st, buffer.data()) == IStatus::RESULT_OK) {
            const char *p = reinterpret_cast<const char *>(&buffer[offset]);
            // A VARCHAR arrives as a 2-byte length followed by its bytes; a CHAR arrives
            // blank-padded to its full length, hence the trim.
            if (type == SQL_VARYING)
                names << QString::fromUtf8(p + 2, *reinterpret_cast<const quint16 *>(p));
            else
                names << QString::fromUtf8(p, out->getLength(st, 0)).trimmed();
        }
        rs->close(st);
        rs.release_ownership();
    });
    return names;
}

Contents readContents(IAttachment *att, ITransaction *tra, const QStringList &tables,
                      const std::function<void(const QString &table)> &done) {
    Contents contents;
    fb::Ref<IStatus> status(fb::master()->getStatus());
    for (const QString &table : tables) {
        TableContents t{table, 0, {}};
        // The table's digest is the wrapping sum of every row's 128-bit hash, taken per 64-bit
        // lane. Addition does not depend on order, so the same rows fetched in any order give the
        // same 16 bytes.
        std::array<quint64, kLanes> sum{};
        fb::callWith(status.get(), [&](ThrowStatusWrapper *st) {
            // The stored columns only: a computed one is not in a copy (gbak does not write
            // it) and may not even compute (an overflow), which would fail every copy.
            QStringList stored;
            {
                // Single quotes in the table name are doubled, because the name is spliced into
                // the SQL literal.
                const QByteArray columns =
                    ("select trim(rf.rdb$field_name) from rdb$relation_fields rf join "
                     "rdb$fields f on f.rdb$field_name = rf.rdb$field_source where "
                     "rf.rdb$relation_name = '" +
                     QString(table).replace(u'\'', QStringLiteral("''")) +
                     "' and f.rdb$computed_blr is null order by rf.rdb$field_position")
                        .toUtf8();
                fb::Ref<IStatement> stmt(att->prepare(st, tra, 0, columns.constData(), 3,
                                                      IStatement::PREPARE_PREFETCH_METADATA));
                fb::Ref<IMessageMetadata> out(stmt->getOutputMetadata(st));
                const unsigned offset = out->getOffset(st, 0);
                const unsigned type = out->getType(st, 0) & ~1u;
                const unsigned length = out->getLength(st, 0);
                std::vector<unsigned char> buffer(out->getMessageLength(st));
                fb::Ref<IResultSet> rs(
                    stmt->openCursor(st, tra, nullptr, nullptr, out.get(), 0));
                while (rs->fetchNext(st, buffer.data()) == IStatus::RESULT_OK) {
                    const char *p = reinterpret_cast<const char *>(&buffer[offset]);
                    stored << (type == SQL_VARYING
                                   ? QString::fromUtf8(p + 2, *reinterpret_cast<const quint16 *>(p))
                                   : QString::fromUtf8(p, length).trimmed());
                }
                rs->close(st);
                rs.release_ownership();
            }
            QStringList list;
            for (const QString &c : stored)
                list << quoted(c);
            // Only the stored columns are selected, in field-position order, so a source and its
            // restore encode each row's columns in the same sequence.
            const QByteArray sql =
                ("select " + list.join(u',') + " from " + quoted(table)).toUtf8();
            fb::Ref<IStatement> stmt(att->prepare(st, tra, 0, sql.constData(), 3,
                                                  IStatement::PREPARE_PREFETCH_METADATA));
            fb::Ref<IMessageMetadata> out(stmt->getOutputMetadata(st));
            const unsigned count = out->getCount(st);
            std::vector<ColumnLayout> columns(count);
            for (unsigned i = 0; i < count; ++i)
                columns[i] = {out->getType(st, i) & ~1u, out->getOffset(st, i),
                              out->getNullOffset(st, i), out->getLength(st, i)};
            std::vector<unsigned char> buffer(out->getMessageLength(st));
            std::string row; // its capacity kept from row to row
            fb::Ref<IResultSet> rs(stmt->openCursor(st, tra, nullptr, nullptr, out.get(), 0));
            while (rs->fetchNext(st, buffer.data()) == IStatus::RESULT_OK) {
                row.clear();
                for (const ColumnLayout &c : columns) {
                    // Each column starts with a marker byte, 0 for NULL and 1 for a value. This
                    // keeps a NULL apart from an empty string or a zero.
                    const bool null = *reinterpret_cast<const short *>(&buffer[c.nullOffset]);
                    row.push_back(null ? '\0' : '\1');
                    if (null)
                        continue;
                    const char *p = reinterpret_cast<const char *>(&buffer[c.offset]);
                    // The 2-byte length is hashed along with the text. Otherwise "ab","c" and
                    // "a","bc" in two adjacent columns would make the same bytes.
                    if (c.type == SQL_VARYING)
                        row.append(p, 2 + *reinterpret_cast<const quint16 *>(p));
                    else if (c.type == SQL_BLOB)
                        appendBlob(st, att, tra, reinterpret_cast<ISC_QUAD *>(&buffer[c.offset]),
                                   row);
                    else
                        row.append(p, c.length);
                }
                const XXH128_hash_t h = XXH3_128bits(row.data(), row.size());
                sum[0] += h.low64;
                sum[1] += h.high64;
                ++t.rows;
            }
            rs->close(st);
            rs.release_ownership();
        });
        // The 16 bytes are the two lanes in host byte order, and they are stored in the manifest
        // as hex.
        t.digest = QByteArray(reinterpret_cast<const char *>(sum.data()), sizeof sum);
        contents.tables.append(t);
        // Called after each table, for instance to report progress.
        if (done)
            done(table);
    }
    return contents;
}

} // namespace backup

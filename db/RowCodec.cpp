/*
 * Turns fetched rows and program-given values into the compact byte rows described in the header,
 * and reads values back out of them. plan() is built once per open and picks a copy for each
 * column; fromMessage() then sizes a row and copies each column with that copy, taking bytes from
 * a RowStore when the row's size is known in advance. fromValues() builds the same layout from
 * QVariants through encodedSize() and writeValue(). value() and parameter() decode one slot, and
 * setExactTimestamp() overwrites one in place. RowStore and takeLarge() hand out the memory,
 * rounding large blocks to whole huge pages.
 */
#include "db/RowCodec.h"

#include "db/FbApi.h"
#include "db/Field.h"
#include "db/Win1252.h"

#include <QDateTime>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace db::rowcodec {
namespace {

// An offset-table entry holding this marks a null value; every reader of a slot tests for it
// before following the offset.
constexpr quint32 kNull = 0xFFFFFFFFu;

// Goes through memcpy because values in a row or in the output message lie at any byte, with no
// alignment for T.
template <class T> T readAs(const void *p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Firebird counts days from 17 November 1858 (Julian day 2400001) and time in
// ten-thousandths of a second.
constexpr qint32 kFirebirdEpoch = 2400001;

constexpr char kBlobId = 0;
constexpr char kBlobBytes = 1;

// Size in the row of one value already converted to its field's type.
qsizetype encodedSize(FieldType type, const QVariant &v, QByteArray *text) {
    // Example: String "abc" needs 2 + 3 = 5 bytes, a BLOB of 10 bytes 1 + 4 + 10 = 15, a BLOB id
    // 9. The encoded text goes into `text` so that writeValue() writes it without encoding it a
    // second time.
    switch (type) {
    case FieldType::Blob:
        if (v.metaType() == QMetaType::fromType<BlobId>())
            return 1 + 8;
        *text = v.toByteArray();
        return 1 + 4 + text->size();
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::DateTime:
        return 8;
    case FieldType::String:
    case FieldType::FixedChar:
        *text = win1252::encode(v.toString());
        return 2 + text->size();
    }
    return 0;
}

// `text` must be what encodedSize() filled for the same value; the pointer answered lies just past
// the bytes written.
char *writeValue(char *out, FieldType type, const QVariant &v, const QByteArray &text) {
    switch (type) {
    case FieldType::Blob: {
        if (v.metaType() == QMetaType::fromType<BlobId>()) {
            const BlobId id = v.value<BlobId>();
            *out = kBlobId;
            std::memcpy(out + 1, &id.high, 4);
            std::memcpy(out + 5, &id.low, 4);
            return out + 9;
        }
        const auto n = quint32(text.size());
        *out = kBlobBytes;
        std::memcpy(out + 1, &n, 4);
        std::memcpy(out + 5, text.constData(), n);
        return out + 5 + n;
    }
    case FieldType::Integer: {
        const qint64 i = v.toLongLong();
        std::memcpy(out, &i, 8);
        return out + 8;
    }
    case FieldType::Float: {
        const double d = v.toDouble();
        std::memcpy(out, &d, 8);
        return out + 8;
    }
    case FieldType::DateTime: {
        // The wall-clock day and time of day, whatever the value's time zone says.
        const QDateTime dt = v.toDateTime();
        // The day is kept as a Julian day, the same number fromMessage() makes from a Firebird
        // day. Example: 12:00:00.5 is 43200500 ms, stored as 432005000 ten-thousandths.
        const qint32 day = qint32(dt.date().toJulianDay());
        const qint32 tenths = dt.time().msecsSinceStartOfDay() * 10;
        std::memcpy(out, &day, 4);
        std::memcpy(out + 4, &tenths, 4);
        return out + 8;
    }
    case FieldType::String:
    case FieldType::FixedChar: {
        const auto n = static_cast<quint16>(text.size());
        std::memcpy(out, &n, 2);
        std::memcpy(out + 2, text.constData(), size_t(n));
        return out + 2 + n;
    }
    }
    return out;
}

// Text in UTF8 or UNICODE_FSS is left to the Convert path, since its bytes are not WIN1252 and
// cannot be copied as they are.
bool singleByte(const Column &c) {
    return c.charSet != fb::kCharSetUtf8 && c.charSet != fb::kCharSetUnicodeFss;
}

} // namespace

// Entry i is for fields[i], read from columns[columnOf[i]]. Any pairing not matched below, such as
// an integer with a nonzero scale, keeps the default Convert.
std::vector<ColumnPlan> plan(const QVector<Column> &columns, const QVector<int> &columnOf,
                             const std::vector<Field *> &fields) {
    std::vector<ColumnPlan> out;
    out.reserve(size_t(columnOf.size()));
    for (int i = 0; i < columnOf.size(); ++i) {
        ColumnPlan p;
        p.field = fields[size_t(i)];
        p.column = columns[columnOf[i]];
        const Column &c = p.column;
        const FieldType type = p.field->type();
        const bool text = type == FieldType::String || type == FieldType::FixedChar;
        using C = ColumnPlan::Copy;
        if (text && singleByte(c) && c.sqlType == SQL_VARYING)
            p.copy = C::Varying;
        else if (text && singleByte(c) && c.sqlType == SQL_TEXT)
            p.copy = C::Fixed;
        else if (type == FieldType::Integer && c.scale == 0 && c.sqlType == SQL_SHORT)
            p.copy = C::Short;
        else if (type == FieldType::Integer && c.scale == 0 && c.sqlType == SQL_LONG)
            p.copy = C::Long;
        else if (type == FieldType::Integer && c.scale == 0 && c.sqlType == SQL_INT64)
            p.copy = C::Int64;
        else if (type == FieldType::Float && c.sqlType == SQL_DOUBLE)
            p.copy = C::Double;
        else if (type == FieldType::DateTime && c.sqlType == SQL_TIMESTAMP)
            p.copy = C::Timestamp;
        else if (type == FieldType::Blob && c.sqlType == SQL_BLOB)
            p.copy = C::Blob;
        out.push_back(std::move(p));
    }
    return out;
}

RowStore::~RowStore() {
    clear();
}

namespace {

// 64 KiB for the first block, 2 MiB for a huge page, and 8 MiB as the largest block that doubling
// reaches.
constexpr size_t kFirstBlock = size_t(64) << 10;
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kLargestBlock = size_t(8) << 20;

} // namespace

// At 2 MiB or more the size is rounded up to whole huge pages, since aligned_alloc wants a
// multiple of its alignment: 3 MiB becomes 4 MiB. Smaller requests ask malloc for at least one
// byte. A failure throws std::bad_alloc.
void *takeLarge(size_t bytes) {
    void *data = nullptr;
    if (bytes >= kHugePage) {
        bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        data = std::aligned_alloc(kHugePage, bytes);
#ifdef MADV_HUGEPAGE
        if (data)
            madvise(data, bytes, MADV_HUGEPAGE); // advice only: nothing to do if refused
#endif
    } else {
        data = std::malloc(std::max<size_t>(bytes, 1));
    }
    if (!data)
        throw std::bad_alloc();
    return data;
}

// std::free releases memory from both malloc and aligned_alloc, so one call serves both branches
// of takeLarge().
void freeLarge(void *p) {
    std::free(p);
}

// When the current block lacks room, a new one is started and what remained of the old one is left
// unused. Blocks grow 64 KiB, 128 KiB, 256 KiB and so on up to 8 MiB; a row larger than that gets
// a block of its own size.
char *RowStore::take(qsizetype size) {
    if (m_end - m_next < size) {
        // Each block twice the last, up to a limit: a short list keeps one small block.
        size_t blockSize = m_blocks.empty() ? kFirstBlock
                                            : std::min(m_blocks.back().size * 2, kLargestBlock);
        blockSize = std::max(blockSize, size_t(size));
        // The same rounding as takeLarge(), so that the size recorded for the block is the size
        // actually allocated.
        if (blockSize >= kHugePage)
            blockSize = (blockSize + kHugePage - 1) / kHugePage * kHugePage;
        char *data = static_cast<char *>(takeLarge(blockSize));
        m_blocks.push_back({data, blockSize});
        m_next = data;
        m_end = data + blockSize;
    }
    // A plain bump with no alignment: rows are only read through readAs(), which needs none.
    char *out = m_next;
    m_next += size;
    return out;
}

void RowStore::clear() {
    for (const Block &b : m_blocks)
        std::free(b.data);
    m_blocks.clear();
    m_next = m_end = nullptr;
}

// A column whose null indicator is nonzero is null. Example: a VARCHAR holding "ab" and an INTEGER
// take 2 * 4 for the table, 2 + 2 for the text and 8 for the integer, 20 bytes in all.
QByteArray fromMessage(const std::vector<ColumnPlan> &plan, const unsigned char *message,
                       RowStore *store) {
    using C = ColumnPlan::Copy;
    const int n = int(plan.size());
    // First pass: the row's size, so that it is allocated once.
    qsizetype size = qsizetype(n) * 4;
    bool converts = false;
    for (const ColumnPlan &p : plan) {
        if (readAs<short>(message + p.column.nullOffset))
            continue;
        const unsigned char *v = message + p.column.offset;
        switch (p.copy) {
        case C::Varying:
            size += 2 + readAs<quint16>(v);
            break;
        // A CHAR keeps its declared length, trailing padding included.
        case C::Fixed:
            size += 2 + p.column.length;
            break;
        case C::Convert:
            converts = true; // sized when it is written
            break;
        case C::Blob:
            size += 1 + 8;
            break;
        default:
            size += 8;
            break;
        }
    }
    // A row whose size is known before it is written goes to the store; one with values to
    // convert may grow while it is written and gets bytes of its own.
    QByteArray row;
    char *base = nullptr;
    // A row with a Convert column gets bytes of its own, since its size is found only while it is
    // written.
    if (store && !converts) {
        base = store->take(size);
        row = QByteArray::fromRawData(base, size);
    } else {
        row = QByteArray(size, Qt::Uninitialized);
        base = row.data();
    }
    char *out = base + qsizetype(n) * 4;
    for (int i = 0; i < n; ++i) {
        const ColumnPlan &p = plan[size_t(i)];
        if (readAs<short>(message + p.column.nullOffset)) {
            std::memcpy(base + i * 4, &kNull, 4);
            continue;
        }
        // Offsets count from the row's start, so they stay right when the row grows and moves
        // during a conversion.
        const quint32 offset = quint32(out - base);
        std::memcpy(base + i * 4, &offset, 4);
        const unsigned char *v = message + p.column.offset;
        switch (p.copy) {
        case C::Varying: {
            const size_t len = 2 + readAs<quint16>(v);
            std::memcpy(out, v, len);
            out += len;
            break;
        }
        case C::Fixed: {
            const auto len = static_cast<quint16>(p.column.length);
            std::memcpy(out, &len, 2);
            std::memcpy(out + 2, v, len);
            out += 2 + len;
            break;
        }
        case C::Short:
        case C::Long:
        case C::Int64: {
            // Each integer width is sign-extended to 64 bits, so value() reads every integer the
            // same way.
            const qint64 x = p.copy == C::Short  ? readAs<qint16>(v)
                             : p.copy == C::Long ? readAs<qint32>(v)
                                                 : readAs<qint64>(v);
            std::memcpy(out, &x, 8);
            out += 8;
            break;
        }
        case C::Double:
            std::memcpy(out, v, 8);
            out += 8;
            break;
        case C::Timestamp: {
            const auto ts = readAs<ISC_TIMESTAMP>(v);
            // Firebird day 0 becomes Julian day 2400001; the time of day is kept in its
            // ten-thousandths.
            const qint32 day = qint32(ts.timestamp_date) + kFirebirdEpoch;
            const auto tenths = qint32(ts.timestamp_time);
            std::memcpy(out, &day, 4);
            std::memcpy(out + 4, &tenths, 4);
            out += 8;
            break;
        }
        case C::Blob: {
            *out = kBlobId;
            // The eight bytes are kept as they are: value() reads the high half at +1 and the low
            // half at +5.
            std::memcpy(out + 1, v, 8); // ISC_QUAD: high, then low
            out += 9;
            break;
        }
        case C::Convert: {
            // Rare (numeric columns read as text and the like): done through values.
            const FieldType type = p.field->type();
            const QVariant converted = p.field->convert(decodeColumn(p.column, message));
            // A conversion that gives null marks the slot null and writes nothing, and the first
            // pass counted no bytes for it.
            if (converted.isNull()) {
                std::memcpy(base + i * 4, &kNull, 4);
                break;
            }
            QByteArray text;
            const qsizetype need = encodedSize(type, converted, &text);
            const qsizetype at = out - base;
            // The first pass gave Convert columns no room, so the row grows by exactly what the
            // value needs; base and out are taken again because the resize can move the bytes.
            if (at + need > row.size()) {
                row.resize(at + need);
                base = row.data();
                out = base + at;
            }
            out = writeValue(out, type, converted, text);
            break;
        }
        }
    }
    // Leaves the array ending where the last value does.
    row.truncate(out - row.constData());
    return row;
}

// Values must already have their fields' types, as encodedSize() and writeValue() assume.
// values.value(i) is null past the vector's end, so a shorter vector leaves the missing fields
// null.
QByteArray fromValues(const std::vector<Field *> &fields, const QVector<QVariant> &values) {
    const int n = int(fields.size());
    QVector<QByteArray> texts(n);
    qsizetype size = qsizetype(n) * 4;
    for (int i = 0; i < n; ++i)
        if (!values.value(i).isNull())
            size += encodedSize(fields[size_t(i)]->type(), values[i], &texts[i]);
    QByteArray row(size, Qt::Uninitialized);
    char *const base = row.data();
    char *out = base + qsizetype(n) * 4;
    for (int i = 0; i < n; ++i) {
        if (values.value(i).isNull()) {
            std::memcpy(base + i * 4, &kNull, 4);
            continue;
        }
        const quint32 offset = quint32(out - base);
        std::memcpy(base + i * 4, &offset, 4);
        out = writeValue(out, fields[size_t(i)]->type(), values[i], texts[i]);
    }
    return row;
}

namespace {

// Where the value of data field `slot` lies in a row; null for a null value.
const char *valueAt(const QByteArray &row, int slot) {
    const quint32 off = readAs<quint32>(row.constData() + slot * 4);
    return off == kNull ? nullptr : row.constData() + off;
}

} // namespace

QVariant value(const QByteArray &row, int slot, FieldType type) {
    const char *p = valueAt(row, slot);
    if (!p)
        return QVariant();
    switch (type) {
    case FieldType::Integer: {
        const qint64 i = readAs<qint64>(p);
        // An int when it fits, otherwise a qlonglong.
        return i >= INT_MIN && i <= INT_MAX ? QVariant(int(i)) : QVariant(qlonglong(i));
    }
    case FieldType::Float:
        return readAs<double>(p);
    case FieldType::DateTime:
        return storedDateTime(QDate::fromJulianDay(readAs<qint32>(p)),
                              QTime::fromMSecsSinceStartOfDay(readAs<qint32>(p + 4) / 10));
    case FieldType::String:
    case FieldType::FixedChar:
        return win1252::decode(p + 2, readAs<quint16>(p));
    case FieldType::Blob:
        if (*p == kBlobId)
            return QVariant::fromValue(BlobId{readAs<qint32>(p + 1), readAs<quint32>(p + 5)});
        // Tag 1: a 32-bit length at +1, then the bytes from +5.
        return QByteArray(p + 5, qsizetype(readAs<quint32>(p + 1)));
    }
    return QVariant();
}

// Text as its stored bytes and a timestamp back as a Firebird day with its exact ten-thousandths,
// so a write sends back exactly what was read, with no rounding through QString or QDateTime.
QVariant parameter(const QByteArray &row, int slot, FieldType type) {
    const char *p = valueAt(row, slot);
    if (!p)
        return QVariant();
    switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
        return QVariant::fromValue(Win1252Text{QByteArray(p + 2, readAs<quint16>(p))});
    case FieldType::DateTime:
        return QVariant::fromValue(ExactTimestamp{readAs<qint32>(p) - kFirebirdEpoch,
                                                  readAs<quint32>(p + 4)});
    default:
        return value(row, slot, type);
    }
}

// Writes over the 8 bytes already in the row, so the slot must have been written non-null; a null
// slot is left as it is.
void setExactTimestamp(QByteArray &row, int slot, const ExactTimestamp &ts) {
    const quint32 off = readAs<quint32>(row.constData() + slot * 4);
    if (off == kNull)
        return;
    const qint32 day = ts.date + kFirebirdEpoch;
    char *p = row.data() + off;
    std::memcpy(p, &day, 4);
    std::memcpy(p + 4, &ts.time, 4);
}

} // namespace db::rowcodec

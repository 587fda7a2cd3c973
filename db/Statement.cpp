/*
 * Runs SQL against a Firebird attachment: `:NAME` markers in the text become positional `?`, the
 * server prepares the statement, and each output column is described as a `Column` with a program
 * `FieldType`. Values set through `setParam` live in `m_values`, one per input position.
 * `inputMetadata` turns them into an input message for `execute` or `openCursor`. Each execution
 * or fetch writes one row into `m_outBuffer`, and `value`, `isNull` and `exactTimestamp` decode
 * from that buffer. Parameters are set after `prepare` (or `preparedIn`), because preparing
 * rebuilds `m_values` as all null.
 */
#include "db/Statement.h"

#include "db/Win1252.h"

#include <QDateTime>

#include <cmath>
#include <cstring>

using namespace Firebird;

namespace db {
namespace {

// Characters that may continue a named marker; `$` is included so a name such as `RDB$X` is taken
// whole.
bool isIdentChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The most bytes one character can take in the column's character set, used to turn a declared
// byte length into a character count: a UTF8 column of byte length 40 gets size 10, and any other
// set counts one byte per character.
unsigned bytesPerChar(unsigned charSet) {
    switch (charSet) {
    case fb::kCharSetUtf8:
        return 4;
    case fb::kCharSetUnicodeFss:
        return 3;
    default:
        return 1;
    }
}

// UTF8 and UNICODE_FSS columns are decoded as UTF-8; any other character set is taken as WIN1252
// bytes.
QString decodeText(const char *p, unsigned n, unsigned charSet) {
    if (charSet == fb::kCharSetUtf8 || charSet == fb::kCharSetUnicodeFss)
        return QString::fromUtf8(p, n);
    return win1252::decode(p, n);
}

// Copies through memcpy, so an offset inside a message buffer need not be aligned for T.
template <class T> T readAs(const unsigned char *p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class T> void writeAs(unsigned char *p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// A negative scale counts decimal digits, so raw 12345 with scale -2 gives the double 123.45.
// Otherwise the integer comes back as stored, as an int when it fits and as a qlonglong when it
// does not.
QVariant scaled(qint64 v, int scale) {
    if (scale >= 0)
        return v >= INT_MIN && v <= INT_MAX ? QVariant(int(v)) : QVariant(qlonglong(v));
    return QVariant(double(v) / std::pow(10.0, -scale));
}

QDate decodeDate(ISC_DATE d) {
    unsigned y, m, day;
    fb::util()->decodeDate(d, &y, &m, &day);
    return QDate(int(y), int(m), int(day));
}

// The engine keeps time fractions in ten-thousandths of a second, and dividing by 10 drops the
// last digit: 12345 becomes 1234 ms. This loss is why `exactTimestamp` reads the raw values.
QTime decodeTime(ISC_TIME t) {
    unsigned h, m, s, f;
    fb::util()->decodeTime(t, &h, &m, &s, &f);
    return QTime(int(h), int(m), int(s), int(f / 10));
}

ISC_DATE encodeDate(QDate d) {
    return fb::util()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
}
// Milliseconds times 10 goes back to ten-thousandths, so 1234 ms is written as 12340.
ISC_TIME encodeTime(QTime t) {
    return fb::util()->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()),
                                  unsigned(t.msec()) * 10);
}

} // namespace

// Copies the text, replacing each `:NAME` with `?` and recording NAME upper-cased in marker order;
// a name used twice is recorded twice. For example `where ID = :id and N = ':x'` becomes `where ID
// = ? and N = ':x'` with names [ID], because quoted text and comments are copied verbatim.
ParsedSql parseParameters(const QString &sql) {
    ParsedSql out;
    out.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        // A doubled quote inside a literal just closes it and opens another at once, so `'a''b'`
        // is still copied unchanged; an unterminated quote copies the rest of the text.
        if (c == u'\'' || c == u'"') {
            const qsizetype end = sql.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end + 1;
            out.sql += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? n : end;
            out.sql += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            out.sql += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
        } else if (c == u':' && i + 1 < n && isIdentChar(sql.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < n && isIdentChar(sql.at(j)))
                ++j;
            out.names << sql.mid(i + 1, j - i - 1).toUpper();
            out.sql += u'?';
            i = j - 1;
        } else {
            out.sql += c;
        }
    }
    return out;
}

// Each statement registers itself with its database's `m_statements` list; the destructor removes
// it unless the statement is orphaned.
Statement::Statement(Transaction &transaction) : m_transaction(transaction) {
    m_transaction.database().m_statements.append(this);
}

Statement::~Statement() {
    if (m_orphaned)
        return; // its handles went with the connection
    // Closing can throw while the statement is being destroyed; the error is swallowed so that the
    // statement is still unregistered.
    try {
        closeCursor();
    } catch (const DatabaseError &) {
        // The server let the cursor go already; our reference is released all the same.
    }
    m_transaction.database().m_statements.removeOne(this);
}

// Drops every engine handle without going through the server, but keeps `m_sqlText`, so the next
// `execute` or `openCursor` prepares the same text again through `ensurePrepared`.
void Statement::releaseHandles() {
    m_cursor.reset();
    m_input.reset();
    m_inputSignature.clear();
    m_output.reset();
    m_declaredInput.reset();
    m_statement.reset();
}

// Any open cursor is closed before its statement handle is replaced. `prepareText` also resets
// `m_values`, so parameters set before this call are lost.
void Statement::prepare(const QString &sql, bool parseNames) {
    closeCursor();
    m_statement.reset();
    m_input.reset();
    m_inputSignature.clear();
    m_sqlText = sql;
    m_parseNames = parseNames;
    guard([&] { prepareText(); });
}

// Prepares again after the handles were released. Parameter values already set survive only when
// the new preparation has the same number of inputs.
void Statement::ensurePrepared() {
    if (m_statement)
        return;
    if (m_sqlText.isEmpty())
        throw DatabaseError(QStringLiteral("La sentencia no está preparada"));
    const QVector<QVariant> values = m_values;
    prepare(m_sqlText, m_parseNames);
    if (values.size() == m_values.size())
        m_values = values;
}

void Statement::prepareText() {
    // A statement may end in a terminator, as in a script; the server takes it without.
    QString text = m_sqlText;
    // Trailing whitespace and semicolons go, so "select 1;\n" is sent as "select 1".
    while (!text.isEmpty() && (text.back().isSpace() || text.back() == u';'))
        text.chop(1);
    // With parseNames off the text goes as written and starts with no names; column-wise updates
    // are built with plain `?` markers this way.
    m_parsed = m_parseNames ? parseParameters(text) : ParsedSql{text, {}};
    const QByteArray bytes = win1252::encode(m_parsed.sql);
    IAttachment *att = m_transaction.database().handle();
    ITransaction *tra = m_transaction.handle();
    const unsigned dialect = unsigned(m_transaction.database().sqlDialect);
    m_statement.reset(fb::call([&](ThrowStatusWrapper *st) {
        return att->prepare(st, tra, 0, bytes.constData(), dialect,
                            IStatement::PREPARE_PREFETCH_METADATA);
    }));
    m_declaredInput.reset(
        fb::call([&](ThrowStatusWrapper *st) { return m_statement->getInputMetadata(st); }));
    m_output.reset(
        fb::call([&](ThrowStatusWrapper *st) { return m_statement->getOutputMetadata(st); }));
    const unsigned inCount =
        fb::call([&](ThrowStatusWrapper *st) { return m_declaredInput->getCount(st); });
    // Names are padded with empty entries so each declared input has a slot in `m_parsed.names` at
    // the same position as in `m_values`.
    if (inCount != unsigned(m_parsed.names.size())) {
        // Positional markers written as "?" have no name.
        while (m_parsed.names.size() < qsizetype(inCount))
            m_parsed.names << QString();
    }
    m_values = QVector<QVariant>(qsizetype(inCount));

    m_columns.clear();
    fb::call([&](ThrowStatusWrapper *st) {
        const unsigned count = m_output->getCount(st);
        // One buffer sized to the whole output message; every column is read at its own offset
        // within it.
        m_outBuffer = QByteArray(qsizetype(m_output->getMessageLength(st)), '\0');
        for (unsigned i = 0; i < count; ++i) {
            Column c;
            const char *alias = m_output->getAlias(st, i);
            // An alias takes precedence over the field name, and `columnIndex` matches against
            // this name.
            c.name = QString::fromUtf8(alias && *alias ? alias : m_output->getField(st, i));
            c.sqlType = m_output->getType(st, i);
            c.scale = m_output->getScale(st, i);
            c.charSet = m_output->getCharSet(st, i);
            c.length = m_output->getLength(st, i);
            c.offset = m_output->getOffset(st, i);
            c.nullOffset = m_output->getNullOffset(st, i);
            c.required = !m_output->isNullable(st, i);
            switch (c.sqlType) {
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64:
            case SQL_BOOLEAN:
                // Integer storage with a negative scale is a fixed-point decimal and is reported
                // as Float, matching the double that `scaled` returns for it.
                c.type = c.scale < 0 ? FieldType::Float : FieldType::Integer;
                break;
            case SQL_FLOAT:
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                c.type = FieldType::Float;
                break;
            case SQL_VARYING:
                c.type = FieldType::String;
                c.size = int(c.length / bytesPerChar(c.charSet));
                break;
            case SQL_TEXT:
                c.type = FieldType::FixedChar;
                c.size = int(c.length / bytesPerChar(c.charSet));
                break;
            case SQL_TIMESTAMP:
            case SQL_TYPE_DATE:
            case SQL_TYPE_TIME:
                c.type = FieldType::DateTime;
                break;
            case SQL_BLOB:
                c.type = FieldType::Blob;
                break;
            default:
                // Any other SQL type makes the prepare fail for the whole statement.
                throw DatabaseError(QStringLiteral("La columna '%1' es de un tipo no admitido (%2)")
                                        .arg(c.name)
                                        .arg(c.sqlType));
            }
            m_columns << c;
        }
    });
}

// Case-insensitive linear search in which the first matching column wins; -1 when no column has
// the name.
int Statement::columnIndex(const QString &name) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void Statement::setParam(int index, const QVariant &value) {
    if (index < 0 || index >= m_values.size())
        throw DatabaseError(QStringLiteral("Parámetro %1 fuera de rango").arg(index));
    m_values[index] = value;
}

// Sets every position carrying the name, so a marker used twice gets the same value; answers false
// when no position matches.
bool Statement::setParam(const QString &name, const QVariant &value) {
    bool found = false;
    for (int i = 0; i < m_parsed.names.size(); ++i)
        if (m_parsed.names[i].compare(name, Qt::CaseInsensitive) == 0) {
            m_values[i] = value;
            found = true;
        }
    return found;
}

void Statement::clearParams() {
    for (QVariant &v : m_values)
        v = QVariant();
}

// Each execution describes its parameters by the values given (text of its own length,
// 64-bit integers, doubles, timestamps); the server converts them to the declared types.
// A new description is built only when the shape of the values changes.
IMessageMetadata *Statement::inputMetadata() {
    // The signature holds two entries per parameter, a type and a length, with 0,0 for a null.
    // Values (5, "abc", null) give [SQL_INT64,8, SQL_VARYING,3, 0,0]; changing "abc" to "abcd"
    // changes a length and so rebuilds the description.
    const int count = int(m_values.size());
    // With no parameters the declared metadata is used and the input buffer is left empty.
    if (count == 0) {
        m_inBuffer.clear();
        return m_declaredInput.get();
    }
    QVector<unsigned> signature(count * 2);
    QVector<QByteArray> texts(count);
    QVector<BlobId> blobs(count);
    for (int i = 0; i < count; ++i) {
        const QVariant &v = m_values[i];
        unsigned type = 0, length = 0;
        if (v.isNull()) {
            type = 0;
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Bool:
            case QMetaType::Short:
            case QMetaType::UShort:
                type = SQL_INT64;
                length = 8;
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                type = SQL_DOUBLE;
                length = 8;
                break;
            case QMetaType::QDateTime:
                type = SQL_TIMESTAMP;
                length = 8;
                break;
            case QMetaType::QDate:
                type = SQL_TYPE_DATE;
                length = 4;
                break;
            case QMetaType::QTime:
                type = SQL_TYPE_TIME;
                length = 4;
                break;
            case QMetaType::QByteArray:
                // Written in this transaction now; the row stores its id.
                blobs[i] = blob::write(m_transaction, v.toByteArray());
                type = SQL_BLOB;
                length = 8;
                break;
            default:
                if (v.metaType() == QMetaType::fromType<BlobId>()) {
                    blobs[i] = v.value<BlobId>();
                    type = SQL_BLOB;
                    length = 8;
                    break;
                }
                if (v.metaType() == QMetaType::fromType<ExactTimestamp>()) {
                    type = SQL_TIMESTAMP;
                    length = 8;
                    break;
                }
                // Win1252Text bytes are sent untouched; any other value goes through toString and
                // is encoded to WIN1252.
                texts[i] = v.metaType() == QMetaType::fromType<Win1252Text>()
                               ? v.value<Win1252Text>().bytes
                               : win1252::encode(v.toString());
                type = SQL_VARYING;
                // The length is at least 1, so an empty string still declares a one-byte VARYING.
                length = unsigned(qMax<qsizetype>(texts[i].size(), 1));
            }
        }
        signature[2 * i] = type;
        signature[2 * i + 1] = length;
    }
    if (!m_input || signature != m_inputSignature) {
        m_input.reset(fb::call([&](ThrowStatusWrapper *st) {
            fb::Ref<IMetadataBuilder> builder(m_declaredInput->getBuilder(st));
            for (int i = 0; i < count; ++i) {
                const unsigned type = signature[2 * i];
                if (type == 0) {
                    // A null keeps the declared type, flagged nullable.
                    builder->setType(st, unsigned(i),
                                     m_declaredInput->getType(st, unsigned(i)) | 1);
                    continue;
                }
                builder->setType(st, unsigned(i), type | 1);
                builder->setSubType(st, unsigned(i), 0);
                builder->setScale(st, unsigned(i), 0);
                builder->setLength(st, unsigned(i), signature[2 * i + 1]);
                // Text is declared as WIN1252, so the server converts it to the column's own
                // character set.
                if (type == SQL_VARYING)
                    builder->setCharSet(st, unsigned(i), fb::kCharSetWin1252);
            }
            return builder->getMetadata(st);
        }));
        m_inputSignature = signature;
    }
    fb::call([&](ThrowStatusWrapper *st) {
        // The message is rebuilt on every call. Each null indicator is -1 for a null value and 0
        // otherwise, and a null skips writing its data.
        m_inBuffer = QByteArray(qsizetype(m_input->getMessageLength(st)), '\0');
        auto *buf = reinterpret_cast<unsigned char *>(m_inBuffer.data());
        for (int i = 0; i < count; ++i) {
            const unsigned idx = unsigned(i);
            unsigned char *p = buf + m_input->getOffset(st, idx);
            writeAs<short>(buf + m_input->getNullOffset(st, idx), m_values[i].isNull() ? -1 : 0);
            if (m_values[i].isNull())
                continue;
            switch (signature[2 * i]) {
            case SQL_INT64:
                writeAs<qint64>(p, m_values[i].toLongLong());
                break;
            case SQL_DOUBLE:
                writeAs<double>(p, m_values[i].toDouble());
                break;
            case SQL_TIMESTAMP: {
                if (m_values[i].metaType() == QMetaType::fromType<ExactTimestamp>()) {
                    const auto exact = m_values[i].value<ExactTimestamp>();
                    // An ExactTimestamp is written with its raw date and time, keeping the
                    // ten-thousandths that a QDateTime would lose.
                    writeAs(p, ISC_TIMESTAMP{exact.date, exact.time});
                    break;
                }
                const QDateTime dt = m_values[i].toDateTime();
                ISC_TIMESTAMP ts{encodeDate(dt.date()), encodeTime(dt.time())};
                writeAs(p, ts);
                break;
            }
            case SQL_TYPE_DATE:
                writeAs(p, encodeDate(m_values[i].toDate()));
                break;
            case SQL_TYPE_TIME:
                writeAs(p, encodeTime(m_values[i].toTime()));
                break;
            case SQL_BLOB:
                writeAs(p, ISC_QUAD{blobs[i].high, blobs[i].low});
                break;
            case SQL_VARYING:
                // A VARYING value is a two-byte length followed by the bytes themselves.
                writeAs<unsigned short>(p, static_cast<unsigned short>(texts[i].size()));
                std::memcpy(p + 2, texts[i].constData(), size_t(texts[i].size()));
                break;
            }
        }
    });
    return m_input.get();
}

// Closes any open cursor and prepares again if the handles were released. The output buffer is
// zeroed before each run, and a statement without output columns gets no output buffer.
void Statement::execute() {
    closeCursor();
    ITransaction *tra = m_transaction.handle();
    ensurePrepared();
    IMessageMetadata *in = inputMetadata();
    std::memset(m_outBuffer.data(), 0, size_t(m_outBuffer.size()));
    guard([&] {
        fb::call([&](ThrowStatusWrapper *st) {
            m_statement->execute(st, tra, in, m_inBuffer.data(), m_output.get(),
                                 m_columns.isEmpty() ? nullptr : m_outBuffer.data());
        });
    });
}

// Without a prepared statement this reports 0.
quint64 Statement::affectedRecords() {
    if (!m_statement)
        return 0;
    return guard([&] {
        return fb::call(
            [&](ThrowStatusWrapper *st) { return m_statement->getAffectedRecords(st); });
    });
}

void Statement::openCursor() {
    closeCursor();
    ITransaction *tra = m_transaction.handle();
    ensurePrepared();
    IMessageMetadata *in = inputMetadata();
    m_cursor.reset(guard([&] {
        return fb::call([&](ThrowStatusWrapper *st) {
            return m_statement->openCursor(st, tra, in, m_inBuffer.data(), m_output.get(), 0);
        });
    }));
}

// Each fetched row overwrites `m_outBuffer`. The result is false with no open cursor, and
// otherwise true only when `fetchNext` reports RESULT_OK.
bool Statement::fetch() {
    if (!m_cursor)
        return false;
    return guard([&] {
               return fb::callWith(m_status.get(), [&](ThrowStatusWrapper *st) {
                   return m_cursor->fetchNext(st, m_outBuffer.data());
               });
           }) == IStatus::RESULT_OK;
}

// Ownership is taken out of `m_cursor` before closing, so the handle is released once whether
// close succeeds or fails. A failed close calls `release`, is reported to the database unless the
// statement is orphaned, and is rethrown.
void Statement::closeCursor() {
    if (!m_cursor)
        return;
    IResultSet *rs = m_cursor.release_ownership();
    try {
        fb::call([&](ThrowStatusWrapper *st) { rs->close(st); });
    } catch (const DatabaseError &e) {
        rs->release();
        if (!m_orphaned)
            m_transaction.database().failed(e);
        throw;
    }
}

// A nonzero null indicator means null.
bool Statement::isNull(int column) const {
    const Column &c = m_columns.at(column);
    return readAs<short>(reinterpret_cast<const unsigned char *>(m_outBuffer.constData()) +
                         c.nullOffset) != 0;
}

// Reads the blob's content through the transaction; a null column gives an empty array, the same
// as an empty blob.
QByteArray Statement::blob(int column) const {
    const QVariant v = value(column);
    return v.isNull() ? QByteArray() : blob::read(m_transaction, v.value<BlobId>());
}

// Only a non-null SQL_TIMESTAMP column answers, with its raw date and time, so a fraction of 12345
// stays 12345 instead of becoming 1234 ms.
std::optional<ExactTimestamp> Statement::exactTimestamp(int column) const {
    const Column &c = m_columns.at(column);
    const auto *message = reinterpret_cast<const unsigned char *>(m_outBuffer.constData());
    if (c.sqlType != SQL_TIMESTAMP || readAs<short>(message + c.nullOffset))
        return std::nullopt;
    const auto ts = readAs<ISC_TIMESTAMP>(message + c.offset);
    return ExactTimestamp{ts.timestamp_date, ts.timestamp_time};
}

// Stamped as UTC so that no local-time shift is applied to what the database stores.
QDateTime storedDateTime(const QDate &date, const QTime &time) {
    return QDateTime(date, time, Qt::UTC);
}

QVariant Statement::value(int column) const {
    return decodeColumn(m_columns.at(column),
                        reinterpret_cast<const unsigned char *>(m_outBuffer.constData()));
}

// SQL_TEXT is read at its full declared byte length, keeping any padding. A DATE becomes a
// QDateTime at midnight, a TIME stays a QTime, and a blob comes back only as its id.
QVariant decodeColumn(const Column &c, const unsigned char *message) {
    if (readAs<short>(message + c.nullOffset))
        return QVariant();
    const unsigned char *p = message + c.offset;
    switch (c.sqlType) {
    case SQL_VARYING: {
        const auto n = readAs<unsigned short>(p);
        return decodeText(reinterpret_cast<const char *>(p + 2), n, c.charSet);
    }
    case SQL_TEXT:
        return decodeText(reinterpret_cast<const char *>(p), c.length, c.charSet);
    case SQL_SHORT:
        return scaled(readAs<qint16>(p), c.scale);
    case SQL_LONG:
        return scaled(readAs<qint32>(p), c.scale);
    case SQL_INT64:
        return scaled(readAs<qint64>(p), c.scale);
    case SQL_BOOLEAN:
        return QVariant(int(*p != 0));
    case SQL_FLOAT:
        return double(readAs<float>(p));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return readAs<double>(p);
    case SQL_TIMESTAMP: {
        const auto ts = readAs<ISC_TIMESTAMP>(p);
        return storedDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time));
    }
    case SQL_TYPE_DATE:
        return storedDateTime(decodeDate(readAs<ISC_DATE>(p)), QTime(0, 0));
    case SQL_TYPE_TIME:
        return decodeTime(readAs<ISC_TIME>(p));
    case SQL_BLOB: {
        const auto q = readAs<ISC_QUAD>(p);
        return QVariant::fromValue(BlobId{q.gds_quad_high, q.gds_quad_low});
    }
    }
    return QVariant();
}

// Uses a one-off statement. GEN_ID advances the generator by `increment` and returns the new
// value, so an increment of 0 reads the current value.
qint64 generatorValue(Transaction &transaction, const QString &generator, int increment) {
    Statement st(transaction);
    st.prepare(QString::asprintf("SELECT GEN_ID(%s, %d) FROM RDB$DATABASE",
                                 generator.toLatin1().constData(), increment));
    st.execute();
    return st.value(0).toLongLong();
}

// The lines are joined with newlines, and the statement is created on first use. It is prepared
// again only when that text differs from what it already holds, so repeated calls reuse the
// prepared handle and its cached input description.
Statement &preparedIn(std::unique_ptr<Statement> &stmt, Transaction &transaction,
                      const QStringList &sql) {
    const QString text = sql.join(u'\n');
    if (!stmt)
        stmt = std::make_unique<Statement>(transaction);
    if (!stmt->prepared() || stmt->sql() != text)
        stmt->prepare(text);
    return *stmt;
}

} // namespace db

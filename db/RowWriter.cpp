#include "db/RowWriter.h"

#include "db/Field.h"
#include "db/RowCodec.h"

namespace db {
namespace {

// Saves that meet another desk's save of other columns of the same row go again.
constexpr int kAttempts = 3;
constexpr Refusal::Kind kDeleted = Refusal::Kind::DeletedByOtherDesk;

const QString kDeletedTail = QStringLiteral(" antes que usted; al refrescar, la lista muestra "
                                            "los registros como están ahora.");
const QString kNotSavedTail =
    QStringLiteral(": sus cambios no se han guardado. Copie lo que necesite y cancele la "
                   "edición; al refrescar, la lista muestra los registros como están ahora.");

// Another desk's save or deletion of the same row, met while waiting for its lock.
bool collided(const DatabaseError &e) {
    return e.kind() == Refusal::Kind::ChangedByOtherDesk ||
           e.kind() == Refusal::Kind::DeletedByOtherDesk;
}

} // namespace

bool sameValue(const QVariant &a, const QVariant &b, FieldType type) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    switch (type) {
    case FieldType::Integer:
        return a.toLongLong() == b.toLongLong();
    case FieldType::Float:
        return a.toDouble() == b.toDouble();
    case FieldType::DateTime:
        return a.toDateTime() == b.toDateTime();
    case FieldType::Blob:
        return a == b; // the same id, or the same bytes given
    default:
        return a.toString() == b.toString();
    }
}

RowWriter::RowWriter(Transaction &transaction, const QString &setName,
                     const std::vector<Field *> &fields)
    : m_transaction(transaction), m_setName(setName), m_fields(fields) {}

RowWriter::~RowWriter() = default;

void RowWriter::setTable(const QString &table, const QStringList &columns,
                         const QStringList &modifySql) {
    m_table = table;
    m_columns = columns;
    m_modifySql = modifySql;
}

int RowWriter::keySlot() const {
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i]->name().compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString RowWriter::deletedMessage(const QVariant &key, const QString &then) const {
    return QStringLiteral("Otro puesto ha borrado este registro (%1%2)%3")
        .arg(m_setName, key.isNull() ? QString() : QStringLiteral(", ID ") + key.toString(), then);
}

QString RowWriter::deletedMessage(const QByteArray &row, const QString &then) const {
    const int key = keySlot();
    return deletedMessage(key >= 0 && !row.isEmpty() ? rowcodec::value(row, key, FieldType::Integer)
                                                     : QVariant(),
                          then);
}

bool RowWriter::columnWise(const Texts &sql) const {
    return !m_table.isEmpty() && sql.modify == m_modifySql && keySlot() >= 0;
}

// The slots of the data fields that are columns of the table.
QVector<int> RowWriter::tableColumnSlots() const {
    QVector<int> columns;
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_columns.contains(m_fields[i]->name(), Qt::CaseInsensitive))
            columns << int(i);
    return columns;
}

Statement &RowWriter::prepared(std::unique_ptr<Statement> &stmt, const QStringList &sql) {
    return preparedIn(stmt, m_transaction, sql);
}

// A parameter names a field of the record being written; OLD_ names the row as read (none
// while inserting). Text goes as the row's WIN1252 bytes, not encoded again.
void RowWriter::fillParams(Statement &stmt, const QByteArray *read, const QByteArray *edited) {
    const QStringList &names = stmt.paramNames();
    const auto slotOf = [this](const QString &name) {
        for (size_t i = 0; i < m_fields.size(); ++i)
            if (m_fields[i]->name().compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    for (int i = 0; i < names.size(); ++i) {
        const bool old = names[i].startsWith(QLatin1String("OLD_"));
        const QString name = old ? names[i].mid(4) : names[i];
        const QByteArray *row = old ? read : edited;
        const int slot = slotOf(name);
        if (slot < 0)
            stmt.setParam(i, otherValue ? otherValue(name, old) : QVariant());
        else if (!row)
            stmt.setParam(i, QVariant());
        else
            stmt.setParam(i, rowcodec::parameter(*row, slot, m_fields[size_t(slot)]->type()));
    }
}

// A row from the columns a statement returned; fields it did not return keep their value in
// `rest`.
QByteArray RowWriter::rowFrom(const Statement &s, const QByteArray &rest) const {
    QVector<QVariant> values(int(m_fields.size()));
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const Field &f = *m_fields[i];
        const int col = s.columnIndex(f.name());
        values[int(i)] =
            col < 0 ? rowcodec::value(rest, int(i), f.type()) : f.convert(s.value(col));
    }
    QByteArray row = rowcodec::fromValues(m_fields, values);
    // Timestamps as the database keeps them, to the tenth of a millisecond, as a fetch keeps
    // them: the row is sent back by them.
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const int col = s.columnIndex(m_fields[i]->name());
        if (col >= 0 && m_fields[i]->type() == FieldType::DateTime)
            if (const std::optional<ExactTimestamp> ts = s.exactTimestamp(col))
                rowcodec::setExactTimestamp(row, int(i), *ts);
    }
    return row;
}

std::optional<QByteArray> RowWriter::read(const Texts &sql, const QByteArray &row) {
    Statement &s = prepared(m_refresh, sql.refresh);
    fillParams(s, &row, &row);
    s.openCursor();
    std::optional<QByteArray> now;
    if (s.fetch())
        now = rowFrom(s, row);
    s.closeCursor();
    return now;
}

QByteArray RowWriter::insert(const Texts &sql, const QByteArray &row) {
    Statement &s = prepared(m_insert, sql.insert);
    fillParams(s, nullptr, &row);
    s.execute();
    return row;
}

RowWriter::Saved RowWriter::update(const Texts &sql, const QByteArray &read,
                                   const QByteArray &edited) {
    if (!columnWise(sql)) {
        Statement &s = prepared(m_modify, sql.modify);
        fillParams(s, &read, &edited);
        s.execute();
        if (s.affectedRecords() == 0)
            throw DatabaseError(deletedMessage(read, kNotSavedTail), kDeleted);
        return Saved{edited, {}, std::nullopt};
    }
    const QVector<int> tableCols = tableColumnSlots();
    const int key = keySlot();
    QByteArray base = read;
    QByteArray posted = edited;
    bool seenAgain = false;
    for (int attempt = 0;; ++attempt) {
        QVector<int> changed;
        for (int i : tableCols) {
            const FieldType t = m_fields[size_t(i)]->type();
            if (!sameValue(rowcodec::value(base, i, t), rowcodec::value(posted, i, t), t))
                changed << i;
        }
        std::optional<DatabaseError> collision;
        if (!changed.isEmpty()) {
            Statement &s = updateStatement(changed, tableCols);
            int p = 0;
            for (int i : changed)
                s.setParam(p++, rowcodec::parameter(posted, i, m_fields[size_t(i)]->type()));
            s.setParam(p++, rowcodec::parameter(base, key, FieldType::Integer));
            for (int i : changed)
                s.setParam(p++, rowcodec::parameter(base, i, m_fields[size_t(i)]->type()));
            try {
                s.execute();
                if (written(s, base))
                    return Saved{rowFrom(s, posted), {}, std::nullopt, seenAgain};
            } catch (const DatabaseError &e) {
                if (!collided(e) || attempt >= kAttempts)
                    throw;
                collision = e;
            }
        }
        // Nothing written: look at the row as it is now.
        const std::optional<QByteArray> now = this->read(sql, base);
        if (!now)
            return Saved{seenAgain ? base : QByteArray(), posted,
                         DatabaseError(deletedMessage(base, kNotSavedTail), kDeleted), seenAgain};
        if (changed.isEmpty()) {
            // Nothing of this desk's to write: the record shows the row as saved.
            return Saved{*now, {}, std::nullopt, seenAgain};
        }
        QStringList conflicts;
        for (int i : changed) {
            const Field &f = *m_fields[size_t(i)];
            const QVariant other = rowcodec::value(*now, i, f.type());
            if (!sameValue(other, rowcodec::value(base, i, f.type()), f.type()) &&
                !sameValue(other, rowcodec::value(posted, i, f.type()), f.type()))
                conflicts << (other.isNull() ? QStringLiteral("%1 ahora está vacío").arg(f.name())
                                             : QStringLiteral("%1 ahora es «%2»")
                                                   .arg(f.name(), f.textOf(other, true)));
        }
        // From here on the edit starts from the row as it is now: the columns this desk did
        // not change show the other desk's values, the ones it changed keep its own.
        QVector<QVariant> values(int(m_fields.size()));
        for (size_t i = 0; i < m_fields.size(); ++i) {
            const int slot = int(i);
            const bool mine = !tableCols.contains(slot) || changed.contains(slot);
            values[slot] = rowcodec::value(mine ? posted : *now, slot, m_fields[i]->type());
        }
        posted = rowcodec::fromValues(m_fields, values);
        const QVariant id = rowcodec::value(base, key, FieldType::Integer);
        base = *now;
        seenAgain = true;
        if (!conflicts.isEmpty())
            return Saved{
                base, posted,
                DatabaseError(
                    QStringLiteral("Otro puesto ha cambiado este registro (%1, ID %2) mientras "
                                   "usted lo editaba: %3. No se ha guardado nada: guarde otra "
                                   "vez para dejar sus valores o cancele para quedarse con los "
                                   "del otro puesto.")
                        .arg(m_setName, id.toString(), conflicts.join(QStringLiteral("; "))),
                    Refusal::Kind::ChangedByOtherDesk),
                seenAgain};
        if (attempt >= kAttempts)
            return Saved{base, posted,
                         collision
                             ? *collision
                             : DatabaseError(
                                   QStringLiteral("No se ha podido guardar este registro (%1, ID "
                                                  "%2): otro puesto lo está modificando. Inténtelo "
                                                  "de nuevo dentro de unos segundos o cancele los "
                                                  "cambios.")
                                       .arg(m_setName, id.toString()),
                                   Refusal::Kind::LockTimeout),
                         seenAgain};
    }
}

// Whether a column-wise update touched its row. The row comes back by the returning clause,
// its key among the columns: with the key sent, it was written; with none (no row matched),
// it was not. Asking for the count of rows touched would cost another round trip.
bool RowWriter::written(Statement &s, const QByteArray &read) const {
    const int key = keySlot();
    const int column = s.columnIndex(m_fields[size_t(key)]->name());
    if (column < 0)
        return s.affectedRecords() == 1;
    return sameValue(s.value(column), rowcodec::value(read, key, FieldType::Integer),
                     FieldType::Integer);
}

void RowWriter::remove(const Texts &sql, const QByteArray &read) {
    Statement &s = prepared(m_delete, sql.remove);
    for (int attempt = 0;; ++attempt) {
        try {
            fillParams(s, &read, &read);
            s.execute();
            break;
        } catch (const DatabaseError &e) {
            if (!collided(e) || sql.refresh.isEmpty())
                throw;
            if (!this->read(sql, read))
                throw DatabaseError(deletedMessage(read, kDeletedTail), kDeleted);
            if (attempt >= kAttempts)
                throw;
        }
    }
    if (s.affectedRecords() == 0)
        throw DatabaseError(deletedMessage(read, kDeletedTail), kDeleted);
}

// update T set <changed> = ? where ID = ? and <changed> is not distinct from ?
// returning <the table's columns>. Each old value goes back exactly as it was read (text as
// its bytes, a timestamp to its tenth of a millisecond), so that an unchanged column always
// matches.
Statement &RowWriter::updateStatement(const QVector<int> &changed, const QVector<int> &tableCols) {
    QStringList sets, checks, returned;
    for (int i : changed) {
        const QString c = m_fields[size_t(i)]->name();
        sets << c + QStringLiteral(" = ?");
        checks << c + QStringLiteral(" is not distinct from ?");
    }
    for (int i : tableCols)
        returned << m_fields[size_t(i)]->name();
    const QString sql =
        QStringLiteral("update %1 set %2 where %3 = ? and %4 returning %5")
            .arg(m_table, sets.join(QStringLiteral(", ")), m_fields[size_t(keySlot())]->name(),
                 checks.join(QStringLiteral(" and ")), returned.join(QStringLiteral(", ")));
    auto it = m_updates.find(sql);
    if (it == m_updates.end()) {
        if (m_updates.size() >= 32)
            m_updates.clear();
        auto st = std::make_unique<Statement>(m_transaction);
        st->prepare(sql, false);
        it = m_updates.emplace(sql, std::move(st)).first;
    }
    return *it->second;
}

} // namespace db

// Reading a record set's rows: running its select with its parameters, binding its fields to
// the select's columns, fetching rows on demand and letting them go.

#include "db/RecordSet.h"

#include "db/RowCodec.h"

#include <algorithm>
#include <limits>

namespace db {

// Prepares the select with its parameters and binds the fields to its columns, with no row
// read yet: the cursor opens when the first row is fetched (see fetchRow), so that a set
// opened on its last rows or on one key (openLast, openOn) opens none unless it needs it.
// With `selectWhenNeeded`, a set whose fields are all declared and whose select is not
// prepared yet leaves it so until the cursor opens: the rows read from the end come with a
// statement of their own, and the select's prepare would be a round trip for nothing.
void RecordSet::beginRead(bool selectWhenNeeded) {
    const QString text = selectSql.join(u'\n');
    const auto preparedWith = [&text](const std::unique_ptr<Statement> &s) {
        return s && s->prepared() && s->sql() == text;
    };
    m_selectPending = selectWhenNeeded && m_declaredCount > 0 && !m_referenceList &&
                      !masterSource() && !preparedWith(m_select) && !preparedWith(m_previousSelect);
    if (m_selectPending) {
        m_openKey.clear();
        bindFields(false);
    } else {
        Statement &select = preparedSelect();
        fillSelectParams(select);
        m_openKey = m_referenceList || masterSource() ? selectKey(select) : QString();
        bindFields();
    }
    m_openedOn = m_transaction.database().attachmentNumber();
    m_rows.clear();
    m_store.clear();
    m_next = 0;
    m_tailStart = -1;
    m_tailRead = false;
    m_base = 0;
    m_fetchedAll = false;
    m_cursorPending = true;
    setState(State::Browse);
    m_cur = -1;
    m_bof = m_eof = true;
}

// Runs the select and reads its first row.
void RecordSet::readFromStart() {
    beginRead();
    try {
        if (fetchRow())
            m_cur = 0;
    } catch (...) {
        letRowsGo();
        throw;
    }
    m_bof = true;
    m_eof = m_rows.empty();
}

// The set's select prepared. The one it ran before is kept too, so that a set that goes back
// and forth between two selects (DSinstalacion narrowed to one installation for the bulletin
// and back to the whole list) prepares each once.
Statement &RecordSet::preparedSelect() {
    const QString text = selectSql.join(u'\n');
    if (m_select && m_select->prepared() && m_select->sql() != text) {
        if (m_previousSelect && m_previousSelect->prepared() && m_previousSelect->sql() == text)
            std::swap(m_select, m_previousSelect);
        else
            m_previousSelect = std::move(m_select);
    }
    return prepared(m_select, selectSql);
}

// The select as it runs with the parameters it has been given: its text and their values.
QString RecordSet::selectKey(const Statement &select) const {
    QString key = select.sql();
    for (const QString &name : select.paramNames()) {
        const QVariant v = selectParam(name);
        key += QChar(0x1f);
        if (!v.isNull())
            key += QString::number(v.typeId()) + u':' + v.toString();
    }
    return key;
}

// A reference list opened again with a select and parameters it has read whole before: the
// rows read then are its rows now. Reference lists do not change while the program runs, so
// they are the rows the select would read again, and no round trip is made for them.
bool RecordSet::restoreKept() {
    Statement &select = prepared(m_select, selectSql);
    fillSelectParams(select);
    const QString key = selectKey(select);
    const auto kept =
        std::find_if(m_kept.begin(), m_kept.end(), [&](const KeptRows &k) { return k.key == key; });
    if (kept == m_kept.end())
        return false;
    bindFields();
    m_openKey = key;
    m_openedOn = m_transaction.database().attachmentNumber();
    m_store.clear();
    m_rows.assign(kept->rows.begin(), kept->rows.end());
    browseWholeRows();
    return true;
}

// Open on rows held whole before the set opens (kept, or read with others), on the first.
void RecordSet::browseWholeRows() {
    m_next = int(m_rows.size());
    m_tailStart = -1;
    m_tailRead = false;
    m_base = 0;
    m_fetchedAll = true;
    m_cursorPending = false;
    setState(State::Browse);
    m_cur = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
}

// Keeps the rows of a reference list read whole, for the next open with the same select and
// parameters; the most recent few dozen are kept. Their bytes are copied out of the store,
// which the next open reuses.
void RecordSet::keepRows() {
    constexpr size_t kKept = 64;
    if (!m_referenceList || m_openKey.isEmpty() || !m_fetchedAll || m_base > 0 || editing())
        return;
    const auto same = std::find_if(m_kept.begin(), m_kept.end(),
                                   [&](const KeptRows &k) { return k.key == m_openKey; });
    if (same != m_kept.end()) {
        std::rotate(same, same + 1, m_kept.end()); // the most recent last
        return;
    }
    KeptRows kept{m_openKey, {}};
    kept.rows.reserve(m_rows.size());
    for (const Row &r : m_rows)
        kept.rows.push_back(Row{QByteArray(r.data.constData(), r.data.size()), r.calc});
    if (m_kept.size() >= kKept)
        m_kept.erase(m_kept.begin());
    m_kept.push_back(std::move(kept));
}

void RecordSet::setReferenceList(bool reference) {
    m_referenceList = reference;
    m_kept.clear();
}

// Parameters of the select: from the master's fields of the same names, or the set's own.
void RecordSet::fillSelectParams(Statement &stmt) {
    const QStringList &names = stmt.paramNames();
    for (int i = 0; i < names.size(); ++i)
        stmt.setParam(i, selectParam(names[i]));
}

QVariant RecordSet::selectParam(const QString &name) const {
    const RecordSet *master = masterSource() ? masterSource()->dataSet() : nullptr;
    if (master && master->active() && master->findField(name))
        return master->field(name).value();
    return m_params.value(name);
}

void RecordSet::bindFields(bool toSelect) {
    // Default fields live for one open only.
    m_fields.resize(size_t(m_declaredCount));
    static const QVector<Column> kNone;
    const QVector<Column> &cols = toSelect ? m_select->columns() : kNone;
    if (m_fields.empty()) {
        for (const Column &c : cols)
            m_fields.push_back(std::make_unique<Field>(*this, c.name, c.type, c.size, c.required,
                                                       FieldKind::Data));
    }
    m_dataFields.clear();
    m_columnOf.clear();
    m_calcCount = 0;
    for (const auto &f : m_fields) {
        switch (f->kind()) {
        case FieldKind::Data: {
            const int col = toSelect ? m_select->columnIndex(f->name()) : -1;
            if (toSelect && col < 0)
                throw DatabaseError(
                    QStringLiteral("%1: No se encuentra el campo '%2'").arg(m_name, f->name()));
            f->m_slot = int(m_dataFields.size());
            m_dataFields.push_back(f.get());
            m_columnOf << col;
            break;
        }
        case FieldKind::Calculated:
            f->m_slot = m_calcCount++;
            break;
        case FieldKind::Lookup:
            field(f->keyField);
            if (!f->lookupDataSet)
                throw DatabaseError(
                    QStringLiteral("%1: el campo '%2' no tiene lista").arg(m_name, f->name()));
            if (!f->lookupDataSet->active() && !f->lookupDataSet->m_ownerOpens)
                f->lookupDataSet->open();
            f->lookupDataSet->field(f->lookupKeyField);
            f->lookupDataSet->field(f->lookupResultField);
            break;
        }
    }
    if (toSelect)
        m_plan = rowcodec::plan(cols, m_columnOf, m_dataFields);
    else
        m_plan.clear();
}

void RecordSet::letRowsGo() {
    if (active())
        keepRows();
    setState(State::Inactive);
    m_rows.clear();
    m_store.clear();
    m_next = 0;
    m_tailStart = -1;
    m_tailRead = false;
    m_cursorPending = false;
    m_selectPending = false;
    m_cur = -1;
    m_base = 0;
    m_eof = m_bof = true;
    if (m_select) {
        try {
            m_select->closeCursor();
        } catch (const DatabaseError &) {
            // The cursor died with its transaction; the set is closed all the same.
        }
    }
}

bool RecordSet::fetchRow() {
    if (m_cursorPending && !m_fetchedAll) {
        if (m_selectPending) {
            preparedSelect();
            bindFields();
            m_selectPending = false;
        }
        fillSelectParams(*m_select);
        m_select->openCursor();
        m_cursorPending = false;
    }
    if (m_fetchedAll || !m_select || !m_select->cursorOpen()) {
        m_fetchedAll = true;
        dropGap();
        return false;
    }
    if (!m_select->fetch()) {
        m_fetchedAll = true;
        m_select->closeCursor();
        dropGap();
        return false;
    }
    Row row;
    // The rows a unidirectional set lets go must give their memory back: they own their bytes.
    row.data =
        rowcodec::fromMessage(m_plan, m_select->message(), m_unidirectional ? nullptr : &m_store);
    if (m_calcCount)
        row.calc = QVector<QVariant>(m_calcCount);
    calcFields(row);
    place(std::move(row));
    return true;
}

// A row from the cursor goes after the rows it brought before. Past them there may be the
// places of rows not read yet and the rows read from the end (see readTail). Before those,
// the row takes the next place, or, with no place left (another desk added rows since they
// were counted), comes in before them. Once the cursor reaches the keys read from the end,
// the places left go (another desk deleted rows since), and the rows of that range are the
// ones already here, as read then or as this desk changed or deleted them since; a row past
// them is new (another desk added it) unless this desk added it itself.
void RecordSet::place(Row row) {
    const qint64 got = m_tailRead ? keyOf(row) : 0;
    if (m_tailRead && got >= m_tailFirst) {
        dropGap();
        m_next = int(m_rows.size());
        for (int i = int(m_rows.size()) - 1; i >= 0 && !m_rows[size_t(i)].data.isNull(); --i) {
            const qint64 have = keyOf(m_rows[size_t(i)]);
            if (have == got)
                return;
            if (have < m_tailFirst)
                break;
        }
        if (got > m_tailLast) {
            m_rows.push_back(std::move(row));
            m_next = int(m_rows.size());
        }
        return;
    }
    if (m_next < int(m_rows.size())) {
        if (m_rows[size_t(m_next)].data.isNull()) {
            m_rows[size_t(m_next)] = std::move(row);
        } else {
            if (m_cur >= m_next)
                ++m_cur;
            insertRow(m_next, std::move(row));
        }
        ++m_next;
        return;
    }
    m_rows.push_back(std::move(row));
    m_next = int(m_rows.size());
}

// The places between the cursor and the rows read from the end go.
void RecordSet::dropGap() {
    if (m_tailStart < 0 || m_next >= m_tailStart) {
        m_tailStart = -1;
        return;
    }
    const int n = m_tailStart - m_next;
    m_rows.erase(m_rows.begin() + m_next, m_rows.begin() + m_tailStart);
    if (m_cur >= m_tailStart)
        m_cur -= n;
    m_tailStart = -1;
}

// Reads the rows of the gap left by readTail up to place `index` (every one by default), so
// that the rows are there, in order.
void RecordSet::fillGap(int index) {
    while (m_tailStart >= 0 && (index < 0 || m_next <= index) && fetchRow()) {
        if (m_next >= m_tailStart)
            m_tailStart = -1;
    }
}

void RecordSet::insertRow(int pos, Row row) {
    m_rows.insert(m_rows.begin() + pos, std::move(row));
    if (pos <= m_next)
        ++m_next;
    if (m_tailStart >= 0 && pos <= m_tailStart)
        ++m_tailStart;
}

void RecordSet::eraseRow(int pos) {
    m_rows.erase(m_rows.begin() + pos);
    if (pos < m_next)
        --m_next;
    if (m_tailStart >= 0 && pos < m_tailStart)
        --m_tailStart;
}

qint64 RecordSet::keyOf(const Row &row) const {
    return rowcodec::value(row.data, field(m_keyOrder).m_slot, FieldType::Integer).toLongLong();
}

void RecordSet::setKeyOrder(const QString &keyField, int tailRows, const QString &keysHead) {
    if (active())
        throw DatabaseError(
            QStringLiteral("No es posible cambiar el orden de '%1' abierto").arg(m_name));
    m_keyOrder = keyField;
    m_keysHead = keysHead;
    m_tailRows = std::max(1, tailRows);
}

// The last rows of a set ordered by its key, without reading those before them, in one
// statement: how many rows the select has, and its rows from key `from` to the last (the last
// `tailRows` rows without a key, and never fewer). The places of the rows before them that the
// cursor has not brought are left empty; the cursor fills them, in order, when any of them
// is needed. The server answers with the count alone, and false is answered, when the rows
// from `from` on look more than those the cursor would bring to reach it: the cursor reads
// on. When the cursor has brought every row before them, the rows read are the rest of the
// set and the set is read whole.
bool RecordSet::readTail(std::optional<qint64> from) {
    if (m_keyOrder.isEmpty() || m_fetchedAll || m_unidirectional || m_base > 0 || editing())
        return false;
    if (m_tailRead && m_tailStart < 0)
        return false; // the cursor has reached the rows read from the end: it reads on
    const int brought = m_tailStart >= 0 ? m_next : int(m_rows.size());
    // The select without the order its last line gives: counting and bounding need none, and
    // the server then counts and finds the last keys without walking the key's index in order.
    QStringList unordered = selectSql;
    while (!unordered.isEmpty() &&
           (unordered.back().trimmed().isEmpty() ||
            unordered.back().trimmed().startsWith(QLatin1String("order by"), Qt::CaseInsensitive)))
        unordered.removeLast();
    QStringList keyLines = unordered;
    if (!m_keysHead.isEmpty() && !keyLines.isEmpty())
        keyLines.front() = m_keysHead;
    const QString keys = keyLines.join(u'\n');
    const QString key = field(m_keyOrder).name();
    // The key the rows read start at, worked out once: the last `tailRows` keys and `from`,
    // or, when the rows from `from` on look too many (see above), one past the last key, so
    // that none is read. How many they are is told by the spread of the keys, from the first
    // and last keys (found through their indexes) and the last the cursor brought, rather than
    // counted: counting would walk the key's index over most of the set. A guess astray costs
    // time, not rows: either way the set reads the rows it must. Without `from` (the last
    // rows) there is nothing to guess: the spread is not asked for, since under a filter the
    // index does not give the first and last keys, and each would cost a pass over the rows.
    const QString lastKeys =
        QStringLiteral("(select min(K.%2) from (select first %3 L.%2 from (%1) L order by L.%2 "
                       "desc) K)")
            .arg(keys, key, QString::number(m_tailRows)); // one arg(): the text may hold a '%'
    QString bound = QStringLiteral("%1 >= coalesce(%2, 9223372036854775807)").arg(key, lastKeys);
    if (from)
        bound = QStringLiteral(
                    "%2 >= coalesce((select case when M.HI - cast(:TRELMA_DESDE as double "
                    "precision) + 1 <= cast(:TRELMA_DESDE as double precision) - "
                    "coalesce(cast(:TRELMA_TRAS as bigint) + 1, M.LO) then "
                    "minvalue(cast(:TRELMA_DESDE as bigint), %3) else M.HI + 1 end from (select "
                    "(select max(C.%2) from (%1) C) as HI, (select min(C.%2) from (%1) C) as LO "
                    "from RDB$DATABASE) M), 9223372036854775807)")
                    .arg(keys, key, lastKeys);
    // The bound goes into the select's own where clause, so that the server finds the rows
    // through the key's index: a condition from outside a select that joins or has
    // subqueries among its columns does not reach its tables, and every row would be read.
    QStringList bounded = unordered;
    const auto where = std::find_if(bounded.begin(), bounded.end(), [](const QString &l) {
        return l.trimmed().startsWith(QLatin1String("where "), Qt::CaseInsensitive);
    });
    if (where == bounded.end()) {
        bounded << QStringLiteral("where ") + bound;
    } else {
        const qsizetype at = where->indexOf(QLatin1String("where"), 0, Qt::CaseInsensitive) + 5;
        where->insert(at, QStringLiteral(" ") + bound + QStringLiteral(" and ("));
        bounded.back() += u')';
    }
    // The count, one row, joined to the rows read. Each of the two kept prepared, since a set
    // goes from one to the other (opened on its last row, then on one key).
    Statement &tail = prepared(
        from ? m_tailStmt : m_lastStmt,
        {QStringLiteral("select T.*, N.TRELMA_TOTAL from (select count(*) as TRELMA_TOTAL from "
                        "(%1) C) N")
             .arg(keys),
         // A left join: the count is worked out first, once, whichever plan the server
         // would otherwise choose.
         QStringLiteral("left join (%1) T on 1 = 1").arg(bounded.join(u'\n')),
         QStringLiteral("order by T.%1").arg(key)});
    fillSelectParams(tail);
    tail.setParam(QStringLiteral("TRELMA_DESDE"),
                  qlonglong(from.value_or(std::numeric_limits<qint64>::max())));
    tail.setParam(QStringLiteral("TRELMA_TRAS"),
                  brought > 0 ? QVariant(qlonglong(keyOf(m_rows[size_t(brought - 1)])))
                              : QVariant());
    QVector<int> columnOf;
    for (const Field *f : m_dataFields)
        columnOf << tail.columnIndex(f->name());
    const int totalColumn = tail.columnIndex(QStringLiteral("TRELMA_TOTAL"));
    const int keyColumn = tail.columnIndex(key);
    if (columnOf.contains(-1) || totalColumn < 0 || keyColumn < 0)
        return false;
    const std::vector<rowcodec::ColumnPlan> plan =
        rowcodec::plan(tail.columns(), columnOf, m_dataFields);
    std::vector<Row> rows;
    int total = 0;
    tail.openCursor();
    while (tail.fetch()) {
        total = tail.value(totalColumn).toInt();
        if (tail.value(keyColumn).isNull())
            continue; // the count's row alone: no row to read from the end
        Row row{rowcodec::fromMessage(plan, tail.message(), &m_store),
                QVector<QVariant>(m_calcCount)};
        calcFields(row);
        rows.push_back(std::move(row));
    }
    tail.closeCursor();
    if (rows.empty())
        return false;
    const int start = total - int(rows.size());
    if (start <= brought) {
        // The cursor has brought every row before them: these are the rest of the set, and
        // the cursor has nothing more to bring.
        const bool any = brought > 0;
        const qint64 lastBrought = any ? keyOf(m_rows[size_t(brought - 1)]) : 0;
        m_rows.resize(size_t(brought));
        for (Row &r : rows)
            if (!any || keyOf(r) > lastBrought)
                m_rows.push_back(std::move(r));
        m_next = int(m_rows.size());
        m_tailStart = -1;
        m_tailRead = false;
        m_fetchedAll = true;
        m_cursorPending = false;
        if (m_select)
            m_select->closeCursor();
        return true;
    }
    // Rows read from the end before are read again with these (this set is not being edited:
    // its changes are saved, and read back as saved).
    m_rows.resize(size_t(start));
    m_tailRead = true;
    m_tailFirst = keyOf(rows.front());
    m_tailLast = keyOf(rows.back());
    for (Row &r : rows)
        m_rows.push_back(std::move(r));
    m_tailStart = start;
    return true;
}

// The place of the row of key `key` among the rows read; -1 when none of them has it.
int RecordSet::indexOfKey(qint64 key) const {
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (!m_rows[size_t(i)].data.isNull() && keyOf(m_rows[size_t(i)]) == key)
            return i;
    return -1;
}

// The place of the row of key `key` in a set ordered by its key, reading what it must: the
// rows from that key to the last when they are fewer than the rows the cursor would bring to
// reach it (see readTail), the rows up to it otherwise. -1 when the select has no such row.
int RecordSet::findKey(qint64 key) {
    if (const int at = indexOfKey(key); at >= 0)
        return at;
    if (m_fetchedAll)
        return -1;
    const int brought = m_tailStart >= 0 ? m_next : int(m_rows.size());
    if ((brought == 0 || keyOf(m_rows[size_t(brought - 1)]) < key) && readTail(key))
        return indexOfKey(key);
    // A row the cursor brings may take no place (the rows read from the end have it) and the
    // places not read yet may go: each step looks again at what place i holds.
    for (int i = 0;;) {
        if (i >= int(m_rows.size())) {
            if (!fetchRow())
                return -1;
        } else if (m_rows[size_t(i)].data.isNull()) {
            const int next = m_next;
            const size_t size = m_rows.size();
            fillGap(i);
            if (m_next == next && m_rows.size() == size)
                return -1; // the cursor has nothing to bring there
        } else if (keyOf(m_rows[size_t(i)]) == key) {
            return i;
        } else {
            ++i;
        }
    }
}

bool RecordSet::fetchMore(int count) {
    bool any = false;
    for (int i = 0; i < count && fetchRow(); ++i)
        any = true;
    return any;
}

bool RecordSet::hasNextRow() {
    if (!active() || m_rows.empty())
        return false;
    while (m_cur + 1 >= int(m_rows.size()) && fetchRow()) {
    }
    return m_cur + 1 < int(m_rows.size());
}

void RecordSet::fetchAll() {
    while (fetchRow()) {
    }
}

} // namespace db

// Reading a record set's rows: running its select with its parameters, binding its fields to
// the select's columns, fetching rows on demand and letting them go.

#include "db/RecordSet.h"

#include "db/RowCodec.h"

#include <algorithm>

namespace db {

// Runs the select and reads its first row.
void RecordSet::readFromStart() {
    Statement &select = prepared(m_select, selectSql);
    fillSelectParams(select);
    m_openKey = m_referenceList ? selectKey(select) : QString();
    bindFields();
    select.openCursor();
    m_openedOn = m_transaction.database().attachmentNumber();
    m_rows.clear();
    m_store.clear();
    m_base = 0;
    m_fetchedAll = false;
    setState(State::Browse);
    m_cur = -1;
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
    m_base = 0;
    m_fetchedAll = true;
    setState(State::Browse);
    m_cur = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    return true;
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

void RecordSet::bindFields() {
    // Default fields live for one open only.
    m_fields.resize(size_t(m_declaredCount));
    const QVector<Column> &cols = m_select->columns();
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
            const int col = m_select->columnIndex(f->name());
            if (col < 0)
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
            if (!f->lookupDataSet->active())
                f->lookupDataSet->open();
            f->lookupDataSet->field(f->lookupKeyField);
            f->lookupDataSet->field(f->lookupResultField);
            break;
        }
    }
    m_plan = rowcodec::plan(cols, m_columnOf, m_dataFields);
}

void RecordSet::letRowsGo() {
    if (active())
        keepRows();
    setState(State::Inactive);
    m_rows.clear();
    m_store.clear();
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
    if (m_fetchedAll || !m_select || !m_select->cursorOpen()) {
        m_fetchedAll = true;
        return false;
    }
    if (!m_select->fetch()) {
        m_fetchedAll = true;
        m_select->closeCursor();
        return false;
    }
    Row row;
    // The rows a unidirectional set lets go must give their memory back: they own their bytes.
    row.data =
        rowcodec::fromMessage(m_plan, m_select->message(), m_unidirectional ? nullptr : &m_store);
    if (m_calcCount)
        row.calc = QVector<QVariant>(m_calcCount);
    m_rows.push_back(std::move(row));
    if (m_calcCount && onCalcFields) {
        m_calcRow = &m_rows.back();
        try {
            onCalcFields(*this);
        } catch (...) {
            m_calcRow = nullptr;
            throw;
        }
        m_calcRow = nullptr;
    }
    return true;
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
    return m_cur + 1 < int(m_rows.size()) || fetchRow();
}

void RecordSet::fetchAll() {
    while (fetchRow()) {
    }
}

} // namespace db

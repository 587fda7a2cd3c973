// The fields of a record set and their values: declaring fields and parameters, the value of
// a field in the current record, in the record being edited or in any fetched row, lookups
// into other sets, and assigning a value with its hooks.

#include "db/RecordSet.h"

#include "db/RowCodec.h"
#include "db/Win1252.h"

#include <QScopeGuard>

namespace db {

void RecordSet::setParam(const QString &name, const QVariant &value) {
    m_params[name.toUpper()] = value;
}

QVariant RecordSet::param(const QString &name) const {
    return m_params.value(name.toUpper());
}

Field &RecordSet::addField(const QString &name, FieldType type, int size, bool required) {
    if (active())
        throw DatabaseError(
            QStringLiteral("No se pueden añadir campos a '%1' abierto").arg(m_name));
    m_fields.push_back(std::make_unique<Field>(*this, name, type, size, required, FieldKind::Data));
    m_declaredCount = int(m_fields.size());
    m_kept.clear(); // kept rows have the fields they were read with
    return *m_fields.back();
}

Field &RecordSet::addLookupField(const QString &name, FieldType type, int size,
                                 const QString &keyField, RecordSet &lookupDataSet,
                                 const QString &lookupKeyField, const QString &lookupResultField) {
    m_fields.push_back(std::make_unique<Field>(*this, name, type, size, false, FieldKind::Lookup));
    Field &f = *m_fields.back();
    f.keyField = keyField;
    f.lookupDataSet = &lookupDataSet;
    f.lookupKeyField = lookupKeyField;
    f.lookupResultField = lookupResultField;
    m_declaredCount = int(m_fields.size());
    m_kept.clear(); // kept rows have the fields they were read with
    return f;
}

Field &RecordSet::addCalculatedField(const QString &name, FieldType type, int size) {
    m_fields.push_back(
        std::make_unique<Field>(*this, name, type, size, false, FieldKind::Calculated));
    m_declaredCount = int(m_fields.size());
    m_kept.clear(); // kept rows have the fields they were read with
    return *m_fields.back();
}

Field *RecordSet::findField(const QString &name) const {
    for (const auto &f : m_fields)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field &RecordSet::field(const QString &name) const {
    if (Field *f = findField(name))
        return *f;
    throw DatabaseError(QStringLiteral("%1: No se encuentra el campo '%2'").arg(m_name, name));
}

// ---------------------------------------------------------------- values

RecordSet::Row RecordSet::encode(const QVector<QVariant> &values) const {
    return Row{rowcodec::fromValues(m_dataFields, values), values.mid(int(m_dataFields.size()))};
}

QVariant RecordSet::rowValue(const Row &row, const Field &f) const {
    if (row.data.isNull())
        return QVariant(); // a row not read yet
    switch (f.kind()) {
    case FieldKind::Data:
        return rowcodec::value(row.data, f.m_slot, f.type());
    case FieldKind::Calculated:
        return f.m_slot < row.calc.size() ? row.calc[f.m_slot] : QVariant();
    case FieldKind::Lookup:
        return lookupValue(f, rowValue(row, field(f.keyField)));
    }
    return QVariant();
}

QVariant RecordSet::currentValue(const Field &f) const {
    if (m_calcRow)
        return rowValue(*m_calcRow, f);
    if (editing()) {
        switch (f.kind()) {
        case FieldKind::Data:
            return m_buffer.value(f.m_slot);
        case FieldKind::Calculated:
            return m_buffer.value(int(m_dataFields.size()) + f.m_slot);
        case FieldKind::Lookup:
            return lookupValue(f, currentValue(field(f.keyField)));
        }
    }
    if (m_cur < 0 || m_cur >= int(m_rows.size()))
        return QVariant();
    return rowValue(m_rows[size_t(m_cur)], f);
}

QVariant RecordSet::valueAt(int row, const Field &f) const {
    if (m_cur >= 0 && row == m_base + m_cur)
        return currentValue(f);
    const int i = row - m_base; // a row a unidirectional set has let go reads as null
    if (i < 0 || i >= int(m_rows.size()))
        return QVariant();
    if (m_rows[size_t(i)].data.isNull()) {
        // A row not read yet (see readTail): the rows up to it are read, as a fetch would.
        const_cast<RecordSet *>(this)->fillGap(i);
        if (i >= int(m_rows.size()))
            return QVariant();
    }
    return rowValue(m_rows[size_t(i)], f);
}

// Searched afresh from the list's first row each time; the list's current row stays.
QVariant RecordSet::lookupValue(const Field &f, const QVariant &key) const {
    RecordSet *list = f.lookupDataSet;
    if (key.isNull() || !list || !list->active())
        return QVariant();
    const Field &k = list->field(f.lookupKeyField);
    const Field &r = list->field(f.lookupResultField);
    const QVariant wanted = k.convert(key);
    for (int i = 0;; ++i) {
        if (i >= int(list->m_rows.size()) && !list->fetchRow())
            return QVariant();
        if (sameValue(list->rowValue(list->m_rows[size_t(i)], k), wanted, k.type()))
            return list->rowValue(list->m_rows[size_t(i)], r);
    }
}

void RecordSet::storeValue(Field &f, const QVariant &value) {
    if (m_calcRow && f.kind() == FieldKind::Calculated) {
        m_calcRow->calc[f.m_slot] = f.convert(value);
        return;
    }
    if (f.kind() == FieldKind::Lookup) {
        // Writing a lookup's text stores the key of the list row that shows it.
        RecordSet *list = f.lookupDataSet;
        QVariant key;
        if (!value.isNull() && list && list->active()) {
            const Field &r = list->field(f.lookupResultField);
            list->fetchAll();
            for (const Row &row : list->m_rows)
                if (sameValue(list->rowValue(row, r), r.convert(value), r.type())) {
                    key = list->rowValue(row, list->field(f.lookupKeyField));
                    break;
                }
        }
        field(f.keyField).setValue(key);
        return;
    }
    if (f.kind() == FieldKind::Calculated && !editing())
        throw DatabaseError(
            QStringLiteral("El campo calculado '%1' sólo se asigna al calcular").arg(f.name()));
    checkActive();
    if (!editing())
        throw DatabaseError(
            QStringLiteral("'%1' no está en modo de edición ni de inserción").arg(m_name));
    QVariant v = f.convert(value);
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
        v = QVariant(); // empty text is no value, however it is assigned
    if (v.typeId() == QMetaType::QString && f.size() > 0 && v.toString().size() > f.size())
        throw DatabaseError(
            QStringLiteral("El texto es demasiado largo para el campo '%1': admite %2 caracteres "
                           "como máximo")
                .arg(f.name())
                .arg(f.size()),
            Refusal::Kind::InvalidValue);
    if (v.typeId() == QMetaType::QString)
        win1252::encode(v.toString()); // refuse what cannot be stored, here where it is typed
    if (f.onValidate)
        f.onValidate(f, v);
    const int index = f.kind() == FieldKind::Data ? f.m_slot : int(m_dataFields.size()) + f.m_slot;
    m_buffer[index] = v;
    if (f.kind() == FieldKind::Data)
        m_modified = true;
    calculate();
    tell(DataEvent::FieldChanged, &f);
    if (f.onChange)
        f.onChange(f);
}

void RecordSet::calculate() {
    if (!m_calcCount || !onCalcFields || !editing())
        return;
    Row row = encode(m_buffer);
    calcFields(row);
    for (int i = 0; i < m_calcCount; ++i)
        m_buffer[int(m_dataFields.size()) + i] = row.calc[i];
}

// A row read again (by the writer or the refresh text), with its calculated fields.
RecordSet::Row RecordSet::withCalc(QByteArray data) {
    Row row{std::move(data), QVector<QVariant>(m_calcCount)};
    calcFields(row);
    return row;
}

void RecordSet::calcFields(Row &row) {
    if (!m_calcCount || !onCalcFields)
        return;
    // The calculated fields the hook sets are written to `row` while it runs, and only then.
    m_calcRow = &row;
    const auto done = qScopeGuard([this] { m_calcRow = nullptr; });
    onCalcFields(*this);
}

// A parameter of a write that names no data field: a lookup or calculated field, in the
// record being written or (OLD_) in the row as read, which a new record does not have.
QVariant RecordSet::otherParam(const QString &name, bool old) const {
    const Field &f = field(name);
    if (!old)
        return f.value();
    if (m_state == State::Insert || m_cur < 0 || m_cur >= int(m_rows.size()))
        return QVariant();
    return rowValue(m_rows[size_t(m_cur)], f);
}

// The current record's ID, when the set has one.
QVariant RecordSet::currentKey() const {
    const Field *id = findField(QStringLiteral("ID"));
    return id && id->kind() == FieldKind::Data && m_cur >= 0 && m_cur < int(m_rows.size())
               ? rowValue(m_rows[size_t(m_cur)], *id)
               : QVariant();
}

} // namespace db

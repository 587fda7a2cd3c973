/*
 * Binds a widget to one named field of a data source's record set. The field, and for a lookup
 * field its key field, is looked up by name on every call. The record set's data events become the
 * callbacks the widget supplies. Writes put the set into edit first and set m_writing while
 * storing, so the control's own write does not make it redisplay.
 */
#include "platform/controls/FieldLink.h"

#include "db/RecordSet.h"

#include <QScopedValueRollback>
#include <QWidget>

namespace platform {

FieldLink::FieldLink(QWidget *control, Callbacks callbacks)
    : m_control(control), m_callbacks(std::move(callbacks)) {}

void FieldLink::setSource(db::DataSource *source) {
    setDataSource(source);
    dataEvent(db::DataEvent::ActiveChanged, nullptr);
}

void FieldLink::setFieldName(const QString &name) {
    m_fieldName = name;
    dataEvent(db::DataEvent::ActiveChanged, nullptr);
}

// Null until both a record set and a field name are set, or when the set has no field of that
// name.
db::Field *FieldLink::field() const {
    db::RecordSet *rs = dataSet();
    return rs && !m_fieldName.isEmpty() ? rs->findField(m_fieldName) : nullptr;
}

// Only a lookup field has a key: the field of the same record set named by its keyField.
db::Field *FieldLink::keyField() const {
    db::Field *f = field();
    if (!f || f->kind() != db::FieldKind::Lookup)
        return nullptr;
    return dataSet()->findField(f->keyField);
}

bool FieldLink::active() const {
    db::RecordSet *rs = dataSet();
    return rs && rs->active();
}

bool FieldLink::editing() const {
    db::RecordSet *rs = dataSet();
    return rs && rs->editing();
}

bool FieldLink::canModifySet() const {
    return active() && !dataSet()->readOnly();
}

bool FieldLink::canModify() const {
    if (!canModifySet())
        return false;
    const db::Field *f = field();
    if (!f)
        return false;
    // A lookup field can be changed only through its key, which must be a data field. Calculated
    // fields never can.
    switch (f->kind()) {
    case db::FieldKind::Data:
        return true;
    case db::FieldKind::Lookup: {
        const db::Field *k = keyField();
        return k && k->kind() == db::FieldKind::Data;
    }
    case db::FieldKind::Calculated:
        return false;
    }
    return false;
}

void FieldLink::edit() {
    db::RecordSet *rs = dataSet();
    if (rs && !rs->editing())
        rs->edit();
}

template <class Store> void FieldLink::write(db::Field *target, Store store) {
    // edit() runs before the target check. The rollback restores m_writing when store returns or
    // throws.
    edit();
    if (!target)
        return;
    QScopedValueRollback<bool> writing(m_writing, true);
    store(*target);
}

void FieldLink::writeText(const QString &text) {
    write(field(), [&](db::Field &f) { f.setText(text); });
}

void FieldLink::writeString(const QString &text) {
    write(field(), [&](db::Field &f) { f.setAsString(text); });
}

void FieldLink::writeKey(const QVariant &key) {
    write(keyField(), [&](db::Field &k) { k.setValue(key); });
}

// An unresolved field, an unknown change or the field itself always concern the control. A lookup
// field follows its key by name, ignoring case, and a calculated field follows every field.
bool FieldLink::concerns(const db::Field *changed) const {
    const db::Field *f = field();
    if (!f || !changed || changed == f)
        return true;
    switch (f->kind()) {
    case db::FieldKind::Lookup:
        return changed->name().compare(f->keyField, Qt::CaseInsensitive) == 0;
    case db::FieldKind::Calculated:
        return true; // recomputed after any change of the record
    case db::FieldKind::Data:
        return false;
    }
    return false;
}

void FieldLink::dataEvent(db::DataEvent event, db::Field *changed) {
    const auto call = [](const std::function<void()> &f) {
        if (f)
            f();
    };
    switch (event) {
    case db::DataEvent::ActiveChanged:
    case db::DataEvent::DataSetChanged:
    case db::DataEvent::RecordChanged:
        call(m_callbacks.show);
        break;
    case db::DataEvent::StateChanged:
        call(m_callbacks.editingChanged ? m_callbacks.editingChanged : m_callbacks.show);
        break;
    case db::DataEvent::FieldChanged:
        // Skipped while this link is writing, so the control is not redrawn by its own write.
        if (!m_writing && concerns(changed))
            call(m_callbacks.show);
        break;
    case db::DataEvent::UpdateData:
        call(m_callbacks.writePending);
        break;
    case db::DataEvent::FocusField:
        // Only a request for this field, or for its key field, moves the focus. A given focus
        // callback replaces setFocus.
        if (!changed || (changed != field() && changed != keyField()))
            break;
        if (m_callbacks.focus)
            m_callbacks.focus();
        else if (m_control)
            m_control->setFocus();
        break;
    }
}

// Example: 'e' is taken by a Float field but not by an Integer field, and any character is taken
// by fields of other types.
bool fieldTakesChar(const db::Field &field, QChar c) {
    const bool digitOrSign = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-';
    switch (field.type()) {
    case db::FieldType::Integer:
        return digitOrSign;
    case db::FieldType::Float:
        return digitOrSign || c == u',' || c == u'.' || c == u'e' || c == u'E';
    default:
        return true;
    }
}

} // namespace platform

/*
 * Keeps a cached copy of a lookup field's list: each row's key and its display text, read from the
 * record set that the embedded data source links to. follow points that source at a lookup field's
 * list and marks the cache stale, and refresh rebuilds the cache only while it is stale. dataEvent
 * marks it stale again when the list changes and calls the change hook, except while locate moves
 * the list's current row under m_quiet. indexOfKey and indexOfPrefix search the cache as it was
 * last loaded.
 */
#include "platform/controls/LookupList.h"

#include "db/RecordSet.h"

#include <QScopedValueRollback>

namespace platform {

LookupList::LookupList() {
    setDataSource(&m_source);
}

// Unlinked in the body because m_source, a member, is destroyed before the DataLink base, which
// must not still point at it.
LookupList::~LookupList() {
    setDataSource(nullptr);
}

void LookupList::follow(const db::Field *lookupField) {
    db::RecordSet *list = nullptr;
    QString keyField, resultField;
    // A null field, or a field of any other kind, leaves the list null and both names empty, so no
    // list is followed.
    if (lookupField && lookupField->kind() == db::FieldKind::Lookup) {
        list = lookupField->lookupDataSet;
        keyField = lookupField->lookupKeyField;
        resultField = lookupField->lookupResultField;
    }
    // Same list and same field names: the loaded entries stay valid and nothing is marked stale.
    if (list == m_source.dataSet() && keyField == m_keyField && resultField == m_resultField)
        return;
    m_keyField = keyField;
    m_resultField = resultField;
    m_source.setDataSet(list);
    m_stale = true;
}

bool LookupList::refresh() {
    if (!m_stale)
        return false;
    // Cleared before the checks, so a missing or closed list, or one lacking either field, leaves
    // zero entries while refresh still returns true.
    m_texts.clear();
    m_keys.clear();
    db::RecordSet *list = m_source.dataSet();
    const db::Field *k = list ? list->findField(m_keyField) : nullptr;
    const db::Field *r = list ? list->findField(m_resultField) : nullptr;
    if (list && list->active() && k && r) {
        // Fetches every row first, so the count below covers the whole list and not only the rows
        // fetched so far.
        list->fetchAll();
        const int n = list->recordCount();
        m_texts.reserve(n);
        m_keys.reserve(n);
        for (int i = 0; i < n; ++i) {
            m_keys << list->valueAt(i, *k);
            // Passes true to textOf, as the grid model does for DisplayRole.
            m_texts << r->textOf(list->valueAt(i, *r), true);
        }
    }
    m_stale = false;
    return true;
}

int LookupList::indexOfKey(const QVariant &key) const {
    if (key.isNull())
        return -1;
    const db::RecordSet *list = m_source.dataSet();
    const db::Field *k = list ? list->findField(m_keyField) : nullptr;
    QVariant wanted = key;
    if (k) {
        try {
            // A key that the key field refuses to convert can equal no stored key. The loop also
            // compares string forms, so a stored key 7 matches a wanted value whose text is "7".
            wanted = k->convert(key);
        } catch (const db::Refusal &) {
            return -1; // no key of the list can look like this
        }
    }
    // The first match wins when keys repeat; null stored keys never match.
    for (int i = 0; i < m_keys.size(); ++i)
        if (!m_keys[i].isNull() &&
            (m_keys[i] == wanted || m_keys[i].toString() == wanted.toString()))
            return i;
    return -1;
}

int LookupList::indexOfPrefix(const QString &prefix) const {
    // Searches in list order; an empty prefix returns 0 whenever there is any entry.
    for (int i = 0; i < m_texts.size(); ++i)
        if (m_texts[i].startsWith(prefix, Qt::CaseInsensitive))
            return i;
    return -1;
}

bool LookupList::textual() const {
    const db::RecordSet *list = m_source.dataSet();
    const db::Field *r = list ? list->findField(m_resultField) : nullptr;
    return r && (r->type() == db::FieldType::String || r->type() == db::FieldType::FixedChar);
}

void LookupList::locate(const QVariant &key) {
    db::RecordSet *list = m_source.dataSet();
    if (!list || !list->active() || key.isNull())
        return;
    // The events that the list's locate raises are ignored by dataEvent; the rollback restores
    // m_quiet even if locate throws.
    QScopedValueRollback<bool> quiet(m_quiet, true);
    list->locate(m_keyField, key);
}

void LookupList::dataEvent(db::DataEvent event, db::Field *) {
    // UpdateData and FocusField do not change the list's contents, so they leave the cache as it
    // is.
    if (m_quiet || event == db::DataEvent::UpdateData || event == db::DataEvent::FocusField)
        return;
    m_stale = true;
    if (m_changed)
        m_changed();
}

} // namespace platform

/*
 * Shows the record set behind a data link as a flat table for a Qt view: one row per fetched
 * record, and one column per declared grid column, or per field when no columns are declared.
 * m_rows is the row count the view was last told. reload resets everything, sync resets only when
 * the count changed and otherwise repaints every cell and the row markers, and fetchMore grows
 * m_rows in batches as the view scrolls. Cells read values at call time and find fields by name.
 * The vertical header marks only the current record.
 */
#include "platform/controls/RecordSetModel.h"

#include "db/RecordSet.h"
#include "platform/dialogs/MessageBoxes.h"

#include <QWidget>

namespace platform {

RecordSetModel::RecordSetModel(const db::DataLink &link, QObject *parent)
    : QAbstractTableModel(parent), m_link(link) {}

db::RecordSet *RecordSetModel::recordSet() const {
    return m_link.dataSet();
}

// Zero for a missing or inactive set. The count covers only records fetched so far; canFetchMore
// asks for the rest.
int RecordSetModel::available() const {
    const db::RecordSet *rs = recordSet();
    return rs && rs->active() ? rs->recordCount() : 0;
}

void RecordSetModel::setColumns(const QList<DBGridColumn> &columns) {
    // Kept apart from m_columns, so an empty declaration picks up the fields of whatever set is
    // linked at each reload.
    m_declared = columns;
    reload();
}

void RecordSetModel::takeColumns() {
    m_columns = m_declared;
    const db::RecordSet *rs = recordSet();
    // No declared columns: one default column per field, in field order.
    if (m_columns.isEmpty() && rs)
        for (int i = 0; i < rs->fieldCount(); ++i) {
            DBGridColumn c;
            c.fieldName = rs->fieldAt(i).name();
            m_columns << c;
        }
}

db::Field *RecordSetModel::fieldAt(int column) const {
    const db::RecordSet *rs = recordSet();
    if (!rs || column < 0 || column >= m_columns.size())
        return nullptr;
    // A column whose field name is absent from the set gives null, which data shows as empty and
    // flags leaves uneditable.
    return rs->findField(m_columns[column].fieldName);
}

int RecordSetModel::columnOf(const db::Field *field) const {
    // A null field gives -1; when several columns show one field, the first wins.
    for (int c = 0; c < m_columns.size(); ++c)
        if (field && fieldAt(c) == field)
            return c;
    return -1;
}

void RecordSetModel::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    // Editability shows in flags, so every cell is announced as changed for the view to ask again.
    if (m_rows > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
}

bool RecordSetModel::columnEditable(int column) const {
    const db::RecordSet *rs = recordSet();
    const db::Field *f = fieldAt(column);
    // Every one of these vetoes: model, set or column read-only, set closed, or field missing.
    if (m_readOnly || !rs || !rs->active() || rs->readOnly() || !f || m_columns[column].readOnly)
        return false;
    if (f->kind() == db::FieldKind::Data)
        return true;
    // A lookup cell is editable only when its key field is a plain data field of the same set.
    if (f->kind() == db::FieldKind::Lookup) {
        const db::Field *key = rs->findField(f->keyField);
        return key && key->kind() == db::FieldKind::Data;
    }
    return false;
}

void RecordSetModel::reload() {
    // takeColumns and the count run between begin and end, so the view never sees columns and rows
    // that disagree.
    beginResetModel();
    takeColumns();
    m_rows = available();
    endResetModel();
}

void RecordSetModel::sync() {
    // A different count forces a reset, because the view cannot be told which rows went or came.
    // For example, 50 shown and 20 now gives a reset, while 50 and 50 only repaints.
    if (available() != m_rows) {
        reload();
        return;
    }
    if (m_rows > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
    // The current row or its state may have moved, so the markers are redrawn too.
    markersChanged();
}

void RecordSetModel::rowChanged(int row) {
    if (row >= 0 && row < m_rows && !m_columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void RecordSetModel::markersChanged() {
    if (m_rows > 0)
        emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
}

int RecordSetModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int RecordSetModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordSetModel::data(const QModelIndex &index, int role) const {
    const db::RecordSet *rs = recordSet();
    // Also checked against the live count, since the set can shrink before sync updates m_rows.
    if (!index.isValid() || !rs || !rs->active() || index.row() >= rs->recordCount())
        return {};
    const db::Field *f = fieldAt(index.column());
    if (!f)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        try {
            return f->textOf(rs->valueAt(index.row(), *f), role == Qt::DisplayRole);
        } catch (const db::Refusal &) {
            return {}; // a lookup that cannot be read shows as empty; painting goes on
        }
    case Qt::TextAlignmentRole: {
        const Qt::Alignment own = m_columns[index.column()].alignment;
        // The column's alignment wins; with none set, the field's is used. Only its horizontal
        // part is kept and the text is always vertically centred, so a field's AlignRight gives
        // AlignRight|AlignVCenter.
        const Qt::Alignment a = own ? own : f->alignment;
        return int((a & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_columns.size())
            return {};
        const DBGridColumn &c = m_columns[section];
        if (role == Qt::DisplayRole)
            return c.title.isEmpty() ? c.fieldName : c.title;
        if (role == Qt::TextAlignmentRole)
            return int((c.titleAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    // The current row's marker: browsing, editing, inserting.
    const db::RecordSet *rs = recordSet();
    // recNo is compared directly with the section, as a zero-based row number; every other row
    // gets an empty marker.
    if (!rs || section != rs->recNo())
        return QString();
    switch (rs->state()) {
    case db::State::Edit:
        return QStringLiteral("I");
    case db::State::Insert:
        return QStringLiteral("*");
    default:
        // Any state other than Edit or Insert shows the triangle.
        return QStringLiteral("\u25B6");
    }
}

Qt::ItemFlags RecordSetModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (columnEditable(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool RecordSetModel::canFetchMore(const QModelIndex &parent) const {
    const db::RecordSet *rs = recordSet();
    // More is available when records are fetched beyond m_rows or the set still has unfetched
    // rows.
    return !parent.isValid() && rs && rs->active() &&
           (m_rows < rs->recordCount() || !rs->allFetched());
}

void RecordSetModel::fetchMore(const QModelIndex &parent) {
    db::RecordSet *rs = recordSet();
    if (parent.isValid() || !rs || !rs->active())
        return;
    // Only fetches once the view has caught up; otherwise the records already fetched are
    // announced.
    if (m_rows >= rs->recordCount()) {
        // The view asks from inside its own code: a failure is shown, not raised.
        try {
            rs->fetchMore(FetchBatch);
        } catch (...) {
            // A non-widget parent gives null, so showException picks the active modal or active
            // window.
            showException(std::current_exception(), qobject_cast<QWidget *>(QObject::parent()));
        }
    }
    const int n = rs->recordCount();
    if (n > m_rows) {
        // With m_rows 100 and 150 records after the fetch, rows 100 to 149 are inserted.
        beginInsertRows({}, m_rows, n - 1);
        m_rows = n;
        endInsertRows();
    }
}

} // namespace platform

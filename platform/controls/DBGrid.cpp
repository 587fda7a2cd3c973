/*
 * A table view that shows a record set through a field link and RecordSetModel. GridSelection
 * sends every change of the current cell to acceptCurrent, which writes any changed editor value
 * and moves the record set, or refuses the move. dataEvent follows the record set's notifications.
 * It reloads or syncs the model and sets the current cell back to the record set's row, with
 * m_syncing set so acceptCurrent lets the move pass. One cell editor at a time is tracked in
 * m_editor and m_editIndex. commitData and closeEditor share m_commitFailed so that an editor
 * whose text was refused stays open. Keys go first to keyDown listeners; after that, Insert,
 * Ctrl+Delete, Escape and Down at the last row act on the record set.
 */
#include "platform/controls/DBGrid.h"

#include "db/RecordSet.h"
#include "platform/controls/DeleteConfirmation.h"
#include "platform/controls/FieldLink.h"
#include "platform/controls/GridDelegate.h"
#include "platform/controls/GridEditors.h"
#include "platform/controls/TypedKeys.h"
#include "platform/dialogs/MessageBoxes.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScopedValueRollback>

#include <algorithm>

namespace platform {

// Asks the grid before the current cell changes: leaving a changed cell writes it, and
// going to another row moves the record set there. A refusal keeps the cell.
class GridSelection : public QItemSelectionModel {
public:
    // Parenting the selection model to the grid means it is destroyed together with the grid.
    GridSelection(QAbstractItemModel *model, DBGrid &grid)
        : QItemSelectionModel(model, &grid), m_grid(grid) {}

    void setCurrentIndex(const QModelIndex &index,
                         QItemSelectionModel::SelectionFlags command) override {
        QModelIndex target = index;
        // acceptCurrent may change target, for example when rows shift. The corrected index is the
        // one made current; on a refusal the current cell stays.
        if (m_grid.acceptCurrent(target))
            QItemSelectionModel::setCurrentIndex(target, command);
    }

private:
    DBGrid &m_grid;
};

DBGrid::DBGrid(QWidget *parent)
    : QTableView(parent), m_model(new RecordSetModel(m_link, this)),
      m_delegate(new GridDelegate(*this)) {
    setModel(m_model);
    // setModel created a standard selection model. setSelectionModel does not delete the old one,
    // so it is deleted here.
    QItemSelectionModel *standard = selectionModel();
    setSelectionModel(new GridSelection(m_model, *this));
    delete standard;
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Double clicks are left out, so editing starts only from the edit key, from typing, or from a
    // click on the selected cell.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                    QAbstractItemView::SelectedClicked);
    setTabKeyNavigation(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A model reset loses the column widths, so they are applied again after each reset. A width
    // of 0 or less keeps the view's default.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DBGrid::applyColumnLayout);
}

void DBGrid::setDataSource(db::DataSource *source) {
    m_link.setDataSource(source);
    // A new source is handled like a change of active state: the editor closes, the model reloads
    // and the current cell is synced.
    dataEvent(db::DataEvent::ActiveChanged, nullptr);
}

void DBGrid::setColumns(const QList<DBGridColumn> &columns) {
    // The editor is closed before the columns change, because its column could then point at
    // another field.
    dropEditor();
    m_model->setColumns(columns);
    syncCurrent();
}

void DBGrid::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    // dropEditor closes without committing, so text not yet written is lost when the grid becomes
    // read-only.
    if (readOnly)
        dropEditor();
    m_model->setReadOnly(readOnly);
}

db::Field *DBGrid::currentField() const {
    const QModelIndex index = currentIndex();
    // When no cell is current, the column last visited is used.
    return m_model->fieldAt(index.isValid() ? index.column() : m_lastColumn);
}

void DBGrid::applyColumnLayout() {
    const QList<DBGridColumn> &cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].width > 0)
            setColumnWidth(i, cols[i].width);
}

// ---------------------------------------------------------------- following the record set

void DBGrid::dataEvent(db::DataEvent event, db::Field *field) {
    db::RecordSet *rs = m_link.dataSet();
    switch (event) {
    case db::DataEvent::ActiveChanged:
        dropEditor();
        m_model->reload();
        syncCurrent();
        break;
    case db::DataEvent::DataSetChanged:
        // The editor survives only if the record set is still on the editor's row and the row
        // count is unchanged. Otherwise its persistent index could sit on another record, for
        // example after a delete above it.
        if (m_editor &&
            (!rs || rs->recNo() != m_editIndex.row() || rs->recordCount() != m_model->rowCount()))
            dropEditor();
        m_model->sync();
        syncCurrent();
        break;
    case db::DataEvent::StateChanged:
        // A change of state only repaints the row markers.
        m_model->markersChanged();
        break;
    case db::DataEvent::FieldChanged:
    case db::DataEvent::RecordChanged:
        if (rs)
            m_model->rowChanged(rs->recNo());
        break;
    case db::DataEvent::UpdateData:
        updateRecord();
        break;
    case db::DataEvent::FocusField:
        // The cell moves to the field's column only when that field is shown and there is a
        // current record. m_syncing keeps acceptCurrent from moving the record set back. The grid
        // takes focus in every case.
        if (const int column = m_model->columnOf(field); column >= 0 && rs && rs->recNo() >= 0) {
            QScopedValueRollback<bool> syncing(m_syncing, true);
            setCurrentIndex(m_model->index(rs->recNo(), column));
        }
        setFocus();
        break;
    }
}

void DBGrid::startEdit() {
    db::RecordSet *rs = m_link.dataSet();
    // edit() is called only when the record set is not already editing.
    if (rs && !rs->editing())
        rs->edit();
}

void DBGrid::syncCurrent() {
    // While this flag is set, acceptCurrent lets every change pass, so moves that come from the
    // record set are never sent back to it.
    QScopedValueRollback<bool> syncing(m_syncing, true);
    const db::RecordSet *rs = m_link.dataSet();
    const int row = rs && rs->active() ? rs->recNo() : -1;
    // The record set may be on a row the model has not fetched yet; syncing first gives that row
    // an index.
    if (row >= m_model->rowCount())
        m_model->sync(); // rows the record set fetched on its own
    // With no active set, no current record or no columns, there is no current cell at all.
    if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0) {
        selectionModel()->clear();
        return;
    }
    // The column the user last visited is kept. Example: last column 5 with only 3 columns gives
    // column 2, and a negative value gives 0.
    const int column = std::clamp(m_lastColumn, 0, m_model->columnCount() - 1);
    const QModelIndex index = m_model->index(row, column);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    if (current.isValid())
        m_lastColumn = current.column();
    QTableView::currentChanged(current, previous);
}

bool DBGrid::acceptCurrent(QModelIndex &index) {
    db::RecordSet *rs = m_link.dataSet();
    // Moves while syncing, moves to nothing, and moves with no active record set pass without
    // checks.
    if (m_syncing || !index.isValid() || !rs || !rs->active())
        return true;
    // Asked from inside the view's own code: a refusal is shown here and keeps the cell.
    if (m_editor && index != QModelIndex(m_editIndex)) {
        // updateRecord throws when the field refuses the editor's text.
        try {
            updateRecord();
        } catch (...) {
            showException(std::current_exception(), this);
            return false;
        }
    }
    // On the same row only the column changes, so the record set does not move.
    if (index.row() == rs->recNo())
        return true;
    const int column = index.column();
    int target = index.row();
    try {
        // This is the row of a new record being inserted, or -1 when nothing is being inserted.
        const int insertedAt = rs->state() == db::State::Insert ? rs->recNo() : -1;
        const int before = rs->recordCount();
        // This posts or drops a pending edit or insert, and can throw.
        rs->checkBrowseMode();
        // An untouched new record was dropped: the rows after it moved up by one.
        if (insertedAt >= 0 && rs->recordCount() < before && target > insertedAt)
            --target;
        // Example: a new record at row 2 is dropped untouched and the user clicked row 5. That
        // record is now at row 4, so target becomes 4.
        rs->moveTo(target);
    } catch (...) {
        showException(std::current_exception(), this);
        // The view is part way through its own change of cell, so the resync is queued to run
        // after that change has finished.
        QMetaObject::invokeMethod(
            this, [this] { syncCurrent(); }, Qt::QueuedConnection);
        return false;
    }
    // The index is built from where the record set actually ended up. An invalid index refuses the
    // move.
    index = m_model->index(rs->recNo(), column);
    return index.isValid();
}

// ---------------------------------------------------------------- cell editors

QWidget *DBGrid::createCellEditor(QWidget *parent, const QModelIndex &index) {
    // A null editor means no editor opens for a column without a field or one that cannot be
    // edited.
    db::Field *f = m_model->fieldAt(index.column());
    if (!f || !m_model->columnEditable(index.column()))
        return nullptr;
    QWidget *editor = nullptr;
    // Lookup fields get a combo box, and choosing an entry commits it at once.
    if (f->kind() == db::FieldKind::Lookup) {
        auto *combo = new GridLookupEdit(parent);
        connect(combo, &QComboBox::activated, this, [this, combo] { commitData(combo); });
        editor = combo;
    } else {
        // The editor receives startEdit as a callback, so it can put the record set into edit
        // mode.
        auto *line = new GridCellEdit(parent, [this] { startEdit(); });
        line->setEditMask(f->editMask);
        const bool text =
            f->type() == db::FieldType::String || f->type() == db::FieldType::FixedChar;
        // A mask sets its own length. Only unmasked text fields with a positive size get a maximum
        // length.
        if (!line->isMasked() && text && f->size() > 0)
            line->setMaxLength(f->size());
        const QString name = f->name();
        // The field is found by name on each character, so a record set reopened after the editor
        // was made is still used. With no field, any character is accepted.
        line->setCharFilter([this, name](QChar c) {
            const db::RecordSet *rs = m_link.dataSet();
            const db::Field *field = rs ? rs->findField(name) : nullptr;
            return !field || fieldTakesChar(*field, c);
        });
        line->setAlignment(Qt::Alignment(m_model->data(index, Qt::TextAlignmentRole).toInt()));
        connect(line, &MaskedLineEdit::keyPress, this, &DBGrid::keyPress);
        editor = line;
    }
    // The filter lets Insert and Ctrl+Delete act on the grid while the editor has focus.
    editor->installEventFilter(this);
    m_editor = editor;
    m_editIndex = index;
    return editor;
}

void DBGrid::showCellValue(QWidget *editor, const QModelIndex &index, bool force) {
    const db::RecordSet *rs = m_link.dataSet();
    const db::Field *f = m_model->fieldAt(index.column());
    if (!rs || !f)
        return;
    try {
        if (auto *line = qobject_cast<GridCellEdit *>(editor)) {
            // Without force, text the user has changed is never replaced.
            if (!force && line->isModified())
                return;
            const QString text = f->textOf(rs->valueAt(index.row(), *f), false);
            line->showText(line->isMasked() ? line->editMask().displayText(text) : text);
        } else if (auto *combo = qobject_cast<GridLookupEdit *>(editor)) {
            if (!force && combo->isModified())
                return;
            // A lookup shows the entry for its key field's value on that row, or no entry when the
            // key field is missing.
            const db::Field *key = rs->findField(f->keyField);
            combo->showKey(*f, key ? rs->valueAt(index.row(), *key) : QVariant());
        }
    } catch (...) {
        showException(std::current_exception(), this); // the delegate asks from Qt's code
    }
}

void DBGrid::editorGone(QWidget *editor) {
    // Only the tracked editor clears the tracking, so a stale editor closing late does not drop
    // the current one.
    if (editor == m_editor) {
        m_editor = nullptr;
        m_editIndex = QPersistentModelIndex();
    }
}

bool DBGrid::editorModified() const {
    if (const auto *line = qobject_cast<const GridCellEdit *>(m_editor.data()))
        return line->isModified();
    if (const auto *combo = qobject_cast<const GridLookupEdit *>(m_editor.data()))
        return combo->isModified();
    return false;
}

void DBGrid::dropEditor() {
    // Clearing the flag makes sure closeEditor really closes the editor instead of keeping it
    // open.
    m_commitFailed = false;
    if (m_editor)
        QTableView::closeEditor(m_editor, QAbstractItemDelegate::RevertModelCache);
}

void DBGrid::updateRecord() {
    // This does nothing unless an editor exists and its content changed.
    if (!m_editor || !editorModified())
        return;
    db::RecordSet *rs = m_link.dataSet();
    db::Field *f = m_model->fieldAt(m_editIndex.column());
    if (!rs || !rs->active() || !f)
        return;
    // The editor's row is no longer the record set's current record, so its text is not written
    // anywhere.
    if (m_editIndex.row() != rs->recNo()) {
        dropEditor(); // the record is gone from under the editor
        return;
    }
    try {
        if (auto *line = qobject_cast<GridCellEdit *>(m_editor.data())) {
            const QString stored = line->storedText();
            startEdit();
            f->setText(stored);
        } else if (auto *combo = qobject_cast<GridLookupEdit *>(m_editor.data())) {
            const QVariant key = combo->chosenKey();
            startEdit();
            if (db::Field *keyField = rs->findField(f->keyField))
                keyField->setValue(key);
        }
    } catch (...) {
        // Focus returns to the editor and the error goes up to the caller, which shows it:
        // commitData, acceptCurrent or a key handler.
        if (m_editor)
            m_editor->setFocus();
        throw;
    }
    // The editor then shows the value as the field stored it.
    if (m_editor)
        showCellValue(m_editor, m_editIndex, true);
}

void DBGrid::commitData(QWidget *editor) {
    m_commitFailed = false;
    if (editor != m_editor)
        return;
    // The delegate asks from Qt's code; closeEditor() then keeps the refused cell open.
    try {
        updateRecord();
    } catch (...) {
        // closeEditor, which the view calls next, reads this flag.
        m_commitFailed = true;
        showException(std::current_exception(), this);
    }
}

void DBGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) {
    if (m_commitFailed && editor == m_editor) {
        // The cell's text was refused: the editor stays, with its text.
        m_commitFailed = false;
        editor->setFocus();
        return;
    }
    // Any other close, or a close of another editor, clears the flag and closes normally.
    m_commitFailed = false;
    QTableView::closeEditor(editor, hint);
}

// ---------------------------------------------------------------- keys and operations

bool DBGrid::canInsert() const {
    const db::RecordSet *rs = m_link.dataSet();
    // Inserting needs an active record set and neither the grid nor the record set may be
    // read-only.
    return !m_readOnly && rs && rs->active() && !rs->readOnly();
}

bool DBGrid::atLastRow() {
    const int rows = m_model->rowCount();
    if (rows > 0 && currentIndex().row() < rows - 1)
        return false;
    // More rows are fetched first, so Down on the last row fetched so far moves to a fetched row
    // instead of appending one.
    if (m_model->canFetchMore({}))
        m_model->fetchMore({});
    // An empty grid counts as being at its last row.
    return m_model->rowCount() == 0 || currentIndex().row() >= m_model->rowCount() - 1;
}

void DBGrid::insertRecord() {
    if (!canInsert())
        return;
    // The pending cell value is written first. The editor is closed before the insert so it does
    // not stay on a row that has moved.
    updateRecord();
    dropEditor();
    m_link.dataSet()->insert();
}

void DBGrid::deleteRecord() {
    db::RecordSet *rs = m_link.dataSet();
    if (m_readOnly || !rs || !rs->active() || rs->readOnly() || rs->isEmpty())
        return;
    if (!confirmDelete(this))
        return;
    dropEditor();
    rs->remove();
}

void DBGrid::nextOrAppend() {
    db::RecordSet *rs = m_link.dataSet();
    if (!rs || !rs->active())
        return;
    updateRecord();
    // An untouched new record is not followed by another.
    if (rs->state() == db::State::Insert && !rs->modified())
        return;
    // Moving past the last record sets eof, and a new record is then appended when inserting is
    // allowed.
    rs->next();
    if (rs->eof() && canInsert()) {
        dropEditor();
        rs->append();
    }
}

void DBGrid::keyPressEvent(QKeyEvent *event) {
    // A key the cell editor left unused comes here too; its hook ran there already.
    const bool fromEditor = m_editor && m_editor->hasFocus();
    // Listeners get the key as ignored; accepting it consumes the key. Keys that come from the
    // editor already went to the listeners in eventFilter.
    if (!fromEditor) {
        event->ignore();
        emit keyDown(event);
        if (event->isAccepted())
            return;
    }
    event->accept();
    db::RecordSet *rs = m_link.dataSet();
    // The keypad modifier is removed so that Insert and Delete on the keypad act the same.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Insert && mods == Qt::NoModifier) {
        insertRecord();
        return;
    }
    if (event->key() == Qt::Key_Delete && mods == Qt::ControlModifier) {
        deleteRecord();
        return;
    }
    // Escape cancels only while the record set is editing. Otherwise it goes to the view, where a
    // dialog may still close on it.
    if (event->key() == Qt::Key_Escape && mods == Qt::NoModifier && rs && rs->editing()) {
        rs->cancel();
        return;
    }
    // Down at the last row appends a new record instead of doing nothing.
    if (event->key() == Qt::Key_Down && mods == Qt::NoModifier && atLastRow()) {
        nextOrAppend();
        return;
    }
    // Typing into an empty grid starts a new record, as an edit of an empty set does.
    if (m_model->rowCount() == 0 && rs && rs->active() && !typedText(event).isEmpty() &&
        m_model->columnEditable(std::max(m_lastColumn, 0)))
        startEdit();
    // When the view passes this key on to a new editor, eventFilter sees the flag and does not
    // emit keyDown a second time.
    QScopedValueRollback<bool> inGridKey(m_inGridKey, true);
    QTableView::keyPressEvent(event);
}

bool DBGrid::eventFilter(QObject *watched, QEvent *event) {
    // Only key presses in the tracked editor are handled here. All other events go to the view's
    // own filter.
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!m_inGridKey) {
            key->ignore();
            emit keyDown(key);
            if (key->isAccepted())
                return true;
            // The event is accepted again so the editor handles the key as usual once the
            // listeners have left it.
            key->accept();
        }
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_Insert && mods == Qt::NoModifier) {
            insertRecord();
            return true;
        }
        if (key->key() == Qt::Key_Delete && mods == Qt::ControlModifier) {
            deleteRecord();
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent *event) {
    // dblClick is emitted after the view's own handling, which may already have started an editor.
    QTableView::mouseDoubleClickEvent(event);
    emit dblClick();
}

} // namespace platform

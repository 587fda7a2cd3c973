// A record set's state and its operations: open and close, navigation, edit, insert, post,
// cancel, delete and refresh, with their hooks, and the one channel of events to data
// sources and linked record sets. Reading the select's rows is in RecordRows.cpp, fields and
// values in RecordValues.cpp, the rows' bytes in RowCodec, the writing of rows in RowWriter.

#include "db/RecordSet.h"

#include "db/RowCodec.h"

#include <QScopeGuard>

namespace db {
namespace {

const QString kEmptySetMessage =
    QStringLiteral("No es posible realizar ésta operación en un DataSet vacío");

} // namespace

// The link of a linked record set to its master's data source. Once the master is on another
// record or state the linked set reads its rows again: once per happening, since each
// happening is told once.
class RecordSet::MasterLink : public DataLink {
public:
    explicit MasterLink(RecordSet &detail) : m_detail(detail) {}
    RecordSet &detail() const { return m_detail; }
    void dataEvent(DataEvent event, Field *) override {
        if (!m_detail.active())
            return;
        switch (event) {
        case DataEvent::ActiveChanged:
            if (dataSet() && dataSet()->active()) {
                if (dataSet()->m_linkedKeepSame && m_detail.holdsRowsForMaster())
                    m_detail.followMasterKeeping();
                else
                    m_detail.followMaster();
            }
            break;
        case DataEvent::DataSetChanged:
        case DataEvent::StateChanged:
            m_detail.followMaster();
            break;
        default:
            break;
        }
    }

private:
    RecordSet &m_detail;
};

RecordSet::RecordSet(Transaction &transaction, QString name)
    : m_transaction(transaction), m_name(std::move(name)) {
    m_writer.otherValue = [this](const QString &field, bool old) { return otherParam(field, old); };
}

RecordSet::~RecordSet() {
    setState(State::Inactive); // the sources stay, but hear no more of it
    m_rows.clear();
    for (DataSource *s : m_sources)
        s->m_dataSet = nullptr;
}

void RecordSet::setTableStatements(const QString &table, const QStringList &columns) {
    QStringList params, sets;
    for (const QString &c : columns) {
        params << u':' + c;
        sets << QStringLiteral("  %1 = :%1").arg(c);
    }
    for (int i = 0; i + 1 < sets.size(); ++i)
        sets[i] += u',';
    const QString list = columns.join(QStringLiteral(", "));
    insertSql = {QStringLiteral("insert into ") + table, QStringLiteral("  (") + list + u')',
                 QStringLiteral("values"),
                 QStringLiteral("  (") + params.join(QStringLiteral(", ")) + u')'};
    modifySql = QStringList{QStringLiteral("update ") + table, QStringLiteral("set")} + sets +
                QStringList{QStringLiteral("where"), QStringLiteral("  ID = :OLD_ID")};
    deleteSql = {QStringLiteral("delete from ") + table, QStringLiteral("where"),
                 QStringLiteral("  ID = :OLD_ID")};
    refreshSql = {QStringLiteral("Select ") + list, QStringLiteral("from ") + table + u' ',
                  QStringLiteral("where"), QStringLiteral("  ID = :ID")};
    m_writer.setTable(table, columns, modifySql);
}

void RecordSet::setMasterSource(DataSource *master) {
    if (!master) {
        m_masterLink.reset();
        return;
    }
    if (!m_masterLink)
        m_masterLink = std::make_unique<MasterLink>(*this);
    m_masterLink->setDataSource(master);
}

DataSource *RecordSet::masterSource() const {
    return m_masterLink ? m_masterLink->dataSource() : nullptr;
}

// ---------------------------------------------------------------- events

void RecordSet::tell(DataEvent event, Field *field) {
    if (m_filling)
        return;
    if (m_disabled > 0) {
        // Whatever happened meanwhile is told as one event: the set opened or closed, or
        // everything to be shown again.
        if (event == DataEvent::ActiveChanged || m_held == DataEvent::ActiveChanged)
            m_held = DataEvent::ActiveChanged;
        else if (event == DataEvent::DataSetChanged || event == DataEvent::StateChanged ||
                 event == DataEvent::RecordChanged)
            m_held = DataEvent::DataSetChanged;
        return;
    }
    const QList<DataSource *> sources = m_sources;
    for (DataSource *s : sources)
        if (m_sources.contains(s))
            s->notify(event, field);
}

void RecordSet::disableControls() {
    ++m_disabled;
}

void RecordSet::enableControls() {
    if (m_disabled > 0 && --m_disabled == 0 && m_held) {
        const DataEvent event = *m_held;
        m_held.reset();
        tell(event);
    }
}

// Every change of state goes through here; the operation that changes it tells what came of
// it once it is over. The new state starts unmodified; out of an edit or insert the record
// being edited is let go.
void RecordSet::setState(State state) {
    m_state = state;
    m_modified = false;
    if (state != State::Edit && state != State::Insert)
        m_buffer.clear();
}

// Before this set moves, posts, deletes, or starts an edit or insert, every open record set
// linked to it resolves its own pending record (posted when changed, else cancelled): the
// operation is asked of them, as the controls are asked for their text, and a refusal stops
// this set's operation before it begins. What they are told afterwards comes as an event.
void RecordSet::settleLinkedSets() {
    const QList<DataSource *> sources = m_sources;
    for (DataSource *s : sources) {
        const QList<DataLink *> links = s->m_links;
        for (DataLink *l : links)
            if (auto *link = dynamic_cast<MasterLink *>(l); link && link->detail().active())
                link->detail().checkBrowseMode();
    }
}

// The master is on another record or state. What this set still holds pending was begun for
// the master's previous record, and reading the rows again lets it go; when the master
// settled first (a move, a post, an edit) there is nothing left to let go.
void RecordSet::followMaster() {
    letRowsGo();
    readFromStart();
    tell(DataEvent::ActiveChanged);
    runOpenHooks();
}

// Whether the rows held are those a read for the master's current record would bring: read
// with the same parameter values, under this attachment, none of them pending an edit. Rows
// let go at the front (a unidirectional set) or read from the end are not all there.
bool RecordSet::holdsRowsForMaster() const {
    return active() && !editing() && !m_openKey.isEmpty() && m_base == 0 && m_tailStart < 0 &&
           m_select && m_select->prepared() &&
           m_openedOn == m_transaction.database().attachmentNumber() &&
           selectKey(*m_select) == m_openKey;
}

// The master went back to the record these rows were read for (see Linked::KeepSame): the set
// is put where a read would leave it, and told as a read would tell it.
void RecordSet::followMasterKeeping() {
    setCurrent(m_rows.empty() ? -1 : 0);
    m_bof = true;
    tell(DataEvent::ActiveChanged);
    runOpenHooks();
}

Statement &RecordSet::prepared(std::unique_ptr<Statement> &stmt, const QStringList &sql) {
    return preparedIn(stmt, m_transaction, sql);
}

void RecordSet::checkActive() const {
    if (!active())
        throw DatabaseError(
            QStringLiteral("No es posible realizar esta operación en '%1' cerrado").arg(m_name));
}

void RecordSet::checkWritable() const {
    checkActive();
    if (readOnly() || m_unidirectional)
        throw DatabaseError(
            QStringLiteral("No es posible modificar '%1': es de solo lectura").arg(m_name));
}

RowWriter::Texts RecordSet::texts() const {
    return RowWriter::Texts{insertSql, modifySql, deleteSql, refreshSql};
}

// The current record as the database holds it now; none when it is gone.
std::optional<RecordSet::Row> RecordSet::readCurrent() {
    if (std::optional<QByteArray> now = m_writer.read(texts(), m_rows[size_t(m_cur)].data))
        return withCalc(std::move(*now));
    return std::nullopt;
}

// ---------------------------------------------------------------- open and close

void RecordSet::setUnidirectional(bool unidirectional) {
    if (active())
        throw DatabaseError(
            QStringLiteral("No es posible cambiar el modo de lectura de '%1' abierto").arg(m_name));
    m_unidirectional = unidirectional;
}

void RecordSet::open() {
    if (active())
        return;
    if (m_preread)
        openPreread();
    else if (!m_referenceList || !restoreKept())
        readFromStart();
    tell(DataEvent::ActiveChanged);
    runOpenHooks();
}

void RecordSet::runOpenHooks() {
    if (afterOpen)
        afterOpen(*this);
    if (!m_rows.empty())
        runAfterScroll();
}

void RecordSet::close() {
    if (!active())
        return;
    letRowsGo();
    tell(DataEvent::ActiveChanged);
}

// ---------------------------------------------------------------- navigation

void RecordSet::runAfterScroll() {
    if (afterScroll)
        afterScroll(*this);
}

void RecordSet::setCurrent(int row) {
    m_cur = row;
    m_bof = row <= 0 && m_base == 0;
    m_eof = m_rows.empty();
    letEarlierRowsGo();
}

// In steps of some rows, not one by one: each step moves the rows kept ahead down the table.
void RecordSet::letEarlierRowsGo() {
    constexpr int kStep = 64;
    if (!m_unidirectional || m_cur < kStep)
        return;
    m_rows.erase(m_rows.begin(), m_rows.begin() + m_cur);
    m_next -= m_cur;
    m_base += m_cur;
    m_cur = 0;
}

// A unidirectional set going back to a row it has let go: the select is read again.
void RecordSet::reopenAt(int row) {
    letRowsGo();
    readFromStart();
    if (afterOpen)
        afterOpen(*this);
    while (recNo() < row && (m_cur + 1 < int(m_rows.size()) || fetchRow()))
        setCurrent(m_cur + 1);
    m_bof = row <= 0;
    tell(DataEvent::DataSetChanged);
    if (!m_rows.empty())
        runAfterScroll();
}

// The one step before every operation that reads or writes rows. After a lost connection
// the database is attached again, and rows read under the lost attachment are read again
// (see reopenIfStale). For a move, linked sets then settle their pending records and this
// set's own is posted; a record held through the loss is saved first and the rows are read
// again after it.
void RecordSet::beforeOperation(Step step) {
    if (step == Step::OnRow) {
        // A row that is gone is not replaced by another: the operation is refused.
        const QVariant id = editing() ? QVariant() : currentKey();
        if (!reopenIfStale())
            throw DatabaseError(
                m_writer.deletedMessage(id, QStringLiteral(" mientras se recuperaba la conexión.")),
                Refusal::Kind::DeletedByOtherDesk);
        return;
    }
    reopenIfStale();
    if (step != Step::Move)
        return;
    checkActive();
    settleLinkedSets();
    checkBrowseMode();
    reopenIfStale();
}

// Rows read under an attachment that has since been lost may be cut short (the cursor died
// with it) or out of date: the set reads again and comes back to the same row, by its ID
// where it has one, telling its dependents once. A set holding an edit keeps it; it reads
// again once the edit is over. Answers false when that row is no longer there (another desk
// deleted it). Only beforeOperation calls it: it is where the connection is attached again.
bool RecordSet::reopenIfStale() {
    Database &db = m_transaction.database();
    db.ensureAttached();
    if (!active() || editing() || m_openedOn == db.attachmentNumber())
        return true;
    const QVariant key = currentKey();
    const int row = recNo();
    letRowsGo();
    readFromStart();
    bool found = true;
    if (!key.isNull()) {
        const Field &id = field(QStringLiteral("ID"));
        int at = -1;
        for (int i = 0; i < int(m_rows.size()) || fetchRow(); ++i)
            if (sameValue(rowValue(m_rows[size_t(i)], id), key, id.type())) {
                at = i;
                break;
            }
        found = at >= 0;
        setCurrent(found ? at : (m_rows.empty() ? -1 : 0));
    } else {
        while (row > 0 && recNo() < row && (m_cur + 1 < int(m_rows.size()) || fetchRow()))
            setCurrent(m_cur + 1);
    }
    tell(DataEvent::ActiveChanged);
    runOpenHooks();
    return found;
}

void RecordSet::checkBrowseMode() {
    if (!editing())
        return;
    // Text still pending in a control counts as a change.
    tell(DataEvent::UpdateData);
    if (m_modified)
        postRecord();
    else
        cancel();
}

void RecordSet::first() {
    beforeOperation(Step::Move);
    if (m_base > 0)
        return reopenAt(0);
    // Opened on its last rows, the set may not have read its first yet (see readTail).
    setCurrent(firstRow());
    m_bof = true;
    tell(DataEvent::DataSetChanged);
    runAfterScroll();
}

void RecordSet::last() {
    beforeOperation(Step::Move);
    if (m_unidirectional) {
        // Each row fetched becomes current, so that the rows behind it are let go.
        while (fetchRow()) {
            m_cur = int(m_rows.size()) - 1;
            letEarlierRowsGo();
        }
    } else if (!readTail())
        fetchAll();
    setCurrent(int(m_rows.size()) - 1);
    m_eof = true;
    tell(DataEvent::DataSetChanged);
    runAfterScroll();
}

void RecordSet::moveBy(int distance) {
    beforeOperation(Step::Move);
    // Into rows not read yet (see readTail): they are read first, in order.
    if (m_tailStart >= 0 && m_cur + distance < m_tailStart && m_cur + distance >= m_next)
        fillGap(m_cur + distance);
    const int from = m_cur;
    int target = m_cur + distance;
    if (target < 0 && m_base > 0)
        return reopenAt(std::max(0, m_base + target));
    while (target >= int(m_rows.size()) && fetchRow()) {
    }
    m_eof = m_bof = false;
    if (target >= int(m_rows.size())) {
        target = int(m_rows.size()) - 1;
        m_eof = true;
    }
    if (target < 0) {
        target = m_rows.empty() ? -1 : 0;
        m_bof = true;
    }
    m_cur = target;
    if (m_rows.empty())
        m_eof = m_bof = true;
    const int moved = m_cur - from;
    letEarlierRowsGo();
    if (moved != 0) {
        tell(DataEvent::DataSetChanged);
        runAfterScroll();
    }
}

void RecordSet::next() {
    moveBy(1);
}
void RecordSet::prior() {
    moveBy(-1);
}
void RecordSet::moveTo(int row) {
    moveBy(row - recNo());
}

bool RecordSet::locate(const QString &fieldName, const QVariant &value) {
    beforeOperation(Step::Move);
    const Field &f = field(fieldName);
    const QVariant wanted = value.isNull() ? QVariant() : f.convert(value);
    // The rows are compared as they are kept, without making each one current: the
    // after-scroll hook (which may re-query lists) runs once, on the record where the search
    // ends, and linked sets and controls hear of that record once.
    int found = -1;
    if (!m_keyOrder.isEmpty() && &f == &field(m_keyOrder) && !wanted.isNull()) {
        const int saved = m_cur;
        const std::optional<qint64> savedKey =
            saved >= 0 && !m_rows[size_t(saved)].data.isNull()
                ? std::optional<qint64>(keyOf(m_rows[size_t(saved)]))
                : std::nullopt;
        found = findKey(wanted.toLongLong());
        // Reading from the key may have read the rows from the end again: the row the set
        // was on is found again by its key.
        int at = found >= 0 ? found : savedKey ? indexOfKey(*savedKey) : -1;
        if (at < 0)
            at = firstRow();
        setCurrent(at);
    } else {
        const int saved = m_cur;
        for (int i = 0; i < int(m_rows.size()) || fetchRow(); ++i)
            if (sameValue(valueAt(i, f), wanted, f.type())) {
                found = i;
                break;
            }
        setCurrent(found >= 0 ? found : saved);
    }
    // Told after the hook, so that controls show what it re-queried; told even when the hook
    // raises, since the record has moved all the same.
    try {
        if (m_cur >= 0)
            runAfterScroll();
    } catch (...) {
        tell(DataEvent::DataSetChanged);
        throw;
    }
    tell(DataEvent::DataSetChanged);
    return found >= 0;
}

// The first row, read when it is a place not read yet; -1 in an empty set.
int RecordSet::firstRow() {
    if (m_rows.empty() && !fetchRow())
        return -1;
    if (m_rows.front().data.isNull())
        fillGap(0);
    return m_rows.empty() ? -1 : 0;
}

void RecordSet::openLast() {
    openPositioned(std::nullopt);
}

bool RecordSet::openOn(const QVariant &key, Linked linked) {
    m_linkedKeepSame = linked == Linked::KeepSame;
    const auto done = qScopeGuard([this] { m_linkedKeepSame = false; });
    if (key.isNull()) {
        open();
        return false;
    }
    return openPositioned(key.toLongLong());
}

bool RecordSet::openPositioned(std::optional<qint64> key) {
    if (active())
        close();
    if (m_keyOrder.isEmpty() || m_referenceList || m_unidirectional) {
        open();
        if (!key) {
            last();
            return true;
        }
        return locate(m_keyOrder.isEmpty() ? QStringLiteral("ID") : m_keyOrder, *key);
    }
    beginRead(true);
    int at = -1;
    try {
        if (!key) {
            if (!readTail())
                fetchAll();
            at = int(m_rows.size()) - 1;
        } else {
            at = findKey(*key);
        }
        if (at < 0)
            at = firstRow();
    } catch (...) {
        letRowsGo();
        throw;
    }
    setCurrent(at);
    if (!key)
        m_eof = true;
    tell(DataEvent::ActiveChanged);
    // The move that open() and last() or locate() would make runs the hook even on an empty
    // set: the rules hung on it see there is no row.
    if (afterOpen)
        afterOpen(*this);
    runAfterScroll();
    return !key || (at >= 0 && keyOf(m_rows[size_t(at)]) == *key);
}

// ---------------------------------------------------------------- editing

void RecordSet::edit() {
    if (editing())
        return;
    beforeOperation(Step::OnRow);
    checkWritable();
    if (m_rows.empty()) {
        insert();
        return;
    }
    settleLinkedSets();
    // The edit starts from the row as saved now, not as this desk read it some time ago, and
    // the rules and the controls see that row.
    if (!refreshSql.isEmpty()) {
        const std::optional<Row> now = readCurrent();
        if (!now) {
            const QString message = m_writer.deletedMessage(
                currentKey(), QStringLiteral("; la lista ya no lo muestra."));
            dropCurrent();
            throw DatabaseError(message, Refusal::Kind::DeletedByOtherDesk);
        }
        if (now->data != m_rows[size_t(m_cur)].data) {
            m_rows[size_t(m_cur)] = *now;
            tell(DataEvent::RecordChanged);
        }
    }
    if (beforeEdit)
        beforeEdit(*this);
    const Row &row = m_rows[size_t(m_cur)];
    m_buffer.resize(int(m_dataFields.size()) + m_calcCount);
    for (size_t i = 0; i < m_dataFields.size(); ++i)
        m_buffer[int(i)] = rowcodec::value(row.data, int(i), m_dataFields[i]->type());
    for (int i = 0; i < m_calcCount; ++i)
        m_buffer[int(m_dataFields.size()) + i] = row.calc.value(i);
    setState(State::Edit);
    tell(DataEvent::StateChanged);
    if (afterEdit)
        afterEdit(*this);
}

// The current row is gone from the database: gone from the set too, and the record that
// takes its place is shown.
void RecordSet::dropCurrent() {
    eraseCurrentRow();
    tell(DataEvent::DataSetChanged);
    runAfterScroll();
}

// Takes the current row out of the set; the row after it becomes current, or the new last.
void RecordSet::eraseCurrentRow() {
    eraseRow(m_cur);
    if (m_tailStart >= int(m_rows.size()))
        fillGap(); // the rows read from the end are gone: the last row is one not read yet
    // Past the end, a row the cursor brings takes the place; while rows are left to read
    // before the rows read from the end, those are the last ones.
    while (m_tailStart < 0 && m_cur >= int(m_rows.size()) && fetchRow()) {
    }
    if (m_cur >= int(m_rows.size()))
        m_cur = int(m_rows.size()) - 1;
    setCurrent(m_cur);
}

void RecordSet::insert() {
    beforeOperation(Step::Change);
    checkWritable();
    settleLinkedSets();
    checkBrowseMode();
    insertAt(false);
}

void RecordSet::insertAt(bool atEnd) {
    if (beforeInsert)
        beforeInsert(*this);
    // A new record goes among rows read in order: past the cursor, the rows not read yet are
    // read first.
    if (m_tailStart >= 0 && m_cur >= m_next)
        fillGap();
    const int saved = m_cur;
    const int pos = atEnd ? int(m_rows.size()) : (m_cur < 0 ? 0 : m_cur);
    m_buffer = QVector<QVariant>(int(m_dataFields.size()) + m_calcCount);
    // The new record's row holds nulls until the post: whoever reads it meanwhile (a grid,
    // a lookup into this set) reads a row like any other.
    insertRow(pos, encode(m_buffer));
    m_cur = pos;
    setState(State::Insert);
    m_filling = true;
    try {
        if (!generatorName.isEmpty()) {
            if (Field *id = findField(generatorField); id && id->isNull())
                id->setValue(generatorValue(m_transaction, generatorName, 1));
        }
        if (onNewRecord)
            onNewRecord(*this);
    } catch (...) {
        m_filling = false;
        eraseRow(pos);
        m_cur = saved;
        setState(State::Browse);
        throw;
    }
    m_filling = false;
    m_modified = false; // defaults alone are no change
    m_eof = m_bof = false;
    tell(DataEvent::DataSetChanged);
    if (afterInsert)
        afterInsert(*this);
    runAfterScroll();
}

void RecordSet::append() {
    beforeOperation(Step::Change);
    checkWritable();
    settleLinkedSets();
    checkBrowseMode();
    fetchAll();
    insertAt(true);
}

void RecordSet::post() {
    beforeOperation(Step::Change);
    tell(DataEvent::UpdateData);
    postRecord();
}

// The post itself, once the controls have written their pending text.
void RecordSet::postRecord() {
    if (!editing())
        return;
    settleLinkedSets();
    if (beforePost)
        beforePost(*this);
    const bool inserting = m_state == State::Insert;
    Row posted;
    try {
        for (Field *f : m_dataFields)
            if (f->required() && f->isNull()) {
                tell(DataEvent::FocusField, f);
                throw DatabaseError(
                    QStringLiteral("Es necesario que el campo '%1' contenga algún valor")
                        .arg(f->name()));
            }
        // Encoded once: the statement sends the bytes the row keeps.
        Row edited = encode(m_buffer);
        if (inserting) {
            m_writer.insert(texts(), edited.data);
            posted = std::move(edited);
        } else {
            RowWriter::Saved saved =
                m_writer.update(texts(), m_rows[size_t(m_cur)].data, edited.data);
            if (saved.refusal) {
                if (saved.seenAgain) {
                    // The edit goes on from the row as it is now.
                    m_rows[size_t(m_cur)] = withCalc(saved.row);
                    for (size_t i = 0; i < m_dataFields.size(); ++i)
                        m_buffer[int(i)] =
                            rowcodec::value(saved.edited, int(i), m_dataFields[i]->type());
                    calculate();
                    tell(DataEvent::RecordChanged);
                }
                throw *saved.refusal;
            }
            posted = withCalc(std::move(saved.row));
        }
    } catch (const DatabaseError &e) {
        if (onPostError)
            onPostError(*this, e);
        throw;
    }
    m_rows[size_t(m_cur)] = std::move(posted);
    m_openKey.clear(); // a read would place the row by the select's order: see holdsRowsForMaster
    setState(State::Browse);
    tell(DataEvent::DataSetChanged);
    if (afterPost)
        afterPost(*this);
}

void RecordSet::cancel() {
    if (!editing())
        return;
    const bool inserting = m_state == State::Insert;
    if (inserting) {
        eraseRow(m_cur);
        if (m_cur >= int(m_rows.size()))
            m_cur = int(m_rows.size()) - 1;
    }
    setCurrent(m_cur);
    setState(State::Browse);
    tell(DataEvent::DataSetChanged);
    if (afterCancel)
        afterCancel(*this);
    if (inserting)
        runAfterScroll();
}

void RecordSet::remove() {
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    beforeOperation(Step::OnRow);
    checkWritable();
    if (m_rows.empty())
        throw DatabaseError(kEmptySetMessage);
    settleLinkedSets();
    m_writer.remove(texts(), m_rows[size_t(m_cur)].data);
    m_openKey.clear();
    eraseCurrentRow();
    setState(State::Browse);
    tell(DataEvent::DataSetChanged);
    if (afterDelete)
        afterDelete(*this);
    runAfterScroll();
}

void RecordSet::refresh() {
    beforeOperation(Step::Change);
    checkActive();
    checkBrowseMode();
    if (m_rows.empty())
        return;
    if (refreshSql.isEmpty()) {
        const int saved = m_cur;
        letRowsGo();
        readFromStart();
        if (afterOpen)
            afterOpen(*this);
        while (saved >= int(m_rows.size()) && fetchRow()) {
        }
        setCurrent(qMin(saved, int(m_rows.size()) - 1));
        tell(DataEvent::DataSetChanged);
        return;
    }
    if (std::optional<Row> now = readCurrent()) {
        m_rows[size_t(m_cur)] = std::move(*now);
        tell(DataEvent::DataSetChanged);
    } else {
        dropCurrent(); // gone from the database: gone from the set
    }
}

} // namespace db

#pragma once

#include "db/DataSource.h"
#include "db/Field.h"
#include "db/RowCodec.h"
#include "db/RowWriter.h"

#include <QMap>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace db {

enum class State { Inactive, Browse, Edit, Insert };

// The rows of one select with one current record, editable through five SQL texts
// (select, insert, modify, delete, refresh) when they are given, read-only otherwise.
// Rows are fetched on demand; recordCount() is the number fetched so far.
class RecordSet {
public:
    RecordSet(Transaction &transaction, QString name);
    virtual ~RecordSet();
    RecordSet(const RecordSet &) = delete;
    RecordSet &operator=(const RecordSet &) = delete;

    const QString &name() const { return m_name; }
    Transaction &transaction() const { return m_transaction; }

    // SQL, one list entry per line.
    QStringList selectSql;
    QStringList insertSql;
    QStringList modifySql;
    QStringList deleteSql;
    QStringList refreshSql;
    QString generatorName;
    QString generatorField = QStringLiteral("ID");
    bool readOnly() const { return insertSql.isEmpty() && modifySql.isEmpty(); }
    // A unidirectional set keeps only the rows from shortly before its current one on: as it
    // moves it lets the earlier rows go, so that reading a list of any length through once (a
    // report's listing) holds a few hundred rows at most. Row numbers stay those of the whole
    // select; going back to a row let go reads the select again from its start. Such a set
    // is not edited. Set while the set is closed.
    void setUnidirectional(bool unidirectional);
    bool unidirectional() const { return m_unidirectional; }
    // A reference list: its rows do not change while the program runs. Opened again with a
    // select and parameters whose rows it has read whole before, it shows those rows again
    // instead of reading them from the database (a list of municipalities, back on a
    // province it has shown). Set while the set is closed.
    void setReferenceList(bool reference);
    // A list its owner opens once it has given it its parameters (the municipalities of the
    // current installation's province): binding a lookup field to it leaves it closed, and
    // the lookup reads null until it is open, instead of its being read once with none.
    void setOwnerOpens(bool ownerOpens) { m_ownerOpens = ownerOpens; }
    bool referenceList() const { return m_referenceList; }
    // A set whose select orders its rows by a unique integer key, ascending, in its last line
    // (DSinstalacion by ID, "order by ID"), does not limit them (no first, skip or rows) and,
    // if it has a where clause, ends with it (no group by, union or plan after it):
    // moving to the last row reads how many rows there are and the last `tailRows` of
    // them, not every row before; those are read, in order, as soon as any of them is needed
    // (a move back past the rows read, a search, a grid). Row numbers and the record count
    // are those of the whole select. Locating a key not read yet reads the rows from it to
    // the last in the same way, when, by the spread of the keys, they look fewer than those
    // before it still to be read.
    // `keysHead`, when given, stands for the select's first line where only the rows are
    // counted and the keys sought: a head with the key alone and no more than the tables that
    // decide which rows there are, for a select whose other columns cost the server work
    // (names joined from a reference table). Set while the set is closed.
    void setKeyOrder(const QString &keyField, int tailRows = 64, const QString &keysHead = {});
    // Sets the insert, modify, delete and refresh texts over one table's columns, in order:
    // every column from the parameter of its name, the row found by :OLD_ID (:ID to refresh).
    void setTableStatements(const QString &table, const QStringList &columns);

    // Parameters of the select: found by name without regard to case.
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;

    // A linked record set fills its parameters from the master's fields of the same names
    // and is reopened whenever the master opens, moves, starts an edit or insert, posts,
    // cancels or refreshes.
    void setMasterSource(DataSource *master);
    DataSource *masterSource() const;

    // Fields. With none declared, opening creates one per column.
    Field &addField(const QString &name, FieldType type, int size = 0, bool required = false);
    Field &addLookupField(const QString &name, FieldType type, int size, const QString &keyField,
                          RecordSet &lookupDataSet, const QString &lookupKeyField,
                          const QString &lookupResultField);
    Field &addCalculatedField(const QString &name, FieldType type, int size = 0);
    Field &field(const QString &name) const; // raises when there is none
    Field *findField(const QString &name) const;
    Field &operator[](const QString &name) const { return field(name); }
    int fieldCount() const { return int(m_fields.size()); }
    Field &fieldAt(int i) const { return *m_fields[size_t(i)]; }

    // State.
    State state() const { return m_state; }
    bool active() const { return m_state != State::Inactive; }
    bool editing() const { return m_state == State::Edit || m_state == State::Insert; }
    bool modified() const { return m_modified; }
    bool isEmpty() const { return m_rows.empty(); }
    int recordCount() const { return m_base + int(m_rows.size()); }
    int recNo() const { return m_cur < 0 ? -1 : m_base + m_cur; } // 0-based; -1 with none
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool allFetched() const { return m_fetchedAll; }
    // Whether a row follows the current one; reads one row ahead when none is fetched yet.
    bool hasNextRow();

    // Operations.
    void open();
    // A set ordered by its key (setKeyOrder): opens on its last row, or on the row of key
    // `key`, reading the rows from the end that reach it rather than every row before it
    // (see setKeyOrder), as open() followed by last() or by locate() on the key would end:
    // the set, its controls and linked sets hear of that row once, and the after-scroll hook
    // runs once, there, not on the first row before. Without that row the set is on its first
    // row and openOn answers false. A set with no key order opens and moves as those would,
    // locating its ID field.
    // With Linked::KeepSame, a set linked to this one that holds the rows it read with the
    // very parameters the row of `key` gives it keeps them rather than read them again: for a
    // set going back to the row its linked sets were read for moments before (a list narrowed
    // to one row and opened whole again on it). Such a set is put on its first row, and it,
    // its controls and its hooks hear of it as of a read.
    enum class Linked { ReadAgain, KeepSame };
    void openLast();
    bool openOn(const QVariant &key, Linked linked = Linked::ReadAgain);
    // Opens each closed set of `sets` in turn as open() would, with the rows of those that
    // can be read so (of one transaction, no master, a select without parameters, only
    // declared fields, none a BLOB) read with one statement that runs their selects one after
    // another: a dozen small lists cost the round trips of one. Should that statement fail
    // (a value longer than its field declares), each set reads its own select.
    static void openTogether(const std::vector<RecordSet *> &sets);
    void close();
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int distance);
    void moveTo(int row);
    bool locate(const QString &fieldName, const QVariant &value);
    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void remove(); // delete
    void refresh();
    void checkBrowseMode();
    void fetchAll();
    bool fetchMore(int count); // false when no row came

    // For grids: the value of a field in any fetched row (lookups computed).
    QVariant valueAt(int row, const Field &field) const;

    // While controls are disabled, data sources and linked record sets hear nothing; enabling
    // them again tells them once.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    // Hooks. A hook that raises stops the operation where it is.
    using Hook = std::function<void(RecordSet &)>;
    Hook beforeInsert, onNewRecord, afterInsert, beforeEdit, afterEdit, beforePost, afterPost,
        afterCancel, afterDelete, afterOpen, afterScroll, onCalcFields;
    // An error of the required check or of the statement during a post. The hook may raise
    // (Abort for the silent abort); when it returns, the error passes on.
    std::function<void(RecordSet &, const DatabaseError &)> onPostError;

private:
    friend class Field;
    friend class DataSource;
    class MasterLink;
    struct Row {
        QByteArray data;        // data fields, compact (see RowCodec.h)
        QVector<QVariant> calc; // calculated fields
    };

    // The one channel to data sources, their controls and linked record sets: each happening
    // is told once, as it ends (see DataEvent).
    void tell(DataEvent event, Field *field = nullptr);
    void setState(State state);
    // A linked set following its master to another record or state: it reads its rows again.
    void followMaster();
    bool holdsRowsForMaster() const;
    void followMasterKeeping();
    void settleLinkedSets();
    void postRecord();
    Statement &prepared(std::unique_ptr<Statement> &stmt, const QStringList &sql);
    void checkActive() const;
    // What an operation needs settled before it runs (see beforeOperation).
    enum class Step {
        Change, // insert, append, post, refresh
        OnRow,  // edit, delete: the current row must still be there
        Move    // first, last, moves, locate: linked sets settle, this set's record is posted
    };
    void beforeOperation(Step step);
    bool reopenIfStale();
    void checkWritable() const;
    // To the select's columns; without one (rows read by openTogether), the declared fields
    // in their order.
    void bindFields(bool toSelect = true);
    // Opening and closing without a word to dependents or hooks: the operations that read
    // the select again tell once what came of it.
    void readFromStart();
    void beginRead(bool selectWhenNeeded = false);
    Statement &preparedSelect();
    void letRowsGo();
    void runOpenHooks();
    bool fetchRow();
    void setCurrent(int row);
    void runAfterScroll();
    void letEarlierRowsGo();
    void reopenAt(int row);
    void insertAt(bool atEnd);
    void dropCurrent();
    void eraseCurrentRow();
    RowWriter::Texts texts() const;
    std::optional<Row> readCurrent();
    Row withCalc(QByteArray data);
    // Runs onCalcFields for `row` (its calculated fields written there); nothing without any.
    void calcFields(Row &row);
    void fillSelectParams(Statement &stmt);
    QVariant selectParam(const QString &name) const;
    QString selectKey(const Statement &select) const;
    bool restoreKept();
    void browseWholeRows();
    bool readTail(std::optional<qint64> from = std::nullopt);
    int indexOfKey(qint64 key) const;
    int findKey(qint64 key);
    int firstRow();
    bool openPositioned(std::optional<qint64> key);
    bool readableTogether(const Transaction &transaction) const;
    static void readTogether(const std::vector<RecordSet *> &sets);
    void openPreread();
    void place(Row row);
    void dropGap();
    void fillGap(int index = -1);
    void insertRow(int pos, Row row);
    void eraseRow(int pos);
    qint64 keyOf(const Row &row) const;
    void keepRows();
    QVariant otherParam(const QString &name, bool old) const;
    void calculate();
    void storeValue(Field &f, const QVariant &value);
    QVariant rowValue(const Row &row, const Field &f) const;
    Row encode(const QVector<QVariant> &values) const;
    QVariant currentValue(const Field &f) const;
    QVariant lookupValue(const Field &f, const QVariant &key) const;
    QVariant currentKey() const;

    Transaction &m_transaction;
    QString m_name;
    std::vector<std::unique_ptr<Field>> m_fields;
    int m_declaredCount = 0; // fields declared by the program; the rest are per-open defaults
    QMap<QString, QVariant> m_params;
    std::unique_ptr<MasterLink> m_masterLink;
    QList<DataSource *> m_sources;

    std::unique_ptr<Statement> m_select, m_previousSelect, m_tailStmt, m_lastStmt;
    rowcodec::RowStore m_store; // the bytes of the rows fetched since the open
    std::vector<Row, rowcodec::LargeAllocator<Row>> m_rows; // after the store: let go first
    std::vector<Field *> m_dataFields;                      // in row order
    RowWriter m_writer{m_transaction, m_name, m_dataFields};
    QVector<int> m_columnOf;                  // per data field: its column of the select
    std::vector<rowcodec::ColumnPlan> m_plan; // how a fetched message becomes a row
    QVector<QVariant> m_buffer;               // the record being edited or inserted: data then calc
    Row *m_calcRow = nullptr;                 // the row being calculated after a fetch
    int m_calcCount = 0;

    State m_state = State::Inactive;
    bool m_modified = false;
    int m_cur = -1; // index into m_rows
    int m_base = 0; // rows a unidirectional set has let go: the row number of m_rows[0]
    // Read from the end (see readTail): the key the rows are ordered by, how many are read
    // from the end, the place of the next row the cursor brings and of the first row read
    // from the end (-1 when none); the places between them hold rows not read yet.
    QString m_keyOrder, m_keysHead;
    int m_tailRows = 64;
    int m_next = 0;
    int m_tailStart = -1;
    bool m_tailRead = false;
    qint64 m_tailFirst = 0, m_tailLast = 0; // the keys read from the end
    bool m_unidirectional = false;
    bool m_eof = true, m_bof = true;
    bool m_fetchedAll = false;
    bool m_cursorPending = false; // prepared and bound; the cursor opens at the first fetch
    bool m_selectPending = false; // with it, the select is prepared then too (see beginRead)
    // The rows openTogether read for the set while it opens the sets one by one, and the
    // attachment it read them under.
    std::optional<std::vector<QByteArray>> m_preread;
    int m_prereadOn = 0;
    int m_openedOn = 0; // the attachment the rows were read under
    int m_disabled = 0;
    // Told while controls were disabled: the event enabling them tells instead.
    std::optional<DataEvent> m_held;
    // A reference list's rows read whole, by the select and parameters that read them.
    bool m_referenceList = false;
    bool m_ownerOpens = false;
    QString m_openKey; // of the rows open now (reference lists and linked sets)
    struct KeptRows {
        QString key;
        std::vector<Row> rows;
    };
    std::vector<KeptRows> m_kept;
    // While an insert fills its new record, dependents hear nothing: they are told once the
    // record is there, or not at all when the insert is undone.
    bool m_filling = false;
    // While openOn runs with Linked::KeepSame.
    bool m_linkedKeepSame = false;
};

} // namespace db

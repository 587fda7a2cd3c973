#pragma once

#include "db/Errors.h"
#include "db/Statement.h"

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace db {

class Field;

// Two values of a field's type are the same value (null only with null).
bool sameValue(const QVariant &a, const QVariant &b, FieldType type);

// Writes the rows of one record set back to the database and reads one row again. It works
// on rows as the row codec keeps them (the data fields, in the order of `fields`) and knows
// nothing of the set's cursor or current record: what it is given is the row as read and
// the row as edited; what it answers is the row as saved, or a refusal.
//
// Several desks share the database, and each keeps the rows it read for as long as it likes:
// a save writes only the columns this desk changed, and only if no other desk has changed
// them since this desk read them (their old values are in the where clause); an update or
// delete that touched no row met a row another desk deleted. Either is refused, and the edit
// stays with the caller, to be saved again or dropped.
class RowWriter {
public:
    // `fields` are the set's data fields in row order; they are read at each call.
    RowWriter(Transaction &transaction, const QString &setName, const std::vector<Field *> &fields);
    ~RowWriter();
    RowWriter(const RowWriter &) = delete;
    RowWriter &operator=(const RowWriter &) = delete;

    // The statements' parameters that name no data field (a lookup or calculated field):
    // their value in the record being written, or with `old`, in the row as read.
    std::function<QVariant(const QString &name, bool old)> otherValue;

    // Saves go column by column over `table` while the set's modify text is `modifySql`, the
    // one made over the table's columns; a modify text of the program's own runs as it stands.
    void setTable(const QString &table, const QStringList &columns, const QStringList &modifySql);

    // The texts a call runs, as the set holds them at that moment.
    struct Texts {
        const QStringList &insert, &modify, &remove, &refresh;
    };

    // Runs the insert text for `row`; answers the row as saved.
    QByteArray insert(const Texts &sql, const QByteArray &row);

    // What a save came to. With no refusal, `row` is the row as saved. When the save met
    // another desk's work on the row, it read the row again (`seenAgain`): `row` is the row
    // as the database held it then, and `edited` the edit moved onto it (the columns this
    // desk changed keep its values, the others show the other desk's); a refusal then says
    // why nothing was saved.
    struct Saved {
        QByteArray row;
        QByteArray edited;
        std::optional<DatabaseError> refusal;
        bool seenAgain = false;
    };
    // Saves `edited`, which was read as `read`. Raises the engine's errors that concern no
    // other desk.
    Saved update(const Texts &sql, const QByteArray &read, const QByteArray &edited);

    // Deletes the row read as `read`; raises when another desk deleted it first. A deletion
    // that waited for another desk's save of the same row goes again once that save is in.
    void remove(const Texts &sql, const QByteArray &read);

    // The row as the database holds it now, by the refresh text; none when it is gone. The
    // fields the text does not return keep their value in `row`.
    std::optional<QByteArray> read(const Texts &sql, const QByteArray &row);

    // The slot of the ID data field; -1 without one.
    int keySlot() const;
    // "Another desk deleted this record (set, ID n)" followed by `then`.
    QString deletedMessage(const QVariant &key, const QString &then) const;
    QString deletedMessage(const QByteArray &row, const QString &then) const;

private:
    bool columnWise(const Texts &sql) const;
    QVector<int> tableColumnSlots() const;
    Statement &prepared(std::unique_ptr<Statement> &stmt, const QStringList &sql);
    void fillParams(Statement &stmt, const QByteArray *read, const QByteArray *edited);
    QByteArray rowFrom(const Statement &s, const QByteArray &rest) const;
    bool written(Statement &s, const QByteArray &read) const;
    Statement &updateStatement(const QVector<int> &changed, const QVector<int> &tableCols);

    Transaction &m_transaction;
    QString m_setName;
    const std::vector<Field *> &m_fields;
    QString m_table;
    QStringList m_columns;
    QStringList m_modifySql;
    std::unique_ptr<Statement> m_insert, m_modify, m_delete, m_refresh;
    // Column-wise updates, kept by text: a desk changes few combinations.
    std::map<QString, std::unique_ptr<Statement>> m_updates;
};

} // namespace db

// Opening several record sets with one statement: the rows of every set that can be read so
// come from one EXECUTE BLOCK that runs each set's select in turn, so that a dozen small lists
// cost one prepare and one run rather than a prepare and a run each.

#include "db/RecordSet.h"

#include "db/RowCodec.h"

#include <QScopeGuard>

#include <algorithm>

namespace db {

namespace {

// One output column of the block, shared by the sets: a value of one kind at one place.
struct Output {
    FieldType type;
    int size; // characters, for text
};

QString outputName(int i) {
    return QStringLiteral("TRELMA_%1").arg(i);
}

QString outputSql(const Output &s) {
    switch (s.type) {
    case FieldType::Integer:
        return QStringLiteral("bigint");
    case FieldType::Float:
        return QStringLiteral("double precision");
    case FieldType::String:
        return QStringLiteral("varchar(%1) character set WIN1252").arg(s.size);
    case FieldType::FixedChar:
        return QStringLiteral("char(%1) character set WIN1252").arg(s.size);
    case FieldType::DateTime:
        return QStringLiteral("timestamp");
    case FieldType::Blob:
        break;
    }
    return {};
}

// The select of a set as the block runs it: its own text, without a closing terminator.
QString selectText(const QStringList &lines) {
    QString text = lines.join(u'\n');
    while (!text.isEmpty() && (text.back().isSpace() || text.back() == u';'))
        text.chop(1);
    return text;
}

} // namespace

// Read together: a closed set of the same transaction with no master, whose select has no
// parameters and whose fields are all declared, of kinds a block variable holds alike.
bool RecordSet::readableTogether(const Transaction &transaction) const {
    if (active() || &m_transaction != &transaction || masterSource() || m_unidirectional ||
        !m_keyOrder.isEmpty() || m_declaredCount == 0 || m_fields.size() != size_t(m_declaredCount))
        return false;
    const QString text = selectText(selectSql);
    if (text.isEmpty() || !parseParameters(text).names.isEmpty())
        return false;
    return std::all_of(m_fields.begin(), m_fields.end(), [](const auto &f) {
        if (f->kind() != FieldKind::Data)
            return true;
        switch (f->type()) {
        case FieldType::Integer:
        case FieldType::Float:
        case FieldType::DateTime:
            return true;
        case FieldType::String:
        case FieldType::FixedChar:
            return f->size() > 0;
        case FieldType::Blob:
            return false;
        }
        return false;
    });
}

void RecordSet::openTogether(const std::vector<RecordSet *> &sets) {
    std::vector<RecordSet *> together;
    if (!sets.empty())
        for (RecordSet *s : sets)
            if (s->readableTogether(sets.front()->m_transaction) &&
                std::find(together.begin(), together.end(), s) == together.end())
                together.push_back(s);
    const auto dropPreread = qScopeGuard([&] {
        for (RecordSet *s : together)
            s->m_preread.reset();
    });
    if (together.size() > 1) {
        try {
            readTogether(together);
        } catch (const ConnectionLost &) {
            throw;
        } catch (const DatabaseError &) {
            // A select the block cannot run as written (a value longer than its field
            // declares, a select a derived table cannot hold): each set reads on its own, and
            // the error, if there is one, comes from the set it belongs to.
            for (RecordSet *s : together)
                s->m_preread.reset();
        }
    }
    // In the order given, as open() one after another would: a set whose lookup fields name a
    // list opens that list as it binds, from the rows read for it here.
    for (RecordSet *s : sets)
        s->open();
}

void RecordSet::readTogether(const std::vector<RecordSet *> &sets) {
    // Each set's data fields take the block's output columns of their kind in turn; text
    // fields longest first, so that a column is as wide as the widest of the texts sharing it.
    std::vector<Output> outputs;
    std::vector<std::vector<int>> outputOf(sets.size()); // per set, per data field
    std::vector<std::vector<Field *>> fieldsOf(sets.size());
    for (size_t i = 0; i < sets.size(); ++i) {
        for (const auto &f : sets[i]->m_fields)
            if (f->kind() == FieldKind::Data)
                fieldsOf[i].push_back(f.get());
        std::vector<int> order(fieldsOf[i].size());
        for (size_t k = 0; k < order.size(); ++k)
            order[k] = int(k);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return fieldsOf[i][size_t(a)]->size() > fieldsOf[i][size_t(b)]->size();
        });
        outputOf[i].assign(order.size(), -1);
        std::vector<bool> taken(outputs.size(), false); // by this set
        for (int k : order) {
            const Field &f = *fieldsOf[i][size_t(k)];
            // A fixed-length text keeps its own width: padded to another it would not read
            // as from its own column.
            auto fits = [&](size_t s) {
                return outputs[s].type == f.type() && !taken[s] &&
                       (f.type() != FieldType::FixedChar || outputs[s].size == f.size());
            };
            size_t s = 0;
            while (s < outputs.size() && !fits(s))
                ++s;
            if (s == outputs.size()) {
                outputs.push_back({f.type(), f.size()});
                taken.push_back(false);
            }
            taken[s] = true;
            outputs[s].size = std::max(outputs[s].size, f.size());
            outputOf[i][size_t(k)] = int(s);
        }
    }

    QStringList block{QStringLiteral("execute block returns (TRELMA_CONJUNTO integer")};
    for (size_t s = 0; s < outputs.size(); ++s)
        block << QStringLiteral(", %1 %2").arg(outputName(int(s) + 1), outputSql(outputs[s]));
    block << QStringLiteral(") as begin");
    for (size_t i = 0; i < sets.size(); ++i) {
        QString nulls = QStringLiteral("TRELMA_CONJUNTO = %1;").arg(i);
        for (size_t s = 0; s < outputs.size(); ++s)
            nulls += QStringLiteral(" %1 = null;").arg(outputName(int(s) + 1));
        QStringList columns, into;
        for (size_t k = 0; k < fieldsOf[i].size(); ++k) {
            columns << u'"' + fieldsOf[i][k]->name().toUpper() + u'"';
            into << u':' + outputName(outputOf[i][k] + 1);
        }
        block << nulls
              << QStringLiteral("for select %1 from (%2) as TRELMA_FILAS into %3 do suspend;")
                     .arg(columns.join(QStringLiteral(", ")), selectText(sets[i]->selectSql),
                          into.join(QStringLiteral(", ")));
    }
    block << QStringLiteral("end");

    Statement stmt(sets.front()->m_transaction);
    stmt.prepare(block.join(u'\n'), false);
    // The block's columns: the set's number, then the outputs.
    std::vector<std::vector<rowcodec::ColumnPlan>> plans(sets.size());
    for (size_t i = 0; i < sets.size(); ++i) {
        QVector<int> columnOf;
        for (int s : outputOf[i])
            columnOf << s + 1;
        plans[i] = rowcodec::plan(stmt.columns(), columnOf, fieldsOf[i]);
        sets[i]->m_preread.emplace();
    }
    stmt.openCursor();
    while (stmt.fetch()) {
        const int i = stmt.value(0).toInt();
        sets[size_t(i)]->m_preread->push_back(
            rowcodec::fromMessage(plans[size_t(i)], stmt.message()));
    }
    const int attachment = sets.front()->m_transaction.database().attachmentNumber();
    for (RecordSet *s : sets)
        s->m_prereadOn = attachment;
}

// Opens on the rows read for the set by openTogether, as readFromStart would on its own select
// read whole.
void RecordSet::openPreread() {
    std::vector<QByteArray> rows = std::move(*m_preread);
    m_preread.reset();
    bindFields(false);
    // As selectKey() words it for a select without parameters.
    m_openKey = m_referenceList ? selectSql.join(u'\n') : QString();
    m_openedOn = m_prereadOn;
    m_rows.clear();
    m_store.clear();
    for (QByteArray &r : rows)
        m_rows.push_back(withCalc(std::move(r)));
    browseWholeRows();
}

} // namespace db

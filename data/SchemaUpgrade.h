#pragma once

#include <QList>
#include <QString>

namespace db {
class Database;
class Transaction;
} // namespace db

// The revision of a database's contents (PARAMETROS) and the steps that bring an older one up
// to the program's. Steps are the scripts of data/schema/actualizaciones, NNN_name.sql: step N
// takes a database from revision N-1 to N. A new step is a new file with the next number, the
// same change in 01_schema.sql and the revision in 02_reference.sql raised by one.
namespace schema {

struct Revision {
    int version = 0;
    int revision = 0;
};

// The contents this program reads and writes.
inline constexpr int ProgramVersion = 1;
int requiredRevision();

struct UpgradeStep {
    int revision = 0; // the revision the database has after it
    QString name;     // the file name without number and extension ("indice_fecha")
    QString script;
};
// Every step, in order; built into the program.
QList<UpgradeStep> upgradeSteps();

// PARAMETROS' row, read in `transaction`.
Revision readRevision(db::Transaction &transaction);

// Empty when the program can work on a database of this revision; otherwise the Spanish text
// that says why not and what to do (the upgrade command with `databaseName`, or a newer
// program).
QString revisionProblem(const Revision &revision, const QString &databaseName);

// Other attachments to the database than this one (the engine's own left out), from the
// monitoring tables: other desks and tools. Only SYSDBA or the owner sees them all.
int otherAttachments(db::Database &database);

// Runs one step in a transaction of its own and records its revision with it; on any failure
// the transaction is rolled back, the database keeps the revision it had and the error passes
// on, naming the step. Raises without running anything when the database is not at the step's
// previous revision.
void applyStep(db::Database &database, const UpgradeStep &step);

} // namespace schema

/*
 * Finds the numbered upgrade scripts in the program's resources, takes the highest number as the
 * revision the program needs, and compares it with the VERSION and REVISION held in PARAMETROS row
 * 1. revisionProblem turns that comparison into the message the user sees, or an empty string when
 * they match. applyStep runs one script in its own transaction: it checks that the database is
 * exactly one revision behind the step, runs each statement, then raises REVISION with a guarded
 * update and commits. Any failure rolls back and is rethrown with the step and the failing
 * statement. Because each step requires the previous revision, steps must be applied one at a time
 * in ascending order.
 */
#include "data/SchemaUpgrade.h"

#include "data/SqlScript.h"
#include "db/Connection.h"
#include "db/Errors.h"
#include "db/Statement.h"

#include <QDir>
#include <QRegularExpression>

namespace schema {

namespace {

const QString kStepFolder = QStringLiteral(":/schema/actualizaciones");

} // namespace

QList<UpgradeStep> upgradeSteps() {
    // A step file is three digits, an underscore, word characters and .sql: "004_envios.sql" gives
    // revision 4 and name "envios". Other files are skipped. Zero-padded numbers make name order
    // numeric order.
    static const QRegularExpression fileName(QStringLiteral("^(\\d{3})_(\\w+)\\.sql$"));
    QList<UpgradeStep> steps;
    const QStringList files = QDir(kStepFolder).entryList(QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const auto m = fileName.match(file);
        if (!m.hasMatch())
            continue;
        steps.append({m.captured(1).toInt(), m.captured(2),
                      readScript(kStepFolder + u'/' + file)});
    }
    return steps;
}

int requiredRevision() {
    // Computed once, on the first call; with no step files the required revision is 0.
    static const int revision = [] {
        const QList<UpgradeStep> steps = upgradeSteps();
        return steps.isEmpty() ? 0 : steps.last().revision;
    }();
    return revision;
}

Revision readRevision(db::Transaction &transaction) {
    db::Statement s(transaction);
    s.prepare(QStringLiteral("select VERSION, REVISION from PARAMETROS where ID = 1"));
    s.execute();
    // A null VERSION is treated as the row being absent.
    if (s.value(0).isNull())
        throw db::DatabaseError(
            QStringLiteral("La base de datos no tiene la fila de su versión (PARAMETROS)."));
    return {s.value(0).toInt(), s.value(1).toInt()};
}

QString revisionProblem(const Revision &r, const QString &databaseName) {
    const int required = requiredRevision();
    // Newer is a higher version, or the same version at a revision above the required one. With
    // required 7 at the program's version, revision 8 gets this message, 5 the next one, and 7
    // none.
    if (r.version > ProgramVersion || (r.version == ProgramVersion && r.revision > required))
        return QStringLiteral("La base de datos %1 la ha hecho una versión más nueva de "
                              "Trelmavondis (versión %2, revisión %3; este programa llega a la "
                              "revisión %4).\nInstale en este puesto la misma versión del programa "
                              "que en los demás.")
            .arg(databaseName)
            .arg(r.version)
            .arg(r.revision)
            .arg(required);
    if (r.version < ProgramVersion || r.revision < required)
        return QStringLiteral("La base de datos %1 es de una versión anterior del programa "
                              "(revisión %2; este programa necesita la %3).\nCierre Trelmavondis "
                              "en todos los puestos y actualícela con la orden:\n\n"
                              "    trelmavondis-actualizar %1")
            .arg(databaseName)
            .arg(r.revision)
            .arg(required);
    return {};
}

int otherAttachments(db::Database &database) {
    db::Transaction t(database);
    t.isolation = db::Transaction::Isolation::ReadCommitted;
    t.start();
    db::Statement s(t);
    // Only user attachments other than this one are counted; MON$SYSTEM_FLAG = 0 excludes the
    // engine's own.
    s.prepare(QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> "
                             "CURRENT_CONNECTION and MON$SYSTEM_FLAG = 0"));
    s.execute();
    const int n = s.value(0).toInt();
    t.commit();
    return n;
}

void applyStep(db::Database &database, const UpgradeStep &step) {
    db::Transaction t(database);
    t.start();
    // Holds the statement being run, so that a failure can quote it; it is cleared before the
    // revision update so an error there quotes nothing.
    QString statement;
    try {
        const Revision before = readRevision(t);
        if (before.revision != step.revision - 1)
            throw db::DatabaseError(QStringLiteral("la base de datos está en la revisión %1, no "
                                                   "en la %2")
                                        .arg(before.revision)
                                        .arg(step.revision - 1));
        for (const QString &sql : splitScript(step.script)) {
            statement = sql;
            db::Statement s(t);
            s.prepare(sql, false);
            s.execute();
        }
        statement.clear();
        db::Statement record(t);
        // Requiring the old REVISION makes this a compare-and-set: if another program moved the
        // revision, no row matches, and the step is rolled back.
        record.prepare(QStringLiteral("update PARAMETROS set REVISION = :NUEVA where ID = 1 and "
                                      "REVISION = :ANTERIOR"));
        record.setParam(QStringLiteral("NUEVA"), step.revision);
        record.setParam(QStringLiteral("ANTERIOR"), step.revision - 1);
        record.execute();
        if (record.affectedRecords() != 1)
            throw db::DatabaseError(
                QStringLiteral("otro programa ha cambiado la revisión mientras tanto"));
        t.commit();
    } catch (const db::DatabaseError &e) {
        // Rollback runs only on a transaction still active, and its own failure is ignored so that
        // the original error is the one reported.
        if (t.active()) {
            try {
                t.rollback();
            } catch (const db::DatabaseError &) {
                // The attachment is gone: the engine drops the transaction with it.
            }
        }
        QString message = QStringLiteral("El paso %1 (%2) no se ha podido aplicar: %3")
                              .arg(step.revision)
                              .arg(step.name, e.message());
        if (!statement.isEmpty())
            message += QStringLiteral("\n--- en la sentencia:\n") + statement.left(400);
        // The rethrown error keeps the engine's code and codes, with only the message extended.
        throw db::DatabaseError(message, e.code(), e.codes());
    }
}

} // namespace schema

#pragma once

#include "bench/BenchSupport.h"
#include "data/SchemaUpgrade.h"
#include "db/Connection.h"
#include "db/Statement.h"

#include <cstdio>

namespace bench {

// A benchmark database made by an earlier release gets the missing upgrade steps (no copy
// first: tools/bancos.sh makes it again at will).
inline void bringToCurrentSchema(const QString &database, const QString &password) {
    db::Database connection;
    connection.databaseName = database;
    connection.params = {QStringLiteral("lc_ctype=WIN1252"), QStringLiteral("user_name=SYSDBA"),
                         QStringLiteral("password=") + password};
    connection.open();
    schema::Revision revision;
    {
        db::Transaction t(connection);
        t.start();
        revision = schema::readRevision(t);
        t.commit();
    }
    for (const schema::UpgradeStep &step : schema::upgradeSteps())
        if (step.revision > revision.revision) {
            schema::applyStep(connection, step);
            std::printf("la base de datos no tenía el paso %d (%s): aplicado\n", step.revision,
                        qPrintable(step.name));
        }
}

} // namespace bench

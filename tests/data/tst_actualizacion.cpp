// Databases of the last release brought up to the program's revision by trelmavondis-actualizar,
// run as a technician runs it: every row kept, the schema the same as a new database's, names
// in Spanish order, the search words filled; a second run changes nothing; a newer database is
// refused by the command and by the program; a failing step leaves the revision it found; a
// server database with another desk attached is left alone.

#include "data/SchemaUpgrade.h"
#include "data/SqlScript.h"
#include "data/UDatos.h"
#include "db/Errors.h"
#include "db/Statement.h"
#include "tests/common/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString serverHost() {
    return qEnvironmentVariable("TRELMA_TEST_SERVER");
}

QString password() {
    const QString p = qEnvironmentVariable("TRELMA_TEST_PASSWORD");
    return p.isEmpty() ? QStringLiteral("masterkey") : p;
}

// A database made with the scripts of the last release (revision 0), in a folder of its own
// that the server's user may also use, reached through the server when the run has one.
struct BaseAntigua {
    QTemporaryDir dir;
    QString path;
    QString conexion;

    explicit BaseAntigua(const QStringList &despues = {}) {
        QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
        path = dir.filePath(QStringLiteral("antigua.fdb"));
        db::Database::create(path, QStringLiteral("SYSDBA"), password());
        QFile::setPermissions(path, QFileDevice::Permissions(0x6666));
        conexion = serverHost().isEmpty() ? path : serverHost() + u':' + path;
        db::Database d;
        abrir(d);
        for (const char *guion : {"01_schema.sql", "02_reference.sql", "03_demo.sql"}) {
            QFile f(QDir(QStringLiteral(TRELMA_FIXTURES)).filePath(QLatin1String(guion)));
            if (!f.open(QIODevice::ReadOnly))
                qFatal("no se puede leer %s", guion);
            schema::runScript(d, QString::fromUtf8(f.readAll()));
        }
        if (!despues.isEmpty())
            schema::runScript(d, despues.join(QStringLiteral(";\n")) + u';');
        d.close();
    }
    void abrir(db::Database &d) const {
        d.databaseName = conexion;
        d.params = {QStringLiteral("lc_ctype=WIN1252"), QStringLiteral("user_name=SYSDBA"),
                    QStringLiteral("password=") + password()};
        d.open();
    }
    // The first column of every row of a select.
    QStringList columna(const QString &sql) const {
        db::Database d;
        abrir(d);
        db::Transaction t(d);
        t.start();
        db::Statement s(t);
        s.prepare(sql);
        s.openCursor();
        QStringList out;
        while (s.fetch())
            out << (s.isNull(0) ? QStringLiteral("<null>") : s.value(0).toString());
        s.closeCursor();
        t.commit();
        return out;
    }
    int revision() const {
        return columna(QStringLiteral("select REVISION from PARAMETROS")).value(0).toInt();
    }
};

// Every row of every table of the program, as text, table by table in name order and each
// table's rows in the order of all their columns.
QStringList contenido(db::Database &d, const QStringList &tablas) {
    db::Transaction t(d);
    t.start();
    QStringList out;
    for (const QString &tabla : tablas) {
        db::Statement s(t);
        s.prepare(QStringLiteral("select * from ") + tabla);
        QStringList orden;
        for (int i = 1; i <= s.columns().size(); ++i)
            orden << QString::number(i);
        s.prepare(QStringLiteral("select * from %1 order by %2").arg(tabla, orden.join(u',')));
        s.openCursor();
        while (s.fetch()) {
            QString fila = tabla;
            for (int i = 0; i < s.columns().size(); ++i)
                fila += u'|' + (s.isNull(i) ? QStringLiteral("<null>") : s.value(i).toString());
            out << fila;
        }
        s.closeCursor();
    }
    t.commit();
    return out;
}

const QString kTablas = QStringLiteral(
    "select trim(RDB$RELATION_NAME) from RDB$RELATIONS where RDB$SYSTEM_FLAG = 0 and "
    "RDB$VIEW_BLR is null order by 1");

// The schema as the engine keeps it: columns with type, length, collation and domain;
// indexes with their columns; triggers, procedures and functions with their source.
const QString kEsquema = QStringLiteral(
    "select trim(rf.RDB$RELATION_NAME) || '.' || trim(rf.RDB$FIELD_NAME) || ' ' || "
    "f.RDB$FIELD_TYPE || ' ' || coalesce(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH) || ' ' || "
    "coalesce(rf.RDB$COLLATION_ID, f.RDB$COLLATION_ID, -1) || ' ' || "
    "iif(rf.RDB$FIELD_SOURCE starting with 'RDB$', '', trim(rf.RDB$FIELD_SOURCE)) || ' ' || "
    "coalesce(rf.RDB$NULL_FLAG, 0) || ' #' || rf.RDB$FIELD_POSITION "
    "from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
    "join RDB$RELATIONS r on r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
    "where r.RDB$SYSTEM_FLAG = 0 "
    "union all select 'índice ' || trim(x.RDB$INDEX_NAME) || ' ' || trim(x.RDB$RELATION_NAME) "
    "|| ' ' || coalesce(x.RDB$UNIQUE_FLAG, 0) || ' ' || coalesce(x.RDB$INDEX_INACTIVE, 0) || ' ' "
    "|| cast(list(trim(s.RDB$FIELD_NAME)) as varchar(500)) from RDB$INDICES x join RDB$INDEX_SEGMENTS s on "
    "s.RDB$INDEX_NAME = x.RDB$INDEX_NAME where coalesce(x.RDB$SYSTEM_FLAG, 0) = 0 group by "
    "x.RDB$INDEX_NAME, x.RDB$RELATION_NAME, x.RDB$UNIQUE_FLAG, x.RDB$INDEX_INACTIVE "
    "union all select 'disparador ' || trim(RDB$TRIGGER_NAME) || ' ' || RDB$TRIGGER_TYPE || ' ' "
    "|| cast(RDB$TRIGGER_SOURCE as varchar(8000)) from RDB$TRIGGERS where "
    "coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
    "union all select 'función ' || trim(RDB$FUNCTION_NAME) || ' ' || "
    "cast(RDB$FUNCTION_SOURCE as varchar(8000)) from RDB$FUNCTIONS where "
    "coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
    "union all select 'procedimiento ' || trim(RDB$PROCEDURE_NAME) from RDB$PROCEDURES where "
    "coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
    "order by 1");

struct Orden {
    int codigo;
    QString salida, errores;
};

// The command, as the office's technician runs it, with the copy in `copias`.
Orden actualizar(const QString &conexion, const QString &copias) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), copias); // no configuration of the machine's
    env.insert(QStringLiteral("ISC_PASSWORD"), password());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TRELMA_ACTUALIZAR_BIN),
            {QStringLiteral("--carpeta"), copias, conexion});
    p.closeWriteChannel();
    if (!p.waitForFinished(300000))
        qFatal("trelmavondis-actualizar no termina");
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QStringList copiasEn(const QString &carpeta) {
    return QDir(carpeta).entryList({QStringLiteral("*.fbk")}, QDir::Files);
}

// The program's start-up on a database: empty when it opens, else the refusal's text.
QString conectar(const QString &conexion) {
    TDatos datos;
    try {
        datos.Conectar(conexion, QStringLiteral("SYSDBA"), [](QString &, QString &clave) {
            clave = password();
            return true;
        });
    } catch (const db::Refusal &e) {
        return e.message();
    }
    datos.Cerrar();
    return {};
}

// Rows beyond the demo's: full-length and accented values, and place names whose order tells
// byte order from Spanish order.
QStringList filasDePrueba() {
    QStringList sql;
    const QString largo = QString(244, u'Ñ') + QStringLiteral("ÁÉÍÓÚü");
    sql << QStringLiteral("insert into INSTALACION (ID, EXPEDIENTE, ENVIADO, FECHA, "
                          "SOLICITANTE_NOMBRE, LOCALIZA_CALLE, SOLICITANATE_NIF, "
                          "LOCALIZA_CODIGO_POSTAL, SOLICITANTE_NOTA) values (40, '%1', 'S', "
                          "'2024-02-29 23:59:59.9990', '%2', '%2', '%3', '%3', '%2')")
               .arg(QString(25, u'9'), largo, QString(25, u'Z'));
    const char *lugares[][2] = {{"0010000", "Marbella"}, {"0020000", "Málaga"},
                                {"0030000", "Mijas"},    {"0040000", "Ñora"},
                                {"0050000", "Nerja"},    {"0060000", "Oliva"}};
    for (const auto &l : lugares)
        sql << QStringLiteral("insert into VORTAN_ENTIDAD_POBLACION (CODIGO_PROVINCIA, "
                              "CODIGO_ENTIDAD_POBLACION, NOMBRE_ENTIDAD_POBLACION) values "
                              "('99', '%1', '%2')")
                   .arg(QLatin1String(l[0]), QString::fromUtf8(l[1]));
    for (int i = 0; i < 60; ++i)
        sql << QStringLiteral("insert into INSTALACION (ID, EXPEDIENTE, ENVIADO, "
                              "SOLICITANTE_NOMBRE, LOCALIZA_CODIGO_PROVINCIA, "
                              "LOCALIZA_CODIGO_MUNICIPIO) values (%1, '26%2', 'N', 'PEÑA %1', "
                              "'29', '0250000')")
                   .arg(100 + i)
                   .arg(i, 8, 10, QLatin1Char('0'));
    return sql;
}

} // namespace

class TstActualizacion : public QObject {
    Q_OBJECT
private slots:
    void oldDatabaseUpgradesWithEveryRowIntact_data();
    void oldDatabaseUpgradesWithEveryRowIntact();
    void otherRevisionsRefused_data();
    void otherRevisionsRefused();
    void failingStepKeepsTheRevision();
    void refusedWhileAnotherDeskIsAttached();
    void stepsAreNumberedInOrder();
};

void TstActualizacion::oldDatabaseUpgradesWithEveryRowIntact_data() {
    QTest::addColumn<QStringList>("antes");
    QTest::newRow("as released") << filasDePrueba();
    QTest::newRow("never had the date index")
        << (filasDePrueba() << QStringLiteral("drop index IX_INSTALACION_FECHA"));
}

void TstActualizacion::oldDatabaseUpgradesWithEveryRowIntact() {
    QFETCH(QStringList, antes);
    BaseAntigua vieja(antes);
    QCOMPARE(vieja.revision(), 0);
    // PARAMETROS changes by design: it is read on its own.
    QStringList tablas = vieja.columna(kTablas);
    tablas.removeOne(QStringLiteral("PARAMETROS"));
    QStringList filas;
    {
        db::Database d;
        vieja.abrir(d);
        filas = contenido(d, tablas);
    }
    QVERIFY(filas.size() > 400);
    QVERIFY(conectar(vieja.conexion).contains(QLatin1String("trelmavondis-actualizar ") +
                                              vieja.conexion));

    QTemporaryDir copias;
    QFile::setPermissions(copias.path(), QFileDevice::Permissions(0x7777));
    const Orden primera = actualizar(vieja.conexion, copias.path());
    QVERIFY2(primera.codigo == 0, qPrintable(primera.salida + primera.errores));
    QVERIFY2(primera.salida.contains(QLatin1String("Copia verificada")), qPrintable(primera.salida));
    QCOMPARE(copiasEn(copias.path()).size(), 1);
    QCOMPARE(vieja.revision(), schema::requiredRevision());
    QCOMPARE(vieja.columna(QStringLiteral("select VERSION from PARAMETROS")), QStringList{"1"});

    // Every row as it was, in every table it had.
    db::Database d;
    vieja.abrir(d);
    QCOMPARE(contenido(d, tablas), filas);
    d.close();
    // The schema of a new database, to the column's collation and the trigger's text.
    TestDatabase nueva;
    auto n = nueva.attach();
    QStringList esquemaNuevo;
    {
        db::Statement s(*n->transaction);
        s.prepare(kEsquema);
        s.openCursor();
        while (s.fetch())
            esquemaNuevo << s.value(0).toString();
    }
    QCOMPARE(vieja.columna(kEsquema), esquemaNuevo);
    // Names in Spanish order; search words for every installation, the new ones included.
    QCOMPARE(vieja.columna(QStringLiteral("select NOMBRE_ENTIDAD_POBLACION from "
                                          "VORTAN_ENTIDAD_POBLACION where CODIGO_PROVINCIA = '99' "
                                          "order by NOMBRE_ENTIDAD_POBLACION")),
             (QStringList{"Málaga", "Marbella", "Mijas", "Nerja", "Ñora", "Oliva"}));
    QCOMPARE(vieja.columna(QStringLiteral("select count(*) from INSTALACION i join "
                                          "INSTALACION_BUSQUEDA b on b.INSTALACION = i.ID and "
                                          "b.TEXTO = TEXTO_BUSQUEDA(i.ID)")),
             vieja.columna(QStringLiteral("select count(*) from INSTALACION")));
    QCOMPARE(vieja.columna(QStringLiteral("select count(*) from INSTALACION_BUSQUEDA where TEXTO "
                                          "containing 'pena benalmadena'")),
             QStringList{"0"});
    QCOMPARE(vieja.columna(QStringLiteral("select count(*) from INSTALACION_BUSQUEDA where TEXTO "
                                          "containing 'pena' and TEXTO containing 'benalmadena'")),
             QStringList{"60"});
    QCOMPARE(conectar(vieja.conexion), QString());

    // Again: nothing to do, no copy, nothing changed.
    const QStringList palabrasTabla{QStringLiteral("INSTALACION_BUSQUEDA")};
    vieja.abrir(d);
    const QStringList palabras = contenido(d, palabrasTabla);
    d.close();
    const Orden segunda = actualizar(vieja.conexion, copias.path());
    QVERIFY2(segunda.codigo == 0, qPrintable(segunda.salida + segunda.errores));
    QVERIFY2(segunda.salida.contains(QLatin1String("no hay nada que actualizar")),
             qPrintable(segunda.salida));
    QCOMPARE(copiasEn(copias.path()).size(), 1);
    vieja.abrir(d);
    QCOMPARE(contenido(d, tablas), filas);
    QCOMPARE(contenido(d, palabrasTabla), palabras);
    d.close();
    QCOMPARE(vieja.revision(), schema::requiredRevision());
}

void TstActualizacion::otherRevisionsRefused_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("programa"); // what the start-up says
    QTest::addColumn<int>("codigo");       // the command's exit status
    QTest::addColumn<QString>("orden");    // what the command says
    const int r = schema::requiredRevision();
    QTest::newRow("newer revision") << 1 << r + 1 << "la ha hecho una versión más nueva" << 1
                                    << "la ha hecho una versión más nueva";
    QTest::newRow("newer version") << 2 << 0 << "la ha hecho una versión más nueva" << 1
                                   << "la ha hecho una versión más nueva";
    QTest::newRow("older revision") << 1 << r - 1 << "es de una versión anterior" << 0
                                    << "Base de datos actualizada";
    QTest::newRow("the program's") << 1 << r << "" << 0 << "no hay nada que actualizar";
}

void TstActualizacion::otherRevisionsRefused() {
    QFETCH(int, version);
    QFETCH(int, revision);
    QFETCH(QString, programa);
    QFETCH(int, codigo);
    QFETCH(QString, orden);
    TestDatabase db;
    // One step short: the last step (the record of the sends) is undone, so that a database
    // without it runs it again.
    db.seed({QStringLiteral("update PARAMETROS set VERSION = %1, REVISION = %2")
                 .arg(version)
                 .arg(revision),
             QStringLiteral("drop table INSTALACION_ENVIOS_ADJUNTOS"),
             QStringLiteral("drop table INSTALACION_ENVIOS"),
             QStringLiteral("drop sequence INSTALACION_ENVIOS")});
    const QString dicho = conectar(db.connectionString());
    if (programa.isEmpty())
        QCOMPARE(dicho, QString());
    else
        QVERIFY2(dicho.contains(programa), qPrintable(dicho));
    QTemporaryDir copias;
    QFile::setPermissions(copias.path(), QFileDevice::Permissions(0x7777));
    const Orden o = actualizar(db.connectionString(), copias.path());
    QCOMPARE(o.codigo, codigo);
    QVERIFY2((o.salida + o.errores).contains(orden), qPrintable(o.salida + o.errores));
    auto a = db.attach();
    QCOMPARE(a->scalar(QStringLiteral("select REVISION from PARAMETROS")).toInt(),
             codigo == 0 ? schema::requiredRevision() : revision);
    // Refused: no copy made, nothing touched.
    if (codigo != 0)
        QCOMPARE(copiasEn(copias.path()), QStringList{});
}

// Step 3 meets a table the office made with the name it needs: the step fails whole (no
// function, no trigger), the database stays at revision 2 with the office's table as it was;
// once the table is gone, the same command finishes the upgrade.
void TstActualizacion::failingStepKeepsTheRevision() {
    BaseAntigua vieja({QStringLiteral("create table INSTALACION_BUSQUEDA (NOTA varchar(20))"),
                       QStringLiteral("insert into INSTALACION_BUSQUEDA values ('de la oficina')")});
    QTemporaryDir copias;
    QFile::setPermissions(copias.path(), QFileDevice::Permissions(0x7777));
    const Orden o = actualizar(vieja.conexion, copias.path());
    QCOMPARE(o.codigo, 1);
    QVERIFY2(o.errores.contains(QLatin1String("El paso 3 (busqueda)")) &&
                 o.errores.contains(QStringLiteral("sigue en la revisión 2")),
             qPrintable(o.errores));
    QCOMPARE(vieja.revision(), 2);
    QCOMPARE(vieja.columna(QStringLiteral("select NOTA from INSTALACION_BUSQUEDA")),
             QStringList{"de la oficina"});
    QCOMPARE(vieja.columna(QStringLiteral("select count(*) from RDB$FUNCTIONS where "
                                          "RDB$FUNCTION_NAME = 'TEXTO_BUSQUEDA'")),
             QStringList{"0"});
    QCOMPARE(vieja.columna(QStringLiteral("select count(*) from RDB$TRIGGERS where "
                                          "RDB$TRIGGER_NAME = 'INSTALACION_BUSQUEDA_AIU'")),
             QStringList{"0"});
    QVERIFY(conectar(vieja.conexion).contains(QStringLiteral("es de una versión anterior")));
    {
        db::Database d;
        vieja.abrir(d);
        schema::runScript(d, QStringLiteral("drop table INSTALACION_BUSQUEDA;"));
    }
    const Orden otra = actualizar(vieja.conexion, copias.path());
    QVERIFY2(otra.codigo == 0, qPrintable(otra.salida + otra.errores));
    QVERIFY2(!otra.salida.contains(QLatin1String("Paso 2")), qPrintable(otra.salida));
    QCOMPARE(vieja.revision(), schema::requiredRevision());
    QCOMPARE(copiasEn(copias.path()).size(), 2); // a copy before each attempt
}

void TstActualizacion::refusedWhileAnotherDeskIsAttached() {
    if (serverHost().isEmpty())
        QSKIP("Sólo un servidor admite otros puestos: el motor embebido abre el archivo en "
              "exclusiva.");
    BaseAntigua vieja;
    db::Database puesto;
    vieja.abrir(puesto);
    db::Database otroPuesto;
    vieja.abrir(otroPuesto);
    QTemporaryDir copias;
    QFile::setPermissions(copias.path(), QFileDevice::Permissions(0x7777));
    Orden o = actualizar(vieja.conexion, copias.path());
    QCOMPARE(o.codigo, 1);
    QVERIFY2(o.errores.contains(QStringLiteral("(2 conexiones además de esta)")),
             qPrintable(o.errores));
    otroPuesto.close();
    o = actualizar(vieja.conexion, copias.path());
    QVERIFY2(o.errores.contains(QStringLiteral("(1 conexión además de esta)")),
             qPrintable(o.errores));
    QCOMPARE(copiasEn(copias.path()), QStringList{});
    puesto.close();
    QCOMPARE(vieja.revision(), 0);
    o = actualizar(vieja.conexion, copias.path());
    QVERIFY2(o.codigo == 0, qPrintable(o.salida + o.errores));
    QCOMPARE(vieja.revision(), schema::requiredRevision());
}

// Step N takes revision N-1 to N: numbered from 1 without gaps, and a new database is at the
// last one.
void TstActualizacion::stepsAreNumberedInOrder() {
    const QList<schema::UpgradeStep> pasos = schema::upgradeSteps();
    QVERIFY(!pasos.isEmpty());
    for (int i = 0; i < pasos.size(); ++i)
        QCOMPARE(pasos[i].revision, i + 1);
    QCOMPARE(QDir(QStringLiteral(":/schema/actualizaciones")).entryList(QDir::Files).size(),
             pasos.size());
    TestDatabase nueva;
    auto a = nueva.attach();
    QCOMPARE(a->scalar(QStringLiteral("select REVISION from PARAMETROS")).toInt(),
             schema::requiredRevision());
}

QTEST_GUILESS_MAIN(TstActualizacion)
#include "tst_actualizacion.moc"

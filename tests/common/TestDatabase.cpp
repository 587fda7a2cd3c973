/*
 * Gives each test a database file of its own by copying a template that is built once per process
 * for each kind (empty or demo). The copy is reached directly, or through the server named in
 * TRELMA_TEST_SERVER. Attachments open with the same connection string and parameters the program
 * would use, each with its own started transaction. `seed` runs all its statements in one such
 * attachment and commits once at the end. errorOf turns a thrown refusal into its message for the
 * tests' checks.
 */
#include "tests/common/TestDatabase.h"

#include "data/SqlScript.h"
#include "db/Statement.h"

#include <QFile>
#include <QtTest>

namespace {

QString serverHost() {
    return qEnvironmentVariable("TRELMA_TEST_SERVER");
}

QString serverPassword() {
    const QString p = qEnvironmentVariable("TRELMA_TEST_PASSWORD");
    // Without TRELMA_TEST_PASSWORD the password is Firebird's well-known default.
    return p.isEmpty() ? QStringLiteral("masterkey") : p;
}

void openToAll(const QString &path, bool directory) {
    // Qt's permission flags are hexadecimal: 0x7777 grants read, write and execute to owner, user,
    // group and others, and 0x6666 grants read and write to all, so a server running as another
    // user can open the files.
    QFile::setPermissions(path, directory ? QFileDevice::Permissions(0x7777)
                                          : QFileDevice::Permissions(0x6666));
}

// One template per test run and kind; creating a database costs far more than copying it.
const QString &templatePath(bool demo) {
    // Static, so the folder and both paths last until the process ends and every TestDatabase of a
    // run copies the same template.
    static QTemporaryDir dir;
    static QString paths[2];
    // Index 0 is the empty template and 1 the demo's; an empty path means that template is not
    // built yet.
    QString &path = paths[demo ? 1 : 0];
    if (path.isEmpty()) {
        openToAll(dir.path(), true);
        const QString file =
            dir.filePath(demo ? QStringLiteral("demo.fdb") : QStringLiteral("plantilla.fdb"));
        // Made with the embedded engine even for the server runs: the file is then ours to
        // copy, and each copy is opened to the server's own user.
        schema::createDatabase(file, QStringLiteral("SYSDBA"), serverPassword(), demo);
        openToAll(file, false);
        path = file;
    }
    return path;
}

} // namespace

TestDatabase::TestDatabase(bool withDemoData) {
    if (!m_dir.isValid())
        qFatal("No se puede crear una carpeta temporal");
    openToAll(m_dir.path(), true);
    m_path = m_dir.filePath(QStringLiteral("prueba.fdb"));
    // templatePath builds the template on its first call, here, when none exists yet.
    if (!QFile::copy(templatePath(withDemoData), m_path))
        qFatal("No se puede copiar la base de datos de plantilla");
    openToAll(m_path, false);
}

TestDatabase::~TestDatabase() = default;

bool TestDatabase::viaServer() const {
    return !serverHost().isEmpty();
}

QString TestDatabase::connectionString() const {
    // With a server host such as "localhost" and a copy at /tmp/x/prueba.fdb this gives
    // "localhost:/tmp/x/prueba.fdb"; without one, the bare path for the embedded engine.
    return viaServer() ? serverHost() + u':' + m_path : m_path;
}

QString TestDatabase::user() const {
    return QStringLiteral("SYSDBA");
}
QString TestDatabase::password() const {
    return serverPassword();
}

QStringList TestDatabase::params() const {
    return {QStringLiteral("lc_ctype=WIN1252"), QStringLiteral("user_name=") + user(),
            QStringLiteral("password=") + password()};
}

void TestDatabase::open(db::Database &database) const {
    database.databaseName = connectionString();
    database.params = params();
    database.open();
}

void TestDatabase::seed(const QStringList &sql, Keys keys) const {
    if (sql.isEmpty())
        return;
    // One attachment and one transaction for every statement, committed once after the generators
    // are restarted.
    auto a = attach();
    for (const QString &s : sql)
        a->exec(s);
    if (keys == Keys::From1000)
        for (const char *g : {"INSTALACION", "INSTALACION_ARMARIO", "INSTALACION_DERIVACION",
                              "NINSTALCION_ADJUNTOS", "INSTALADOR", "NGESTOR"})
            a->exec(QStringLiteral("alter sequence %1 restart with 1000").arg(QLatin1String(g)));
    a->transaction->commit();
}

std::unique_ptr<TestDatabase::Attachment> TestDatabase::attach() const {
    auto a = std::make_unique<Attachment>();
    open(a->database);
    a->transaction = std::make_unique<db::Transaction>(a->database);
    a->transaction->start();
    return a;
}

QVariant TestDatabase::Attachment::scalar(const QString &sql) {
    db::Statement st(*transaction);
    st.prepare(sql);
    st.execute();
    // Only the first column is returned; the statement is executed rather than opened as a cursor,
    // as for a singleton select.
    return st.value(0);
}

void TestDatabase::Attachment::exec(const QString &sql) {
    db::Statement st(*transaction);
    st.prepare(sql);
    st.execute();
}

QString errorOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const db::Refusal &e) {
        return e.message();
    }
    return QString();
}

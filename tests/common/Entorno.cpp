/*
 * Builds a test's environment in a fixed order: the database copy in the member initialiser, then
 * the seed rows, the fake main window, the data module over it, the suite's own preparation, and
 * only then the module's connection. A suite's `preparar` therefore sees the module before
 * start-up logic runs against the database. The destructor cancels pending edits before it
 * destroys the window and then the module. The helpers read through a second attachment, or write
 * through the module's own transaction.
 */
#include "tests/common/Entorno.h"

#include "db/Statement.h"
#include "tests/common/TestDatos.h"

Entorno::Entorno(bool demo, const QStringList &semilla, const Ajustes &ajustes) : tdb(demo) {
    conectar(demo, semilla, ajustes);
}

Entorno::Entorno(const Correo &servidor, bool demo, const QStringList &semilla,
                 const Ajustes &ajustes)
    : correo(std::make_unique<SmtpPeer>(servidor.modo, servidor.certificado, servidor.clave)),
      tdb(demo) {
    // Prepended to the seed, so it runs before any of the suite's own statements; `correo` already
    // exists here because the initialiser list built it.
    conectar(demo, QStringList{QStringLiteral("update INSTALADOR set SMTP_SERVIDOR='%1'")
                                   .arg(correo->host())} +
                       semilla,
             ajustes);
}

void Entorno::conectar(bool demo, const QStringList &semilla, const Ajustes &ajustes) {
    // With an empty `semilla` seed returns at once, so not even the generators are restarted.
    tdb.seed(semilla, demo ? TestDatabase::Keys::Kept : TestDatabase::Keys::From1000);
    principal = std::make_unique<VentanaFalsa>();
    principal->cajas = ajustes.cajas;
    datos = std::make_unique<TDatos>(principal.get());
    if (ajustes.preparar)
        ajustes.preparar(*this);
    connectDataModule(*datos, tdb);
}

// What a test leaves pending is dropped: the module's shutdown would otherwise try to save it
// and show its refusal with no one to answer. A test that shut the module down itself has
// left nothing.
Entorno::~Entorno() {
    if (datos) {
        // The view is detached before the cancels, so nothing they trigger reaches it.
        datos->ponerVista(nullptr);
        for (db::RecordSet *s :
             {&datos->DSarmarios(), &datos->DSderivaciones(), &datos->DSadjuntos(),
              &datos->DSinstalacion(), &datos->DSinstalador(), &datos->DSgestores()})
            if (s->editing())
                s->cancel();
    }
    principal.reset();
    datos.reset();
}

QVariant Entorno::visto(const QString &sql) {
    return tdb.attach()->scalar(sql);
}

QStringList Entorno::columna(const QString &sql) {
    auto a = tdb.attach();
    // Reads inside the attachment's own started transaction; nothing is committed, and the
    // attachment goes when `a` leaves scope.
    db::Statement s(*a->transaction);
    s.prepare(sql);
    s.openCursor();
    QStringList valores;
    while (s.fetch())
        valores << s.value(0).toString();
    return valores;
}

void Entorno::ejecutar(const QString &sql) {
    db::Statement s(datos->IBTrans());
    s.prepare(sql);
    s.execute();
}

int Entorno::actual() const {
    const db::RecordSet &r = datos->DSinstalacion();
    // An installation set with no row gives 0 instead of reading a field of no current row.
    return r.isEmpty() ? 0 : r.field(QStringLiteral("ID")).asInteger();
}

// A desk that mails installation 3 and waits to be killed by tst_envios at one point of the
// send:
//
//     envio_matado BASE USUARIO aviso|hecho DIRECTORIO IMPRESOS
//
// The password comes in TRELMA_CLAVE_PRUEBA, out of the process list. It answers the
// confirmation yes and writes "aceptado" on its output when the success message shows, the
// mail server having taken the message; with "aviso" it leaves that message open, with "hecho"
// it accepts it, lets the run end and writes "hecho". Then it waits.

#include "app/Aplicacion.h"
#include "data/UDatos.h"
#include "documents/Documentos.h"
#include "tests/common/ModalAnswers.h"
#include "tests/common/VentanaFalsa.h"

#include <QThread>

#include <cstdio>

namespace {

void decir(const char *linea) {
    std::printf("%s\n", linea);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    Aplicacion app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "uso: envio_matado BASE USUARIO aviso|hecho DIRECTORIO IMPRESOS\n");
        return 2;
    }
    const QStringList a = QCoreApplication::arguments();
    const bool hecho = a[3] == QLatin1String("hecho");
    VentanaFalsa principal;
    TDatos datos(&principal);
    const QString clave = qEnvironmentVariable("TRELMA_CLAVE_PRUEBA");
    datos.Conectar(a[1], a[2], [clave](QString &, QString &c) {
        c = clave;
        return true;
    });
    if (!datos.DSinstalacion().locate(QStringLiteral("ID"), 3))
        return 3;
    ModalAnswers respuestas;
    respuestas.leaveAlone("TFemailenviar");
    respuestas.push(ModalAnswers::press(QStringLiteral("Si")));
    respuestas.push([hecho](QWidget *aviso) {
        decir("aceptado");
        if (hecho)
            ModalAnswers::ok()(aviso);
    });
    enviarPorCorreo(datos, &principal, a[4], a[5]);
    decir("hecho");
    for (;;)
        QThread::sleep(1);
}

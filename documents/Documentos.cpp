/*
 * Runs the bulletin report through the data module, either as a print or as an e-mail send. It
 * saves every pending edit, fetches the kept Boletin and gives it its folders. It then lends
 * TDatos a VistaInforme for the length of EjecutarInforme and takes it back afterwards. In e-mail
 * mode, on an installation already marked sent, that view is EnvioDeEnviada. It passes every call
 * to the bulletin unchanged, but its error dialog also offers the receipt of the last accepted
 * send.
 */
#include "documents/Documentos.h"

#include "data/UDatos.h"
#include "documents/Boletin.h"
#include "documents/Justificante.h"
#include "documents/Uerror.h"

#include <QScopeGuard>

namespace {

// The bulletin's run with one change: on an installation that had been sent when "E-mail" was
// pressed, the error that refuses the send offers the receipt of its last accepted send.
class EnvioDeEnviada : public VistaInforme {
public:
    EnvioDeEnviada(Boletin &boletin, TDatos &datos, QWidget *principal, QString directorio,
                   int envio)
        : m_boletin(boletin), m_datos(datos), m_principal(principal),
          m_directorio(std::move(directorio)), m_envio(envio) {}

    void salidaPorDefecto(const QString &expediente) override {
        m_boletin.salidaPorDefecto(expediente);
    }
    void abrirProyecto() override { m_boletin.abrirProyecto(); }
    bool seleccionarInforme(const QString &nombre) override {
        return m_boletin.seleccionarInforme(nombre);
    }
    void imprimir() override { m_boletin.imprimir(); }
    bool confirmarEnvio() override { return m_boletin.confirmarEnvio(); }
    QString escribirPdf(const QString &expediente) override {
        return m_boletin.escribirPdf(expediente);
    }
    void enviarCorreo(const QString &pdf) override { m_boletin.enviarCorreo(pdf); }
    void mostrarError(const QString &mensaje) override {
        // The lambda takes copies of these members, and `datos` by reference, rather than `this`,
        // so pressing the button does not reach back into this wrapper.
        TDatos &datos = m_datos;
        QWidget *principal = m_principal;
        const QString directorio = m_directorio;
        const int envio = m_envio;
        TFerror::mostrar(
            m_principal, mensaje,
            {QStringLiteral("&Ver justificante"), [&datos, principal, directorio, envio] {
                 // Prints the receipt of send `envio` through the Justificante kept under
                 // `principal`.
                 Justificante::guardado(datos, principal).imprimir(directorio, envio);
             }});
    }

private:
    Boletin &m_boletin;
    TDatos &m_datos;
    QWidget *m_principal;
    QString m_directorio;
    int m_envio;
};

void ejecutarInforme(TDatos &datos, QWidget *ventanaPrincipal, const QString &directorio,
                     const QString &impresos, const QString &modo) {
    datos.GuardarPendientes();
    Boletin &boletin = Boletin::guardado(datos, ventanaPrincipal);
    boletin.ponerCarpetas(directorio, impresos);
    // What the receipt needs is read before the run narrows the list.
    const db::RecordSet &instalacion = datos.DSinstalacion();
    // A send counts as repeated only in e-mail mode, on a non-empty installation whose ENVIADO is
    // exactly "S".
    const bool enviada = modo == QLatin1String("email") && !instalacion.isEmpty() &&
                         instalacion["ENVIADO"].asString() == QLatin1String("S");
    const int envio = enviada ? datos.UltimoEnvioAceptado(instalacion["ID"].asInteger()) : 0;
    EnvioDeEnviada conJustificante(boletin, datos, ventanaPrincipal, directorio, envio);
    // When `envio` is 0 (not a repeated send, or UltimoEnvioAceptado gave 0), the plain bulletin
    // serves the run.
    datos.ponerInforme(envio != 0 ? static_cast<VistaInforme *>(&conJustificante) : &boletin);
    // Clears the lent view on every exit, a throw from EjecutarInforme included, because
    // conJustificante is a local of this function.
    const auto fin = qScopeGuard([&datos] { datos.ponerInforme(nullptr); });
    datos.EjecutarInforme(modo);
}

} // namespace

void imprimirBoletin(TDatos &datos, QWidget *ventanaPrincipal, const QString &directorio,
                     const QString &impresos) {
    ejecutarInforme(datos, ventanaPrincipal, directorio, impresos, QStringLiteral("impreso"));
}

void enviarPorCorreo(TDatos &datos, QWidget *ventanaPrincipal, const QString &directorio,
                     const QString &impresos) {
    ejecutarInforme(datos, ventanaPrincipal, directorio, impresos, QStringLiteral("email"));
}

// The bulletin run: the current installation's bulletin printed, or sent by e-mail with the
// sent date saved first, and the whole list back afterwards on the same installation.

#include "data/UDatos.h"

QString TDatos::ExpedienteNoValidoParaEnvio() {
    return QStringLiteral("El número de expediente no es válido.");
}

void TDatos::EjecutarInforme(const QString &modo) {
    if (!m_informe)
        throw db::DatabaseError(
            QStringLiteral("No se puede ejecutar el informe: falta el generador de informes"));
    VistaInforme &informe = *m_informe;
    // The run closes and reopens the installation and with it its details: whatever they
    // still hold is saved first, or the run stops with the rule's message.
    PostearPendientes();
    const int id = m_DSinstalacion.isEmpty() ? 0 : m_DSinstalacion["ID"].asInteger();
    informe.salidaPorDefecto(m_DSinstalacion.isEmpty() ? QString()
                                                     : m_DSinstalacion["EXPEDIENTE"].asString());
    informe.abrirProyecto();
    if (!informe.seleccionarInforme(QStringLiteral("Boletín de la instalación")))
        throw db::DatabaseError(QStringLiteral("No se ha podido localizar el informe"));

    // From here on the whole list comes back, however the run ends.
    try {
        AbrirSoloInstalacion(id);
        try {
            if (modo == QLatin1String("email"))
                enviarBoletin(informe);
            else
                informe.imprimir();
        } catch (const std::exception &) {
            // Every failure of the run in its error dialog; the silent abort has been told by
            // whoever raised it.
            const std::exception_ptr error = std::current_exception();
            if (!db::isSilent(error))
                informe.mostrarError(db::userText(error));
        }
    } catch (...) {
        reabrirInstalaciones(id);
        throw;
    }
    reabrirInstalaciones(id);
}

void TDatos::enviarBoletin(VistaInforme &informe) {
    // A placeholder number (a copy's "COPIA-n") never goes out under the manager's eyes.
    const QString expediente = m_DSinstalacion["EXPEDIENTE"].asString();
    if (!ExpedienteValido(expediente))
        throw db::DatabaseError(ExpedienteNoValidoParaEnvio());
    if (!informe.confirmarEnvio())
        return;
    m_DSinstalacion.edit();
    m_DSinstalacion["FECHA"].setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
    // The post's own handling shows its message and stops silently; the send stops too, and
    // the run's error dialog says so, with the reason.
    try {
        m_DSinstalacion.post();
    } catch (const db::Abort &a) {
        throw db::DatabaseError(
            QStringLiteral("No se ha podido guardar la fecha de envío; el expediente no se ha "
                           "enviado.") +
            (a.reason().isEmpty() ? QString() : QStringLiteral("\n") + a.reason()));
    }
    const QString pdf = informe.escribirPdf(expediente);
    informe.enviarCorreo(pdf);
}

// The whole list opened again on the installation (on the first when it is gone), as opening
// it and locating the installation would end.
void TDatos::reabrirInstalaciones(int id) {
    m_Qinstalador.close();
    // The cabinets, branches and attachments were read for this installation as the run
    // narrowed the list to it (and again after a send's post), in this transaction: back on
    // it, they keep those rows rather than read them again. Unless another desk changed them
    // during the run, a read would bring the same rows; such a change is seen as any other
    // desk's is, at the next move, refresh, edit or save.
    AbrirTodasLasInstalaciones(id, db::RecordSet::Linked::KeepSame);
}

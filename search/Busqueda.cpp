#include "search/Busqueda.h"

#include "data/UDatos.h"
#include "platform/dialogs/MessageBoxes.h"
#include "platform/dialogs/Windows.h"
#include "search/Ubinstalacion.h"

void buscarInstalacion(TDatos &datos, QWidget *ventanaPrincipal, const QString &directorio) {
    datos.GuardarPendientes();
    TFbinstalacion *dialogo = findOrMakeWindow<TFbinstalacion>(
        [&] { return new TFbinstalacion(datos, ventanaPrincipal); });
    dialogo->setDirectorio(directorio);
    dialogo->Refrescar();
    const db::RecordSet &instalacion = datos.DSinstalacion();
    dialogo->Posicionar(
        instalacion.isEmpty() ? 0 : instalacion.field(QStringLiteral("ID")).asInteger());
    if (dialogo->exec() != QDialog::Accepted || dialogo->Qinst.isEmpty())
        return;
    // The dialog's list is newer than the main window's: one deleted meanwhile by another
    // desk is told, and the main window stays on the installation it showed.
    if (!datos.IrAInstalacion(dialogo->IdSeleccionado()))
        showMessage(ventanaPrincipal,
                    QStringLiteral("La instalación del expediente %1 ya no existe: se ha "
                                   "eliminado desde otro puesto.")
                        .arg(dialogo->Qinst.field(QStringLiteral("EXPEDIENTE")).asString()));
}

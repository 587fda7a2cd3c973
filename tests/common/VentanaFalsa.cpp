/*
 * Names the fake window, makes it follow the sent state, and shows rule messages as real boxes
 * when `cajas` is set.
 */
#include "tests/common/VentanaFalsa.h"

#include "platform/dialogs/MessageBoxes.h"

VentanaFalsa::VentanaFalsa() {
    setObjectName(QStringLiteral("Finstalacion"));
    sigueElEnviado = true;
}

void VentanaFalsa::mensaje(const QString &texto) {
    VistaSinVentana::mensaje(texto);
    if (cajas)
        showMessage(this, texto);
}

// The named operations by which the windows move the module's sets: a window asks, the data
// module closes, opens and locates.

#include "data/UDatos.h"

bool TDatos::IrAInstalacion(int id) {
    const QString campo = QStringLiteral("ID");
    if (id == 0 || m_DSinstalacion.locate(campo, id))
        return true;
    const QVariant anterior =
        m_DSinstalacion.isEmpty() ? QVariant() : m_DSinstalacion.field(campo).value();
    m_DSinstalacion.close();
    if (m_DSinstalacion.openOn(id))
        return true;
    if (!anterior.isNull())
        m_DSinstalacion.locate(campo, anterior);
    return false;
}

void TDatos::Releer(db::RecordSet &lista) {
    lista.close();
    lista.open();
}

void TDatos::LeerVersion() {
    Releer(m_Qver);
}

void TDatos::SoltarVersion() {
    m_Qver.close();
}

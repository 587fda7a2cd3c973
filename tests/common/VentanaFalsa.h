#pragma once

#include "tests/common/VistaSinVentana.h"

#include <QWidget>

// The main window's fake (VistaSinVentana) as a plain widget named as the program's
// (Finstalacion), for the windows the tests open over it. With `cajas` the rule boxes are
// also shown over it, as the program shows them.
class VentanaFalsa : public QWidget, public VistaSinVentana {
public:
    VentanaFalsa();

    bool cajas = false;

    void mensaje(const QString &texto) override;
};

#pragma once

#include "data/VistaDatos.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The main window as the data module's rules see it, with no window at all: the one fake of
// it, for processes without widgets (the load test's desks, the benchmarks) and, inside
// VentanaFalsa, for the tests that want a widget. Everything the module tells it is written
// down in `registro`, in order:
//   "enviado:S" / "enviado:N"                    the sent state shown
//   "foco:DBEdit2"                               the focus put in the expedient box
//   "editor:Farmarios" / "editor:Fderivaciones"  the after-insert rule asking for an editor
//   "mensaje:<text>"                             the rule boxes asked for
// The sent check box is the flag `enviado`; with `sigueElEnviado` (VentanaFalsa's) it takes
// the state shown, as the window's box does; without it, it stays as set (the load test's desks
// and the benchmarks keep it clear: they edit sent installations too). The editors are opened by whatever is put in alAbrirArmarios / alAbrirDerivaciones.
// With `eco` each box's text is also written to stderr, one a line, as it comes.
class VistaSinVentana : public VistaDatos {
public:
    bool enviado = false; // the sent check box
    bool sigueElEnviado = false;
    bool eco = false;
    QStringList registro;
    int aperturasArmarios = 0; // after-insert rule runs
    int aperturasDerivaciones = 0;
    std::function<void()> alAbrirArmarios, alAbrirDerivaciones;

    // The entries that start with `prefijo`, without it; the whole record is then forgotten.
    QStringList tomar(const QString &prefijo);
    // The rule boxes asked for ("mensaje:..." entries), in order.
    QStringList avisos() const;
    // The text of the last box asked for; empty with none.
    QString ultimoAviso() const;
    // The sent states shown, in order.
    QList<bool> enviados() const;

    bool enviadoMarcado() const override { return enviado; }
    void mostrarEnviado(bool e) override;
    void enfocarExpediente() override;
    void abrirEditorArmarios() override;
    void abrirEditorDerivaciones() override;
    void mensaje(const QString &texto) override;
};

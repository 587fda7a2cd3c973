/*
 * Builds the editors' test environment: its fake main window has two open hooks, one for cabinets
 * and one for branches, and each hook opens the matching real editor on the environment's data,
 * parented to that window. luego queues a call to run once the current event handling returns.
 */
#include "tests/editors/PruebasEditores.h"

#include "editors/Editores.h"

#include <QApplication>
#include <QTimer>

EntornoEditores::EntornoEditores(bool demo, const QStringList &semilla)
    : Entorno(demo, semilla, {.cajas = true, .preparar = [](Entorno &e) {
                                  VentanaFalsa *ventana = e.principal.get();
                                  TDatos *datos = e.datos.get();
                                  // The lambdas capture raw pointers taken from e.principal and
                                  // e.datos, so they are only valid while the environment still
                                  // holds those objects.
                                  ventana->alAbrirArmarios = [ventana, datos] {
                                      abrirEditorArmarios(*datos, ventana);
                                  };
                                  ventana->alAbrirDerivaciones = [ventana, datos] {
                                      abrirEditorDerivaciones(*datos, ventana);
                                  };
                              }}) {}

void luego(std::function<void()> f) {
    // A zero-delay single shot posts f to the application object. The call returns at once, and f
    // runs once the event loop dispatches the posted timer event, for example from inside a modal
    // window's exec.
    QTimer::singleShot(0, qApp, std::move(f));
}

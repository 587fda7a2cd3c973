/*
 * Creates the test application and runs each named test class through the shared runner, returning
 * what the runner reports.
 */
#include "tests/common/TestApplication.h"
#include "tests/common/TestRunner.h"
#include "tests/editors/PruebasEditores.h"

int main(int argc, char **argv) {
    TestApplication app(argc, argv);
    return runTestClasses(argc, argv,
                          {{"TstArmarios", runArmariosTests},
                           {"TstSeleccion", runSeleccionTests},
                           {"TstAcercade", runAcercadeTests}});
}

#!/bin/sh
# Second build with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), then the
# embedded-engine tests run in it. Any memory fault or undefined behaviour fails the run.
#   tools/sanitizadores.sh            configure once, build incrementally, run the tests
#   tools/sanitizadores.sh --compilar only configure and build
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
dir=build-asan

if [ ! -f "$dir/CMakeCache.txt" ]; then
    # -O1: the usual level for sanitizers, quicker to build than -O2, stack traces still readable.
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DTRELMA_SANITIZE=ON
fi
# The machine is shared: lower priority, and the build lock the other builds use.
flock /tmp/trelma-build.lock nice -n 10 cmake --build "$dir" -j2

[ "${1:-}" = "--compilar" ] && exit 0

# halt_on_error: the first fault ends the test with a failure (exit status 1, not abort():
# QtTest answers a signal by attaching gdb, which hangs the test). Leaks are checked at exit;
# the few from Firebird and Qt that we cannot free are suppressed (tools/lsan.supp: which, why).
export QTEST_DISABLE_STACK_DUMP=1
# intercept_tls_get_addr=0: the leak checker's own record of the dynamic thread-local blocks
# goes stale when the database engine unloads its plugin at exit (the engine stops before the
# program ends), and scanning the stale block crashed the checker ("Tracer caught signal 11",
# a DTLS block at a nonsense address) in the copy command. The static thread-local blocks and
# every thread's stack are still scanned.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:print_stacktrace=1:detect_leaks=1:check_initialization_order=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$top/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:report_error_type=1"

# QtTest's limit per test function is set for every test by tests/entorno-ctest.cmake; a
# dialog nobody answers is rejected by the tests' ModalWatchdog.

cd "$dir"
# The tests under a real window manager (label gestorventanas) run the same code as their
# offscreen twins, through Qt's X11 plugin, whose own allocations the leak checker would report.
nice -n 10 ctest --output-on-failure -j2 -L embedded -LE gestorventanas --timeout 900

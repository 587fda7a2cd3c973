/*
 * Termination signals are taken by one detached thread that records only the first in g_signal.
 * The work polls it through interruptedBy and checkInterrupted.
 */
#include "tools/copia/Interruption.h"

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace backup {
namespace {

std::atomic<int> g_signal{0};

} // namespace

void watchSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0)
                continue;
            int none = 0;
            // The first signal is kept; any later one ends the process at once with 128 plus its
            // number.
            if (!g_signal.compare_exchange_strong(none, signal))
                _exit(128 + signal); // asked twice: no more waiting for the cleanup
        }
    }).detach();
}

int interruptedBy() {
    return g_signal.load(std::memory_order_relaxed);
}

void interrupt(int signal) {
    g_signal = signal;
}

Interrupted::Interrupted() : db::DatabaseError(QStringLiteral("Interrumpido por el usuario.")) {}

void checkInterrupted() {
    if (interruptedBy() != 0)
        throw Interrupted();
}

} // namespace backup

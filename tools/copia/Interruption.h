#pragma once

#include "db/Errors.h"

namespace backup {

// Ctrl-C (SIGINT) and SIGTERM end a run by unwinding it, so that whatever it has begun (a
// scratch database, a database half-restored on a server) is removed. The signals are taken
// by a thread of their own, which only records them: the work notices at its next step (a
// block fed to a restore, a reply from the service manager, a table read). A second signal
// ends the process at once.
//
// Called once, before any other thread starts, so that every thread inherits the blocked
// signals (the database client's included, which would otherwise take them).
void watchSignals();
// The signal that asked the run to stop, or 0.
int interruptedBy();
// For tests in one process: as if `signal` had arrived.
void interrupt(int signal);

// The run was asked to stop; the command says what that left undone.
class Interrupted : public db::DatabaseError {
public:
    Interrupted();
};
// Raises Interrupted once a signal has asked to stop.
void checkInterrupted();

} // namespace backup

// Stop signals on POSIX: a handler that sets the stop request and ends the
// copier's wait on a pipe or a terminal.
#include "interrupt.h"

#include <csignal>

#include "block_io.h"

namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "the handler stores to the stop request");

std::atomic<bool>* stopFlag = nullptr;
volatile std::sig_atomic_t firstSignal = 0;

extern "C" void OnStopSignal(int signalNumber)
{
    if (firstSignal == 0) firstSignal = signalNumber;
    stopFlag->store(true);
    StopWaits();
}

void Catch(int signalNumber)
{
    struct sigaction previous;
    // A program started with the signal ignored (in the background) keeps it so.
    if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    // The stop signals do not interrupt each other's handler.
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    // No SA_RESTART: a read or write that the signal interrupts returns rather
    // than wait on. No SA_RESETHAND: `timeout` and impatient users send a
    // second signal, which must not end the program before it has reported.
    action.sa_flags = 0;
    sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void CatchInterrupts(std::atomic<bool>* stopRequested)
{
    // No signal ends the program before it has reported: nothing is forced.
    stopFlag = stopRequested;
    // Where the stop's pipe cannot be made, the opens of files that would
    // wait on another program fail (MakeWaitsStoppable).
    EnableStopWaits();
    Catch(SIGINT);
    Catch(SIGTERM);
    // A terminal closed or an ssh session lost: a stop like any other, so
    // that the run still tidies up. SIGQUIT keeps its core dump.
    Catch(SIGHUP);
}

ExitCode StopExitCode()
{
    switch (firstSignal) {
    case SIGTERM: return ExitTerminated;
    case SIGHUP: return ExitHungUp;
    default: return ExitStopped;
    }
}

void EndByStopSignal(ExitCode code)
{
    int signalNumber = firstSignal;
    if (signalNumber == 0 || code != StopExitCode()) return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, signalNumber);
    sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
    raise(signalNumber);
}

// Stop signals on POSIX: a handler that sets the stop request, and a timer
// that then cuts short whatever the program waits in.
#include "stop.h"

#include <csignal>
#include <ctime>

#include "block_copier.h"

std::atomic<bool> stopRequested(false);

namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "the handler stores to the stop request");

volatile std::sig_atomic_t firstSignal = 0;

// Its SIGALRM interrupts the call under way on the copier's thread: first
// soon after the stop, for a wait that began just after the signal had come
// and gone, then every STOP_PATIENCE_MS, for each wait after it.
timer_t stopTimer;
bool timerMade = false;
const long FIRST_CUT_NS = 10 * 1000 * 1000;

std::atomic<bool> tidyUpTaken(false);

extern "C" void OnStopSignal(int signalNumber)
{
    if (firstSignal == 0) firstSignal = signalNumber;
    stopRequested.store(true);
    if (timerMade) {
        // timer_settime may be called in a signal handler.
        itimerspec cuts = {{STOP_PATIENCE_MS / 1000, static_cast<long>(STOP_PATIENCE_MS % 1000) * 1000 * 1000},
                           {0, FIRST_CUT_NS}};
        timer_settime(stopTimer, 0, &cuts, nullptr);
    }
}

extern "C" void OnCut(int)
{
}

void Catch(int signalNumber, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    // The stop signals and the timer's do not interrupt each other's handler.
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    sigaddset(&action.sa_mask, SIGALRM);
    // No SA_RESTART: a read or write that the signal interrupts returns rather
    // than wait on. No SA_RESETHAND: `timeout` and impatient users send a
    // second signal, which must not end the program before it has reported.
    action.sa_flags = 0;
    sigaction(signalNumber, &action, nullptr);
}

void CatchStopSignal(int signalNumber)
{
    struct sigaction previous;
    // A program started with the signal ignored (in the background) keeps it so.
    if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
    Catch(signalNumber, OnStopSignal);
}

}  // namespace

void CatchStops()
{
    // No signal ends the program before it has reported: nothing is forced.
    // Where the timer cannot be had, a stop still cuts short the wait that it
    // lands in; only one that begins just after it goes on.
    Catch(SIGALRM, OnCut);
    sigevent cut = {};
    cut.sigev_notify = SIGEV_SIGNAL;
    cut.sigev_signo = SIGALRM;
    timerMade = timer_create(CLOCK_MONOTONIC, &cut, &stopTimer) == 0;
    CatchStopSignal(SIGINT);
    CatchStopSignal(SIGTERM);
    // A terminal closed or an ssh session lost: a stop like any other, so
    // that the run still tidies up. SIGQUIT keeps its core dump.
    CatchStopSignal(SIGHUP);
}

bool AwaitStopAfter(BlockFile)
{
    // A signal reaches the whole of a terminal's foreground group at once,
    // this program as soon as the one at a pipe's other end: nothing to wait for.
    return stopRequested.load();
}

void AtForcedEnd(void (*)(const char*))
{
    // Every stop ends by the run's own road here.
}

bool TakeTidyUp()
{
    return !tidyUpTaken.exchange(true);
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
    if (timerMade) timer_delete(stopTimer);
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

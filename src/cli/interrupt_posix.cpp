// Ctrl-C on POSIX: a signal handler that only sets the stop request.
#include "interrupt.h"

#include <csignal>

namespace {

std::atomic<bool>* stopFlag = nullptr;

extern "C" void OnInterrupt(int)
{
    // A lock-free atomic store is safe in a signal handler.
    stopFlag->store(true);
}

void Catch(int signalNumber)
{
    struct sigaction previous;
    // A program started with the signal ignored (in the background) keeps it so.
    if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // The handler serves once: the next signal has its default effect.
    action.sa_flags = SA_RESETHAND;
    sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void CatchInterrupts(std::atomic<bool>* stopRequested)
{
    stopFlag = stopRequested;
    Catch(SIGINT);
    Catch(SIGTERM);
}

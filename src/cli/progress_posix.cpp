// The live line's thread on POSIX threads, timed by the monotonic clock.
#include "progress.h"

#include <csignal>
#include <ctime>
#include <pthread.h>

namespace {

// The thread's stack: a tick formats one line and writes it.
const std::size_t STACK_BYTES = 256 * 1024;

pthread_t thread;
pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t changed;  // made at each start, on the monotonic clock
void (*tickFunction)() = nullptr;
unsigned period = 0;
bool stopping = false;
bool ended = false;

timespec After(unsigned milliseconds)
{
    timespec at;
    clock_gettime(CLOCK_MONOTONIC, &at);
    at.tv_sec += milliseconds / 1000;
    at.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (at.tv_nsec >= 1000000000L) {
        at.tv_sec += 1;
        at.tv_nsec -= 1000000000L;
    }
    return at;
}

void* RunTicker(void*)
{
    // The first call was decided by StartTicker; each later one is decided
    // under the lock that EndTicker takes, so none begins once it has returned.
    tickFunction();
    pthread_mutex_lock(&lock);
    for (;;) {
        timespec next = After(period);
        while (!stopping && pthread_cond_timedwait(&changed, &lock, &next) == 0) {
        }
        if (stopping) break;
        pthread_mutex_unlock(&lock);
        tickFunction();
        pthread_mutex_lock(&lock);
    }
    ended = true;
    pthread_cond_broadcast(&changed);
    pthread_mutex_unlock(&lock);
    return nullptr;
}

}  // namespace

bool StartTicker(void (*tick)(), unsigned periodMs)
{
    tickFunction = tick;
    period = periodMs;
    stopping = false;
    ended = false;
    pthread_condattr_t clock;
    pthread_condattr_init(&clock);
    pthread_condattr_setclock(&clock, CLOCK_MONOTONIC);
    bool made = pthread_cond_init(&changed, &clock) == 0;
    pthread_condattr_destroy(&clock);
    if (!made) return false;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, STACK_BYTES);
    // The stop signals go to the copier's thread, where they end its waits;
    // the new thread takes the blocked set from this one.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    bool started = pthread_create(&thread, &attributes, RunTicker, nullptr) == 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    pthread_attr_destroy(&attributes);
    if (!started) pthread_cond_destroy(&changed);
    return started;
}

void EndTicker()
{
    pthread_mutex_lock(&lock);
    stopping = true;
    pthread_cond_broadcast(&changed);
    pthread_mutex_unlock(&lock);
}

bool AwaitTicker(unsigned patienceMs)
{
    pthread_mutex_lock(&lock);
    timespec deadline = After(patienceMs);
    while (!ended && pthread_cond_timedwait(&changed, &lock, &deadline) == 0) {
    }
    bool gone = ended;
    pthread_mutex_unlock(&lock);
    if (gone) {
        pthread_join(thread, nullptr);
        pthread_cond_destroy(&changed);
    }
    return gone;
}

void LeaveTicker()
{
    pthread_detach(thread);
}

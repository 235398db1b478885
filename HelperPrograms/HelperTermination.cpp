/*
 * Turns termination signals into a flag for a work loop to poll. Until watchTermination() has run,
 * the signals keep their earlier effect; once raised, the flag stays up.
 */
#include "HelperTermination.h"

#include <atomic>
#include <csignal>

namespace {

std::atomic<bool> g_terminate { false };
// A signal handler may touch an atomic only if it is lock-free.
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onTerminationSignal(int)
{
    g_terminate.store(true);
}

} // namespace

namespace helperprogram {

void watchTermination()
{
    struct sigaction action { };
    action.sa_handler = &onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Restartable system calls resume after the signal instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : { SIGTERM, SIGINT, SIGHUP })
        sigaction(signal, &action, nullptr);
}

bool isTerminationRequested()
{
    return g_terminate.load();
}

} // namespace helperprogram

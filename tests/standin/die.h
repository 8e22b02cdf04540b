// Dying of a signal on purpose, as a faulty tool does: shared by the
// stand-in and the fault injector.
#pragma once

#include <csignal>
#include <cstdlib>

#include <sys/resource.h>
#include <unistd.h>

[[noreturn]] inline void die_of_signal(int signo) {
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);  // no core file left in the test's directory
    std::signal(signo, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signo);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signo);
    _exit(128 + signo);  // a signal whose default action is not to die
}

// timer: runs a tool and says how long it took, for the driver's -time.
//
//   timer <program> [<argument>...]
//
// The environment wyc_time puts it in front of every tool's command. The
// program is started by its path (no search) with the arguments and
// environment as given; when it ends, one line goes to standard error:
//   timer: <program>: <real> s real, <user> s user, <system> s system
// and the timer leaves as the program did: with its exit status, or killed
// by the same signal, so that the driver sees the tool's own end.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/message.h"

namespace {

volatile pid_t child = -1;

// The driver stops a tool by sending SIGTERM to what it started: the timer
// passes it on and goes on waiting, so that the tool ends first.
void pass_on(int sig) {
    if (child > 0) kill(child, sig);
}

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

double since(const timespec& start) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - start.tv_sec) + static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9;
}

// Leaves as the program left: a signal it died of is raised again here.
[[noreturn]] void end_like(int status) {
    if (WIFSIGNALED(status)) {
        int sig = WTERMSIG(status);
        std::signal(sig, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, sig);
        sigprocmask(SIG_UNBLOCK, &only, nullptr);
        raise(sig);
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

}  // namespace

int main(int argc, char** argv) {
    host::set_tool_name(argv[0]);
    if (argc < 2) host::fatal("usage: timer program [argument...]");
    // An interrupt from the terminal reaches the tool too: it is the tool's
    // to take, and the timer waits for it.
    std::signal(SIGINT, SIG_IGN);
    struct sigaction term {};
    term.sa_handler = pass_on;
    sigemptyset(&term.sa_mask);
    sigaction(SIGTERM, &term, nullptr);
    // SIGTERM waits while the tool starts, so that it always has a tool to
    // go to; the tool itself starts with every signal open and at its
    // default.
    sigset_t term_only, before, none;
    sigemptyset(&term_only);
    sigaddset(&term_only, SIGTERM);
    sigemptyset(&none);
    sigprocmask(SIG_BLOCK, &term_only, &before);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid;
    int rc = posix_spawn(&pid, argv[1], nullptr, &attr, argv + 1, environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) host::fatal("cannot run %s: %s", argv[1], std::strerror(rc));
    child = pid;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) host::fatal("cannot wait for %s: %s", argv[1], std::strerror(errno));
    double real = since(start);
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    std::fprintf(stderr, "%s: %s: %.3f s real, %.3f s user, %.3f s system\n", host::tool_name().data(), argv[1], real,
                 seconds(usage.ru_utime), seconds(usage.ru_stime));
    end_like(status);
}

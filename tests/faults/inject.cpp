// The fault injector of the fault matrix.
//
//   wyc-fault-inject PROGRAM [ARGUMENT...]
//
// runs PROGRAM with its arguments (argv[0] stays PROGRAM, so that a tool
// that takes its role from its name keeps it) and brings one fault upon the
// run. Put in front of a tool's command, it lets a real tool do its real work
// around the fault; put in front of the driver, it faults the driver's own
// writes.
//
//   WYC_FAULT        what to do, one of
//                      exit=CODE    run PROGRAM, then exit CODE
//                      signal=SIGNO run PROGRAM, then die of SIGNO
//                      hang         run PROGRAM, then announce the hang and
//                                   wait until killed
//                      readonly     run PROGRAM with the directories of
//                                   WYC_FAULT_DIRS read-only to it (a
//                                   private mount namespace; needs root)
//                      fsize=BYTES  run PROGRAM under a file-size limit of
//                                   BYTES: a write past it fails with EFBIG,
//                                   as on a full disk, leaving the file cut
//                      (unset)      run PROGRAM as it is
//   WYC_FAULT_DIRS   directories made read-only, separated by colons
//   WYC_FAULT_READY  file created once the hang has begun
//   WYC_FAULT_FDLOG  file to which "NAME: FD..." is appended, NAME being
//                    PROGRAM's last path component and FD the descriptors
//                    that were open when the injector started
//
// When PROGRAM itself fails before the fault is brought on, the injector
// says so on standard error (a line beginning "wyc-fault-inject:") and ends
// as PROGRAM did: the fault was then never tried, which the matrix reports.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../standin/die.h"

namespace {

constexpr std::string_view self = "wyc-fault-inject";

void say(std::string_view text) {
    std::string line = std::string(self) + ": " + std::string(text) + "\n";
    (void)!write(2, line.data(), line.size());
}

[[noreturn]] void fail(std::string_view text) {
    say(text);
    _exit(125);
}

std::string_view env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

long number(std::string_view text, long low, long high) {
    std::string copy(text);
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(copy.c_str(), &end, 10);
    if (copy.empty() || *end != '\0' || errno != 0 || n < low || n > high)
        fail("bad value \"" + copy + "\" in WYC_FAULT");
    return n;
}

// Before anything else is opened: what the caller let this process inherit.
void record_descriptors(std::string_view name) {
    std::string_view path = env("WYC_FAULT_FDLOG");
    if (path.empty()) return;
    std::string line = std::string(name) + ":";
    for (int fd = 0; fd < 1024; fd++)
        if (fcntl(fd, F_GETFD) != -1) line += " " + std::to_string(fd);
    line += '\n';
    int out = open(std::string(path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (out < 0 || write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        fail("cannot write " + std::string(path));
    close(out);
}

[[noreturn]] void run(char** argv) {
    execv(argv[0], argv);
    fail(std::string("cannot execute ") + argv[0] + ": " + std::strerror(errno));
}

// The read-only view of each directory is this process's own: the caller,
// outside the namespace, still sees and can clean up what was left there.
void make_read_only(std::string_view dirs) {
    if (unshare(CLONE_NEWNS) != 0) fail(std::string("cannot make a mount namespace: ") + std::strerror(errno));
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        fail(std::string("cannot make the mounts private: ") + std::strerror(errno));
    while (!dirs.empty()) {
        size_t colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
        if (dir.empty()) continue;
        if (mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0 ||
            mount("none", dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            fail("cannot make " + dir + " read-only: " + std::strerror(errno));
    }
    // The working directory still names the directory under the new mounts.
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr || chdir(cwd) != 0)
        fail(std::string("cannot enter the working directory again: ") + std::strerror(errno));
}

void limit_file_size(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);  // inherited: the write fails instead of killing
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) fail(std::string("cannot limit the file size: ") + std::strerror(errno));
}

volatile sig_atomic_t child = 0;
volatile sig_atomic_t forwarded = 0;

// The driver stops a tool with SIGTERM: the program under way goes with it.
extern "C" void forward(int sig) {
    forwarded = sig;
    if (child > 0) kill(child, sig);
}

// Runs PROGRAM to its end and returns only if it succeeded.
void run_to_end(char** argv) {
    struct sigaction sa {};
    sa.sa_handler = forward;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGTERM, SIGINT}) sigaction(sig, &sa, nullptr);
    pid_t pid = fork();
    if (pid < 0) fail(std::string("cannot fork: ") + std::strerror(errno));
    if (pid == 0) {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        run(argv);
    }
    child = pid;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) fail(std::string("cannot wait: ") + std::strerror(errno));
    child = 0;
    if (forwarded != 0) die_of_signal(forwarded);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    if (WIFSIGNALED(status)) {
        say(std::string(argv[0]) + " failed before the fault: signal " + std::to_string(WTERMSIG(status)));
        die_of_signal(WTERMSIG(status));
    }
    say(std::string(argv[0]) + " failed before the fault: status " + std::to_string(WEXITSTATUS(status)));
    _exit(WEXITSTATUS(status));
}

[[noreturn]] void hang(const std::string& ready) {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    if (!ready.empty()) {
        int fd = open(ready.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) fail("cannot write " + ready);
        std::string pid = std::to_string(getpid()) + "\n";
        (void)!write(fd, pid.data(), pid.size());
        close(fd);
    }
    for (;;) pause();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) fail("usage: wyc-fault-inject PROGRAM [ARGUMENT...]");
    std::string_view program = argv[1];
    size_t slash = program.rfind('/');
    record_descriptors(slash == std::string_view::npos ? program : program.substr(slash + 1));

    std::string fault(env("WYC_FAULT"));
    std::string dirs(env("WYC_FAULT_DIRS"));
    std::string ready(env("WYC_FAULT_READY"));
    // PROGRAM may be the driver, whose own tools must not take the fault too.
    for (const char* name : {"WYC_FAULT", "WYC_FAULT_DIRS", "WYC_FAULT_READY", "WYC_FAULT_FDLOG"}) unsetenv(name);

    std::string_view kind = std::string_view(fault).substr(0, fault.find('='));
    std::string_view value =
        fault.find('=') == std::string::npos ? "" : std::string_view(fault).substr(fault.find('=') + 1);
    char** command = argv + 1;
    if (kind.empty()) run(command);
    if (kind == "readonly") {
        make_read_only(dirs);
        run(command);
    }
    if (kind == "fsize") {
        limit_file_size(static_cast<rlim_t>(number(value, 0, 1L << 30)));
        run(command);
    }
    if (kind == "exit") {
        int code = static_cast<int>(number(value, 0, 255));
        run_to_end(command);
        return code;
    }
    if (kind == "signal") {
        int sig = static_cast<int>(number(value, 1, SIGRTMAX));
        run_to_end(command);
        die_of_signal(sig);
    }
    if (kind == "hang") {
        run_to_end(command);
        hang(ready);
    }
    fail("unknown fault \"" + fault + "\" in WYC_FAULT");
}

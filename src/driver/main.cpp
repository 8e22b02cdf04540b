// The run sequence: start-up, options, settling, the temporary directory,
// the compilation graph, and the one clean-up path every way out goes through.
#include "driver/main.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "driver/list.h"
#include "driver/utility.h"
#include "files/compile.h"
#include "files/filename.h"
#include "options/options.h"
#include "settings/environ.h"
#include "settings/flags.h"
#include "settings/wycdir.h"
#include "tools/execute.h"
#include "tools/startup.h"

char** environment = nullptr;
char* buffer = nullptr;
const char* tempdir = nullptr;
bool made_tempdir = false;
filename* input_files = nullptr;

volatile std::sig_atomic_t caught_signal = 0;
sigset_t wait_mask;
sigset_t spawn_mask;
sigset_t ignored_at_start;

namespace {

constexpr int caught_signals[] = {SIGINT, SIGSEGV, SIGTERM, SIGFPE};

// Set once the clean-up has begun: a signal then only marks the run failed.
volatile std::sig_atomic_t cleaning_up = 0;
volatile std::sig_atomic_t late_signal = 0;
timespec run_start;

// The only code that runs in signal context: it notes the signal, and the
// main flow acts on it at its next safe point. A fault of the driver's own
// cannot be resumed: the default action is put back, so that the faulting
// instruction, run again, ends the process as an uncaught fault would.
void catcher(int sig, siginfo_t* info, void*) {
    if ((sig == SIGSEGV || sig == SIGFPE) && info && info->si_code > 0) {
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigaction(sig, &dfl, nullptr);
        return;
    }
    if (cleaning_up)
        late_signal = 1;
    else if (!caught_signal)
        caught_signal = sig;
}

void child_ended(int) {}  // lets SIGCHLD end the wait for a child

// The signals stay open for the whole run, and the catcher is installed
// without SA_RESTART: a call that blocks (reading a slow file, writing to a
// full pipe) returns early when one arrives, and the flow reaches a safe
// point. The waits that must not miss a signal hold them and open them
// atomically (sigsuspend, ppoll).
void install_handlers() {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_sigaction = catcher;
    sa.sa_flags = SA_SIGINFO;
    for (int sig : caught_signals) sigaction(sig, &sa, nullptr);
    struct sigaction chld {};
    sigemptyset(&chld.sa_mask);
    chld.sa_handler = child_ended;
    chld.sa_flags = SA_NOCLDSTOP | SA_RESTART;
    sigaction(SIGCHLD, &chld, nullptr);
    sigprocmask(SIG_SETMASK, nullptr, &spawn_mask);
    wait_mask = spawn_mask;
    for (int sig : caught_signals) sigdelset(&wait_mask, sig);
    sigdelset(&wait_mask, SIGCHLD);
    sigprocmask(SIG_SETMASK, &wait_mask, nullptr);
}

void ignore_interrupts() { std::signal(SIGINT, SIG_IGN); }

// A reader of standard output that went away, or a file-size limit, would
// kill the driver without its clean-up: the driver sees a failed write
// instead, and reports it. Its tools get what the driver was started with.
void ignore_write_signals() {
    sigemptyset(&ignored_at_start);
    for (int sig : {SIGPIPE, SIGXFSZ}) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        if (old.sa_handler == SIG_IGN) sigaddset(&ignored_at_start, sig);
        std::signal(sig, SIG_IGN);
    }
}

// A standard descriptor closed at start is taken by /dev/null, opened the
// wrong way round so that using it fails as on a closed one. Otherwise the
// first file the driver opens would take its number, and what is meant for
// standard output or standard error would land in a start-up file or an
// archive.
void hold_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int held = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (held > fd) {
            dup2(held, fd);
            close(held);
        }
    }
}

bool output_lost = false;

bool newer_than_run(const struct stat& st) {
    return st.st_mtim.tv_sec > run_start.tv_sec ||
           (st.st_mtim.tv_sec == run_start.tv_sec && st.st_mtim.tv_nsec >= run_start.tv_nsec);
}

// A core dump that a tool of this run left behind; anything else named core
// belongs to the user.
void remove_core() {
    struct stat st;
    if (lstat("core", &st) != 0 || !S_ISREG(st.st_mode) || !newer_than_run(st)) return;
    if (unlink("core") == 0) error(WARNING, "Removed core");
}

// A tool still running when the run ends is stopped before its outputs and
// the temporary directory are cleaned up, so that it cannot write into them
// afterwards; a tool that ignores SIGTERM is not waited for long.
void stop_child() {
    pid_t pid = running_pid;
    if (pid == -1) return;
    kill_stray();
    for (int tries = 0; tries < 200; ++tries) {
        if (waitpid(pid, nullptr, WNOHANG) != 0) return;
        timespec pause{0, 10'000'000};
        nanosleep(&pause, nullptr);
    }
}

}  // namespace

void main_start(const char* name, char** envp) {
    hold_standard_descriptors();
    clock_gettime(CLOCK_REALTIME, &run_start);
    environment = envp;
    buffer = static_cast<char*>(xalloc(buffer_size));
    const char* base = name;
    for (const char* p = name; *p; ++p)
        if (*p == '/') base = p + 1;
    progname = base;
    ignore_write_signals();
    install_handlers();
    initialise_options();
}

// No signal may be taken between the directory's making and its recording.
// The built-in command runs with the signals held; an external one waits
// for its child with them open, so the directory counts as made while it
// runs: the name is fresh and unpredictable, and what is found there is
// this run's (removing nothing there is no failure).
void main_middle() {
    tempdir = make_temp_name(temporary_dir, "wyc");
    cmd_list(exec_mkdir);
    cmd_string(tempdir);
    hold_signals();
    made_tempdir = true;
    execute(nullptr, nullptr);
    made_tempdir = last_return == 0;
    release_signals();
    if (!made_tempdir) error(FATAL, "Can't create temporary directory");
    poll_signals();
}

void main_end() {
    cleaning_up = 1;
    ignore_interrupts();
    stop_child();
    remove_junk();
    if (exit_status != 0) remove_made_outputs();
    remove_startup();
    if (made_tempdir) {
        made_tempdir = false;
        cmd_reset();
        cmd_list(exec_remove);
        cmd_string(tempdir);
        execute(nullptr, nullptr);
    }
    kill_stray();
    flush_output();
    if (late_signal) exit_status = 1;
    std::exit(exit_status);
}

// What cannot be written to standard output (the listing of -v or -dry, a
// dump) was asked for and is lost: the run ends there, and fails. Said
// once; during the clean-up it only fails the run.
void flush_output() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return;
    std::clearerr(stdout);
    if (output_lost) {
        exit_status = 1;
        return;
    }
    output_lost = true;
    if (cleaning_up) {
        report(FATAL, "Can't write standard output");
        return;
    }
    error(FATAL, "Can't write standard output");
}

void handler(int sig) {
    caught_signal = 0;
    ignore_interrupts();
    if (verbose) comment(!flag_compat, "\n");
    if (sig != SIGINT) {
        error(SERIOUS, "Caught signal %d in %s", sig, last_command ? last_command : "unknown");
        if (!flag_keep_err) remove_core();
    }
    exit_status = 1;
    main_end();
}

void poll_signals() {
    if (caught_signal && !cleaning_up) handler(caught_signal);
}

// The set is made here rather than once with the handlers, so that a wait
// that never went through main_start (a unit test's) holds them too: with
// nothing held, a child that ends between the check and the wait would
// leave the wait hanging.
void hold_signals() {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : caught_signals) sigaddset(&held, sig);
    sigaddset(&held, SIGCHLD);
    sigprocmask(SIG_BLOCK, &held, nullptr);
}

void release_signals() { sigprocmask(SIG_SETMASK, &wait_mask, nullptr); }

void print_version() {
    error(INFO, "Version: %s%s, Revision: %s, Machine: %s", version_number, checker ? " (checker)" : "",
          revision_number, machine_name);
    flag_no_files = 1;
}

int wyc_main(int argc, char** argv, char** envp) {
    main_start(argc > 0 && argv[0] ? argv[0] : "wyc", envp);

    if (const char* env = default_environment()) read_env_aux(env);
    const char* opts = std::getenv("WYCOPTS");
    list* words = opts ? make_list(opts) : nullptr;
    for (int i = argc - 1; i >= 1; --i) words = insert_item(argv[i], words);
    // The compatible -w silences every warning of the run, also those of the
    // words before it.
    if (flag_compat)
        for (list* p = words; p; p = p->next)
            if (std::strcmp(p->item, "-w") == 0) warnings = 0;
    process_options(words, main_optmap);
    update_options();
    free_list(words);
    poll_signals();

    if (!input_files) {
        if (flag_no_files) main_end();
        error(FATAL, "No input files specified");
    }
    note_named_inputs(input_files);
    check_output_names();
    main_middle();
    filename* left = apply_all(input_files);
    // An input left over while the -o file was never made: the output asked
    // for is missing, and the run fails.
    bool output_missing = final_name && !used_final_name;
    for (filename* p = left; p; p = p->next)
        if (p->storage == INPUT_FILE)
            error(output_missing ? SERIOUS : WARNING, "Input file %s not processed", p->name);
    main_end();
}

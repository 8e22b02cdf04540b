// The command vector and the running of commands: a child process started
// by path, or a built-in command performed by the driver itself.
#include "tools/execute.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

#include "builtin/archive.h"
#include "driver/list.h"
#include "driver/main.h"
#include "driver/utility.h"
#include "files/filename.h"
#include "settings/flags.h"

const char** command = nullptr;
int command_size = 0;
int cmd_no = 0;

const char* last_command = nullptr;
int last_return = 0;
pid_t running_pid = -1;
filename* junk = nullptr;
int delay_signal_handling = 0;
const char* last_signaled_cmd = nullptr;
int last_signal = 0;
bool exec_error = false;

namespace {

// The outputs proper that commands of this run wrote, in order.
std::vector<const char*> made_outputs;

void note_outputs(filename* output) {
    for (filename* p = output; p; p = p->next)
        if (p->storage == OUTPUT_FILE && p->name && is_asked_output(p)) made_outputs.push_back(p->name);
}

constexpr std::string_view builtin_prefix = "builtin/";

void store(const char* s) {
    if (cmd_no >= command_size) {
        command_size += 1000;
        command = static_cast<const char**>(
            xrealloc(command, static_cast<std::size_t>(command_size) * sizeof *command));
    }
    command[cmd_no] = s;
}

void tidy_inputs(filename* input) {
    for (filename* p = input; p; p = p->next)
        if (p->storage == TEMP_FILE && p->type != BINARY_OBJ) remove_made_file(p->name);
}

// The arguments of a built-in: the words after its name, then null.
using builtin_args = std::vector<const char*>;

int run_undef(const builtin_args& a, filename**) {
    error(dry_run ? WARNING : INTERNAL, "The tool %s is not available", a[0]);
    return dry_run ? 0 : 1;
}

struct builtin_entry {
    std::string_view name;
    int needs;  // arguments that must be present; touch's mode may be absent
    int (*run)(const builtin_args& a, filename** output);
};

constexpr builtin_entry builtins[] = {
    {"build_archive", 1,
     [](const builtin_args& a, filename**) { return build_archive(a[0], a.data() + 1); }},
    {"cat", 1, [](const builtin_args& a, filename**) { return cat_file(a[0]); }},
    {"mkdir", 1, [](const builtin_args& a, filename**) { return make_dir(a[0]); }},
    {"move", 2, [](const builtin_args& a, filename**) { return move_file(a[0], a[1]); }},
    {"remove", 1, [](const builtin_args& a, filename**) { return remove_file(a[0]); }},
    {"split_archive", 1,
     [](const builtin_args& a, filename** out) { return split_archive(a[0], out); }},
    {"touch", 1, [](const builtin_args& a, filename**) { return touch_file(a[0], a[1]); }},
    {"undef", 1, run_undef},
};

// Runs the built-in named after "builtin/". Its arguments are copied out of
// the command vector first, since a built-in may assemble commands of its
// own; a built-in short of an argument is refused, never run with a hole.
int run_builtin(std::string_view name, filename** output) {
    const builtin_entry* entry = nullptr;
    for (const builtin_entry& b : builtins)
        if (b.name == name) entry = &b;
    if (!entry) {
        error(SERIOUS, "Built-in %.*s command not implemented", static_cast<int>(name.size()),
              name.data());
        return 1;
    }
    builtin_args args;
    for (const char** p = command + 1; *p; ++p) args.push_back(*p);
    if (static_cast<int>(args.size()) < entry->needs) {
        error(SERIOUS, "Built-in %s command given too few arguments", entry->name.data());
        return 1;
    }
    args.push_back(nullptr);  // the end of the words; also touch's absent mode
    return entry->run(args, output);
}

// Starts the command as a child with the signal state the driver's own
// blocking must not leak into; 0 and the child's id, or the spawn error.
int spawn(pid_t& pid) {
    static char* no_environment[] = {nullptr};
    flush_output();  // what the driver said comes before what the tool says
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGSEGV, SIGTERM, SIGFPE, SIGCHLD}) sigaddset(&defaults, sig);
    for (int sig : {SIGPIPE, SIGXFSZ})
        if (!sigismember(&ignored_at_start, sig)) sigaddset(&defaults, sig);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setsigmask(&attr, &spawn_mask);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    int rc = posix_spawn(&pid, command[0], nullptr, &attr, const_cast<char* const*>(command),
                         environment ? environment : no_environment);
    posix_spawnattr_destroy(&attr);
    return rc;
}

// Waits for the child, taking a signal sent to the driver meanwhile: the
// caught signals and SIGCHLD are held except inside sigsuspend, so none can
// slip in between the check and the wait.
bool wait_for(pid_t pid, int& status) {
    for (;;) {
        hold_signals();
        pid_t r;
        while ((r = waitpid(pid, &status, WNOHANG)) == 0 && !caught_signal) sigsuspend(&wait_mask);
        release_signals();
        if (r == pid) return true;
        if (r < 0 && errno != EINTR) return false;
        poll_signals();
    }
}

// A tool that ended normally: a signal held back for it is taken now.
int exited(int code) {
    if (int sig = last_signal) {
        // Taken once: the clean-up's own commands (an external remover, say)
        // end normally too, and must not report it again.
        last_signal = 0;
        last_command = last_signaled_cmd;
        handler(sig);
    }
    return code;
}

int decode(int status, const char* cmd) {
    if (WIFEXITED(status)) return exited(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        if (delay_signal_handling && !last_signal) {
            last_signaled_cmd = string_copy(cmd);
            last_signal = WTERMSIG(status);
        } else {
            handler(WTERMSIG(status));
        }
    }
    return 1;
}

int run_external(const char* cmd) {
    pid_t pid = -1;
    int rc = spawn(pid);
    if (rc == EAGAIN) {
        error(SERIOUS, "Can't fork process");
        return 1;
    }
    if (rc != 0) {
        // As if a child had said so and ended with status 1.
        report(FATAL, "Can't execute %s", cmd);
        return exited(1);
    }
    running_pid = pid;
    int status = 0;
    bool waited = wait_for(pid, status);
    running_pid = -1;
    if (!waited) {
        error(INTERNAL, "Can't wait for %s", cmd);
        return 1;
    }
    return decode(status, cmd);
}

int run(filename** output) {
    const char* cmd = command[0];
    if (std::strncmp(cmd, builtin_prefix.data(), builtin_prefix.size()) == 0)
        return run_builtin(cmd + builtin_prefix.size(), output);
    if (dry_run) return 0;
    return run_external(cmd);
}

}  // namespace

// Removes a file the driver made: only a regular file (never a directory, a
// device such as -o /dev/null, or what a link points to), never a named input.
void remove_made_file(const char* name) {
    struct stat st;
    if (lstat(name, &st) != 0 || !S_ISREG(st.st_mode) || is_named_input(name)) return;
    unlink(name);
}

void cmd_string(const char* s) {
    store(s);
    if (!s)
        cmd_no = 0;
    else if (*s)
        ++cmd_no;
}

void cmd_filename(filename* files) {
    for (filename* p = files; p; p = p->next) cmd_string(p->name);
}

void cmd_list(list* words) {
    for (list* p = words; p; p = p->next) cmd_string(p->item);
}

void cmd_delay_signal_handling() { delay_signal_handling = 1; }

void cmd_reset() { cmd_no = 0; }

void print_cmd(std::string& text) {
    for (const char** p = command; p && *p; ++p) {
        text += ' ';
        text += *p;
    }
}

filename* execute(filename* input, filename* output) {
    cmd_string(nullptr);
    const char* cmd = command[0];
    if (!cmd) {
        error(INTERNAL, "Empty command");
        return nullptr;
    }
    last_command = cmd;
    last_return = 0;
    junk = output;
    if (taciturn)
        for (filename* p = input; p; p = p->next)
            if (p->storage == INPUT_FILE) comment(1, "%s:\n", p->name);
    std::string text;
    if (verbose) {
        print_cmd(text);
        // As gcc's and clang's echo, the compatible options' goes to standard
        // error, so that the output of -E -v is the preprocessed text alone.
        comment(!flag_compat, "%s\n", text.c_str() + 1);
    }
    int result = run(&output);
    delay_signal_handling = 0;
    last_return = result;
    if (tidy_up) tidy_inputs(input);
    if (result == 0) {
        junk = nullptr;
        note_outputs(output);
        poll_signals();
        return output;
    }
    exec_error = true;
    exit_status = 1;
    if (show_errors) {
        if (text.empty()) print_cmd(text);
        error(INFO, "Error in \"%s\"", text.c_str() + 1);
    }
    remove_junk();
    poll_signals();
    return nullptr;
}

void remove_junk() {
    if (!dry_run && !flag_keep_err)
        for (filename* p = junk; p; p = p->next)
            // The files a command writes beside its output hang on the
            // output's aux (the installer's kept assembly file, say): they
            // are its outputs as much as the output itself.
            for (filename* q = p; q; q = q->aux)
                if (q->storage == OUTPUT_FILE) remove_made_file(q->name);
    junk = nullptr;
}

void remove_made_outputs() {
    if (!dry_run && !flag_keep_err)
        for (const char* name : made_outputs) remove_made_file(name);
    made_outputs.clear();
}

void kill_stray() {
    if (running_pid == -1) return;
    kill(running_pid, SIGTERM);
    running_pid = -1;
}

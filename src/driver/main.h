// The run sequence, the one clean-up path and signal handling.
#pragma once
#include <csignal>

struct filename;

extern char** environment;
extern char* buffer;  // shared 5000-byte scratch buffer
constexpr int buffer_size = 5000;
extern const char* tempdir;
extern bool made_tempdir;
extern filename* input_files;

void main_start(const char* name, char** envp);
void main_middle();
[[noreturn]] void main_end();
[[noreturn]] void handler(int sig);
void print_version();
constexpr const char* version_number = "4.0";
constexpr const char* revision_number = "1.9";

// The four caught signals are open for the whole run; the catcher only
// records them, and the main flow takes them at safe points.
extern volatile std::sig_atomic_t caught_signal;
extern sigset_t wait_mask;     // the run's mask: caught signals and SIGCHLD open
extern sigset_t spawn_mask;    // the mask a child starts with
extern sigset_t ignored_at_start;  // SIGPIPE, SIGXFSZ: ignored for the tools too
// A safe point: a signal that arrived meanwhile is taken now (the run ends).
// Costs a load and a compare: cheap enough for every option word.
void poll_signals();
// A wait that must not miss a signal holds the caught signals and SIGCHLD,
// checks caught_signal, and then waits with wait_mask (sigsuspend, ppoll),
// which opens them atomically; release_signals() goes back to the run's mask.
void hold_signals();
void release_signals();
// Flushes standard output; a failed write ends the run (FATAL), or during
// the clean-up fails it.
void flush_output();

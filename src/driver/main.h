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

// The four caught signals are blocked everywhere except while waiting for a
// child (see execute) and at poll_signals(); the catcher only records them.
extern volatile std::sig_atomic_t caught_signal;
extern sigset_t wait_mask;     // the mask to wait with: caught signals open
extern sigset_t spawn_mask;    // the mask a child starts with
// A safe point: a signal that arrived meanwhile is taken now. Cheap enough
// for every option word and every environment line.
void poll_signals();

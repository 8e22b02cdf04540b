// The driver's settings: process-wide globals with compiled-in defaults,
// the per-file-type stop and keep tables, and their settling.
#pragma once

struct list;

// The settings of the registry, each a process-wide global.
#define STRING(setting, code, dump, env, value) extern const char* setting;
#define FLAG(setting, code, dump, env, value) extern int setting;
#define LIST(setting, code, dump, env, ...) extern list* setting;
#include "settings/registry.def"

// Per-file-type tables, indexed by the file types 0 to 21.
constexpr int table_size = 22;
extern unsigned char keeps[table_size];
extern unsigned char keeps_aux[table_size];
extern unsigned char stops[table_size];

// Stop and keep control.
enum stage_mode { STOP_AND_KEEP, STOP_ONLY, KEEP_TYPE, DONT_KEEP_TYPE };
extern int last_stop;
extern int done_preproc, done_diag, done_prof, done_time;

void set_stage(int t, int mode);
void initialise_options();
void update_options();
void set_machine();

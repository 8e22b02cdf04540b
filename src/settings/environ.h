// Environment files: the search path and the line reader.
#pragma once

extern const char* envpath;

void read_env(const char* name);
bool read_env_aux(const char* name);  // true when the environment was read
void find_envpath();
// --target=: this machine's target, or another whose environment the tree
// has; anything else is an option error.
void select_target(const char* triple);
void show_envpath();

// STUB: to be replaced.
#include "settings/environ.h"
const char* envpath = ".";
void read_env(const char*) {}
bool read_env_aux(const char*) { return false; }
void find_envpath() {}
void show_envpath() {}

// STUB: to be replaced.
#include "tools/startup.h"
const char* startup_name = nullptr;
const char* endup_name = nullptr;
const char* tokdef_name = nullptr;
const char* startup_opt = nullptr;
const char* endup_opt = nullptr;
void add_to_startup(const char*) {}
void add_to_endup(const char*) {}
void add_to_tokdef(const char*) {}
void close_startup() {}
void remove_startup() {}
void add_pragma(const char*) {}

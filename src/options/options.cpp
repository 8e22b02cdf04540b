// STUB: to be replaced.
#include "options/options.h"
const char* lookup_proc_arg = nullptr;
int debug_options = 0, xx_bool = 0;
list* xx_list = nullptr;
const char* xx_string = nullptr;
int match_option(const char*, const char*, const char*, match_result*) { return MATCH_NONE; }
void process_options(list*, const optmap*) {}
void interpret_cmd(const char*) {}
int* lookup_bool(const char*) { return nullptr; }
list** lookup_list(const char*) { return nullptr; }
const char** lookup_string(const char*) { return nullptr; }
procedure lookup_proc(const char*) { return nullptr; }
void special_option() {}
void add_pragma_aux() {}

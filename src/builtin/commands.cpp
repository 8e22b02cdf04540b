// STUB: to be replaced.
#include "builtin/archive.h"
int cat_file(const char*) { return 1; }
int make_dir(const char*) { return 1; }
int move_file(const char*, const char*) { return 1; }
int remove_file(const char*) { return 1; }
int touch_file(const char*, const char*) { return 1; }
int read_file(const char*, const char*, long, std::FILE*) { return 1; }
int write_file(const char*, const char*, std::FILE*) { return 1; }
std::time_t file_time(const char*) { return 0; }

// STUB: to be replaced.
#include "builtin/archive.h"
#include "files/filename.h"
int archive_type = NUV_ARCHIVE;
int archive_full = 1;
int archive_links = 1;
int archive_names = 1;
int archive_options = 1;
void process_archive_opt() {}
int build_archive(const char*, const char* const*) { return 1; }
int split_archive(const char*, filename**) { return 1; }
bool is_archive(const char*) { return false; }

// The archive format with its builder and splitter, and the built-in file
// commands.
#pragma once
#include <cstdio>
#include <ctime>

struct filename;
struct list;

extern int archive_full;
extern int archive_links;
extern int archive_names;
extern int archive_options;

void process_archive_opt();
// An archive of type NUV_ARCHIVE holds capsules; one of another type (an
// object archive, which the linker takes as an object) holds the files of
// one unit, which share its number, and records them as links while
// archive_links is set.
// words: the member paths, optionally "+" and option words; null-terminated.
int build_archive(const char* archive, int type, const char* const* words);
int split_archive(const char* archive, int type, filename** members);
bool is_archive(const char* path);
// The reading half of split_archive, on an archive already open (named
// `archive` in messages): extracts the members and gives back their records
// and the recorded option words, uninterpreted. A member that may be the
// archive itself stays in its temporary stand-in, which only split_archive
// moves onto the member's name. Returns 0 or 1.
int read_archive(const char* archive, int type, std::FILE* in, filename** members, list** options);

// What this run really created that the end of the run removes: the run's
// temporary directory and the producer's generated files. A dry run switched
// on after one was made (a -D before -dry, an archive recording --1DR) still
// removes it: remove_file skips in a dry run only what was never made.
void note_made(const char* path);

int cat_file(const char* path);
int make_dir(const char* path);
int move_file(const char* from, const char* to);
int remove_file(const char* path);
int touch_file(const char* path, const char* mode);
int read_file(const char* to, const char* mode, long count, std::FILE* in);
int write_file(const char* from, const char* mode, std::FILE* out);
std::time_t file_time(const char* path);

// Diagnostics, allocation that cannot fail, and the string pool.
#pragma once
#include <cstddef>

enum severity { FATAL, INTERNAL, SERIOUS, OPTION, WARNING, INFO };

extern int exit_status;

// One message line on standard error; FATAL does not return.
void error(int sev, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Like error(), but a FATAL message neither exits nor cleans up: a tool that
// cannot be started is reported as fatal for that tool, while the run goes on.
void report(int sev, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Plain output, to standard output when to_stdout is non-zero.
void comment(int to_stdout, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

void* xalloc(std::size_t size);
void* xrealloc(void* p, std::size_t size);
char* string_copy(const char* s);
char* string_concat(const char* a, const char* b);

// An unpredictable name "DIR/PREFIXxxxxxxxxxx" in the string pool; nothing
// is created. The caller creates the file or directory exclusively.
char* make_temp_name(const char* dir, const char* prefix);

// The producer's generated start-up, end-up and token-definition files.
#pragma once

extern const char* startup_name;
extern const char* endup_name;
extern const char* tokdef_name;
extern const char* startup_opt;
extern const char* endup_opt;

void add_to_startup(const char* text);
void add_to_endup(const char* text);
void add_to_tokdef(const char* text);
void close_startup();
void remove_startup();
void add_pragma(const char* option);

// One compilation-mode option and the start-up text it writes; the table
// ends with an entry whose option is null.
struct pragma_entry {
    const char* option;
    const char* text;
};
extern const pragma_entry pragma_map[];

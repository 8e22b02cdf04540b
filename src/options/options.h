// The option interpreter: pattern matching, expansion and the action language.
#pragma once

struct list;

struct optmap {
    const char* pattern;
    const char* action;
    const char* description;
};

extern const optmap main_optmap[];
extern const optmap environ_optmap[];
extern const optmap producer_optmap[];
// The options of gcc and clang, tried before the main table's and the
// producer table's rows while flag_compat is set. A row whose action is null
// takes nothing: the words it matches are left to the table after it.
extern const optmap compat_optmap[];
extern const optmap compat_producer_optmap[];

enum match_status {
    MATCH_FOUND,
    MATCH_INCOMPLETE,
    MATCH_NONE,
    MATCH_BAD_PATTERN,
    MATCH_BAD_ACTION,
    MATCH_OVERFLOW
};

constexpr int max_components = 98;  // besides component 0
constexpr int max_commands = 99;
constexpr int command_buffer_size = 1000;

struct match_result {
    int count;
    const char* commands[max_commands];
};

int match_option(const char* pattern, const char* action, const char* word, match_result* result);
void process_options(list* words, const optmap* table);
void interpret_cmd(const char* cmd);

int* lookup_bool(const char* code);
list** lookup_list(const char* code);
const char** lookup_string(const char* code);
using procedure = void (*)();
procedure lookup_proc(const char* code);

extern const char* lookup_proc_arg;
extern int debug_options, xx_bool;
extern list* xx_list;
extern const char* xx_string;

void special_option();
void add_pragma_aux();

// The producer's generated start-up, end-up and token-definition files, and
// the compilation-mode pragmas and command-line tokens written into them.
//
// The files live in temporary_dir, which other users may write to: each is
// named unpredictably, created exclusively with mode 0600 and never opened
// through a link, and only a file this run created is later reopened, moved
// or removed.
#include "tools/startup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "builtin/archive.h"
#include "driver/list.h"
#include "driver/utility.h"
#include "files/filename.h"
#include "settings/flags.h"
#include "tools/execute.h"
#include "tools/stages.h"

const char* startup_name = nullptr;
const char* endup_name = nullptr;
const char* tokdef_name = nullptr;
const char* startup_opt = nullptr;
const char* endup_opt = nullptr;

namespace {

// The line that opens a scope of compilation-mode pragmas, and whether this
// run's start-up file has it yet.
constexpr const char* scope_begin = "#pragma Ombrel begin\n";

// Under the compatible options the text names itself as clang names the
// command line's macros, and the producer reads it under that name rather
// than the file's, which is new in every run: the preprocessed text, what a
// compiler cache hashes, then depends on the source and the options alone.
constexpr const char* command_line_name = "<command line>";
bool scope_opened = false;

enum header_kind { C_LINE, TOKDEC };

struct generated {
    const char** name;    // the path, once the first text has arrived
    const char** option;  // the producer option naming it, if any
    const char* prefix;   // of the unpredictable name
    const char* option_word;
    const char* what;  // for the open failure message
    header_kind header;
    const char* const* kept_name;  // where a kept file goes
    std::FILE* file = nullptr;
    bool created = false;   // this run made it: reopen, never create again
    bool disposed = false;  // moved or removed at the end of the run
};

generated startup_gen{&startup_name, &startup_opt, "ts", "-f", "startup file", C_LINE, &name_h_file};
generated endup_gen{&endup_name, &endup_opt, "te", "-e", "endup file", C_LINE, &name_e_file};
generated tokdef_gen{&tokdef_name, nullptr, "td", nullptr, "token definition file", TOKDEC, &name_p_file};

generated* const all_generated[] = {&startup_gen, &endup_gen, &tokdef_gen};

void give_name(generated& g) {
    *g.name = make_temp_name(temporary_dir, g.prefix);
    if (g.option) *g.option = string_concat(g.option_word, *g.name);
}

void name_generated(generated& g) {
    if (*g.name) return;
    give_name(g);
    g.created = false;
    g.disposed = false;
}

// The first open creates the file, refusing an existing one or a link (a
// name another run took first is given up for a fresh one); a reopen after
// close_startup appends to the file made before and to no other.
bool open_generated(generated& g) {
    int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC;
    if (!g.created) flags |= O_CREAT | O_EXCL;
    int fd = open(*g.name, flags, 0600);
    for (int tries = 0; fd < 0 && errno == EEXIST && !g.created && tries < 100; ++tries) {
        give_name(g);
        fd = open(*g.name, flags, 0600);
    }
    if (fd < 0) return false;
    if (!g.created) note_made(*g.name);
    g.created = true;
    g.file = fdopen(fd, "a");
    if (!g.file) {
        close(fd);
        return false;
    }
    if (g.header == TOKDEC)
        std::fputs("( make_tokdec ~char variety )\n( make_tokdec ~signed_int variety )\n\n", g.file);
    else
        std::fprintf(g.file, "#line 1 \"%s\"\n", flag_compat ? command_line_name : *g.kept_name);
    return true;
}

void add_text(generated& g, list** texts, const char* text) {
    if (!text) return;
    name_generated(g);
    if (texts) *texts = add_item(*texts, string_copy(text));
    if (dry_run) return;
    if (!g.file && !open_generated(g)) {
        error(SERIOUS, "Can't open %s, %s", g.what, *g.name);
        return;
    }
    // On the disk at once: text that arrives after the options (recorded in
    // an archive) is read by the next producer run, and a file cut short (a
    // full disk) would have the producer compile without part of it.
    if (std::fputs(text, g.file) == EOF || std::fflush(g.file) != 0)
        error(FATAL, "Can't write %s, %s", g.what, *g.name);
}

void dispose(generated& g) {
    if (!*g.name || g.disposed) return;
    g.disposed = true;
    // In a dry run the commands are still shown, though nothing exists; a
    // file made before the dry run was switched on is removed, not kept, and
    // so is one whose kept name was refused as empty.
    if (!g.created && !dry_run) return;
    if (keeps[STARTUP_FILE] && !(dry_run && g.created) && **g.kept_name) {
        cmd_list(exec_move);
        cmd_string(*g.name);
        cmd_string(avoid_named_inputs(*g.kept_name, "start-up file", nullptr));
    } else {
        cmd_list(exec_remove);
        cmd_string(*g.name);
    }
    execute(nullptr, nullptr);
}

void add_token(const char* spec) {
    std::string name = spec;
    std::string value = "1";
    if (std::size_t eq = name.find('='); eq != std::string::npos) {
        value = name.substr(eq + 1);
        name.resize(eq);
    }
    for (const char* text :
         {"#pragma token EXP rvalue : ", "int", " : ", name.c_str(), " #\n", "#pragma interface ", name.c_str(), "\n"})
        add_to_startup(text);
    for (const char* text :
         {"( make_tokdef ", name.c_str(), " exp\n", "  ( make_int ~signed_int ", value.c_str(), " ) )\n\n"})
        add_to_tokdef(text);
}

}  // namespace

// A row of checks: the option's three settings, each the pragma of the
// subject with the word for it ("warning" for =warn).
#define PRAGMA_ROW(option, subject, check, dont)                    \
    {option "=check", "#pragma Ombrel " subject " " check "\n"},    \
        {option "=warn", "#pragma Ombrel " subject " warning\n"}, { \
        option "=dont", "#pragma Ombrel " subject " " dont "\n"     \
    }

constexpr pragma_entry pragma_map[] = {
    // clang-format off
    //         option                  subject                                   =check      =dont
    PRAGMA_ROW("complete_struct",      "complete struct/union analysis",         "on",       "off"),
    PRAGMA_ROW("convert_all",          "conversion analysis",                    "on",       "off"),
    PRAGMA_ROW("convert_int",          "conversion analysis (int-int)",          "on",       "off"),
    PRAGMA_ROW("convert_int_explicit", "conversion analysis (int-int explicit)", "on",       "off"),
    PRAGMA_ROW("convert_int_implicit", "conversion analysis (int-int implicit)", "on",       "off"),
    PRAGMA_ROW("convert_int_ptr",      "conversion analysis (int-pointer)",      "on",       "off"),
    PRAGMA_ROW("convert_ptr",          "conversion analysis (pointer-pointer)",  "on",       "off"),
    PRAGMA_ROW("discard_all",          "discard analysis",                       "on",       "off"),
    PRAGMA_ROW("discard_func_ret",     "discard analysis (function return)",     "on",       "off"),
    PRAGMA_ROW("unused_static",        "discard analysis (static)",              "on",       "off"),
    PRAGMA_ROW("discard_value",        "discard analysis (value)",               "on",       "off"),
    PRAGMA_ROW("variable",             "variable analysis",                      "on",       "off"),
    PRAGMA_ROW("weak_proto",           "weak prototype analysis",                "on",       "off"),
    // Checking implicit declarations means switching the feature off.
    PRAGMA_ROW("implicit_func",        "implicit function declaration",          "off",      "on"),
    PRAGMA_ROW("interface_decl",       "incompatible interface declaration",     "disallow", "allow"),
    PRAGMA_ROW("void_ret",             "incompatible void return",               "disallow", "allow"),
    {"printf=check", "#undef __NO_PRINTF_CHECKS\n"},
    {"printf=warn",  "#undef __NO_PRINTF_CHECKS\n"},
    {"printf=dont",  "#ifndef __NO_PRINTF_CHECKS\n#define __NO_PRINTF_CHECKS 1\n#endif\n"},
    PRAGMA_ROW("unreached",            "unreachable code",                       "disallow", "allow"),
    PRAGMA_ROW("fall_thru",            "fall into case",                         "disallow", "allow"),
    {"start_scope", scope_begin},
    {"end_scope",   "#pragma Ombrel end\n"},
    {nullptr,       nullptr},
    // clang-format on
};

#undef PRAGMA_ROW

static_assert(std::size(pragma_map) == 60, "59 compilation-mode entries and the end");

void add_to_startup(const char* text) { add_text(startup_gen, &opt_startup, text); }

void add_to_endup(const char* text) { add_text(endup_gen, &opt_endup, text); }

void add_to_tokdef(const char* text) { add_text(tokdef_gen, nullptr, text); }

void close_startup() {
    for (generated* g : all_generated) {
        if (!g->file) continue;
        if (std::fclose(g->file) != 0) error(SERIOUS, "Can't write %s, %s", g->what, *g->name);
        g->file = nullptr;
    }
}

void remove_startup() {
    close_startup();
    for (generated* g : all_generated) dispose(*g);
}

void add_pragma(const char* option) {
    if (!option) return;
    if (option[0] == '*') {
        add_token(option + 1);
        return;
    }
    // The first compilation-mode option opens the scope, known or not.
    if (!scope_opened) {
        add_to_startup(scope_begin);
        scope_opened = true;
    }
    for (const pragma_entry* p = pragma_map; p->option; ++p) {
        if (std::strcmp(p->option, option) == 0) {
            add_to_startup(p->text);
            return;
        }
    }
    error(WARNING, "Unknown compilation mode option, %s", option);
}

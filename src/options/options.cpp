// The option interpreter: a word is matched against the rows of a table, the
// first accepting row's action is expanded into commands, and each command is
// executed by the small action language below.
#include "options/options.h"

#include <cstring>
#include <string>

#include "driver/list.h"
#include "driver/main.h"
#include "driver/query.h"
#include "driver/utility.h"
#include "files/filename.h"
#include "settings/dump.h"
#include "settings/environ.h"
#include "settings/flags.h"
#include "tools/startup.h"

const char* lookup_proc_arg = nullptr;
int debug_options = 0, xx_bool = 0;
list* xx_list = nullptr;
const char* xx_string = nullptr;

namespace {

// ---------------------------------------------------------------------------
// Pattern matching

struct component {
    const char* start;
    std::size_t length;
};

struct match_state {
    component comp[max_components + 1];  // comp[0] is the whole word
    int count = 0;                       // components captured besides 0
    int repeat = -1;                     // number of the first repeated one
};

bool capture(match_state& m, const char* start, std::size_t length) {
    if (m.count == max_components) return false;
    m.comp[++m.count] = {start, length};
    return true;
}

// "?*": every remaining character is a component of its own.
int capture_letters(match_state& m, const char* w) {
    m.repeat = m.count + 1;
    for (; *w; ++w)
        if (!capture(m, w, 1)) return MATCH_OVERFLOW;
    return MATCH_FOUND;
}

// "$c*" and "$c+*": the rest of the word split at every c. A c that ends the
// word adds nothing, or leaves the option to go on in the next word.
int capture_pieces(match_state& m, const char* w, char c, bool goes_on) {
    m.repeat = m.count + 1;
    while (*w) {
        const char* end = std::strchr(w, c);
        if (!end) return capture(m, w, std::strlen(w)) ? MATCH_FOUND : MATCH_OVERFLOW;
        if (!capture(m, w, static_cast<std::size_t>(end - w))) return MATCH_OVERFLOW;
        w = end + 1;
        if (!*w && goes_on) return MATCH_INCOMPLETE;
    }
    return MATCH_FOUND;
}

// One "$" element at p (p[0] == '$'); advances p and w past what it took.
// Returns -1 while matching goes on, otherwise the final status.
int match_dollar(match_state& m, const char*& p, const char*& w) {
    char c = p[1];
    if (!c) {
        return capture(m, w, std::strlen(w)) ? MATCH_FOUND : MATCH_OVERFLOW;
    }
    if (p[2] == '*') return p[3] ? MATCH_BAD_PATTERN : capture_pieces(m, w, c, false);
    if (p[2] == '+' && p[3] == '*') return p[4] ? MATCH_BAD_PATTERN : capture_pieces(m, w, c, true);
    const char* end = std::strchr(w, c);
    if (!end) return MATCH_NONE;
    if (!capture(m, w, static_cast<std::size_t>(end - w))) return MATCH_OVERFLOW;
    w = end;
    p += 1;  // c itself is matched next, as an element of its own
    return -1;
}

int match_pattern(match_state& m, const char* p, const char* w) {
    while (*p) {
        switch (*p) {
        case '\\':
            if (!p[1]) return MATCH_BAD_PATTERN;
            if (*w != p[1]) return MATCH_NONE;
            p += 2, ++w;
            break;
        case '^':
            if (!p[1]) return MATCH_BAD_PATTERN;
            if (!*w || *w == p[1]) return MATCH_NONE;
            p += 2, ++w;
            break;
        case '?':
            if (p[1] == '*') return p[2] ? MATCH_BAD_PATTERN : capture_letters(m, w);
            if (!*w) return MATCH_NONE;
            if (!capture(m, w, 1)) return MATCH_OVERFLOW;
            ++p, ++w;
            break;
        case '+':
            if (!*w) return MATCH_INCOMPLETE;
            ++p;
            break;
        case '$':
            if (int st = match_dollar(m, p, w); st >= 0) return st;
            break;
        default:
            if (*w != *p) return MATCH_NONE;
            ++p, ++w;
            break;
        }
    }
    return *w ? MATCH_NONE : MATCH_FOUND;
}

// The characters a two-letter code occupies: never past the end of the text.
std::size_t code_length(const char* code) {
    if (!code[0]) return 0;
    return code[1] ? 2 : 1;
}

// A code as printable text: the end of the text prints as nothing.
std::string code_text(const char* code) { return std::string(code, code_length(code)); }
std::string letter_text(char c) { return c ? std::string(1, c) : std::string(); }

// Expands one variant of an action into the commands it yields.
int expand(const char* a, const match_state& m, int variant, match_result* result) {
    std::string cmd;
    auto finish = [&]() {
        if (result->count == max_commands) return false;
        result->commands[result->count++] = string_copy(cmd.c_str());
        cmd.clear();
        return true;
    };
    while (*a) {
        char c = *a++;
        if (c == '|') {
            if (!finish()) return MATCH_OVERFLOW;
        } else if (c == '\\') {
            if (!*a) return MATCH_BAD_ACTION;
            cmd += *a++;
        } else if (c != '$') {
            cmd += c;
        } else if (*a == 's' || *a == 'n') {
            cmd += *a++ == 's' ? ' ' : '\n';
        } else if (*a >= '0' && *a <= '9') {
            int k = *a++ - '0';
            if (k == m.repeat) k += variant;
            if (k <= m.count) cmd.append(m.comp[k].start, m.comp[k].length);
        } else if (*a == 'B' || *a == 'L' || *a == 'S') {
            char kind = *a++;
            const char* code = a;
            a += code_length(code);
            if (kind == 'B') {
                int* b = lookup_bool(code);
                if (!b) return MATCH_BAD_ACTION;
                cmd += std::to_string(*b);
            } else if (kind == 'L') {
                list** l = lookup_list(code);
                if (!l) return MATCH_BAD_ACTION;
                for (list* p = *l; p; p = p->next) (cmd += p->item ? p->item : "") += ' ';
            } else {
                const char** s = lookup_string(code);
                if (!s) return MATCH_BAD_ACTION;
                if (*s) cmd += *s;
            }
        } else {
            return MATCH_BAD_ACTION;
        }
    }
    return finish() ? MATCH_FOUND : MATCH_OVERFLOW;
}

}  // namespace

int match_option(const char* pattern, const char* action, const char* word, match_result* result) {
    match_state m;
    int st = match_pattern(m, pattern, word);
    if (st != MATCH_FOUND) return st;
    m.comp[0] = {word, std::strlen(word)};
    int variants = m.repeat < 0 ? 1 : m.count - m.repeat + 1;
    result->count = 0;
    for (int i = 0; i < variants; ++i)
        if ((st = expand(action, m, i, result)) != MATCH_FOUND) return st;
    return MATCH_FOUND;
}

namespace {

// Tries the rows in order; tells whether some row took the text (or left it
// incomplete, which *incomplete then says). A row without an action leaves
// the words it matches to the next table.
bool match_table(const char* text, const optmap* table, bool* incomplete) {
    match_result result;
    for (const optmap* row = table; row->pattern; ++row) {
        int status = match_option(row->pattern, row->action ? row->action : "", text, &result);
        if (!row->action && (status == MATCH_FOUND || status == MATCH_INCOMPLETE)) return false;
        switch (status) {
        case MATCH_FOUND:
            for (int i = 0; i < result.count; ++i) interpret_cmd(result.commands[i]);
            return true;
        case MATCH_INCOMPLETE:
            *incomplete = true;
            return true;
        case MATCH_BAD_PATTERN:
            error(OPTION, "Illegal input %s", row->pattern);
            break;
        case MATCH_BAD_ACTION:
            error(OPTION, "Illegal option %s", row->action);
            break;
        case MATCH_OVERFLOW:
            error(OPTION, "Too many components, %s", text);
            break;
        default:
            break;
        }
    }
    return false;
}

// While the compatible options are on, their rows come before the table's
// own: the first of the two that takes a word has it.
const optmap* compat_table_for(const optmap* table) {
    if (!flag_compat) return nullptr;
    if (table == main_optmap) return compat_optmap;
    if (table == producer_optmap) return compat_producer_optmap;
    return nullptr;
}

bool match_tables(const char* text, const optmap* table, bool* incomplete) {
    const optmap* first = compat_table_for(table);
    return (first && match_table(text, first, incomplete)) || match_table(text, table, incomplete);
}

// The producer's options are rewritten once collected: detached first, since
// the rewriting may start a new opt_produce.
void rewrite_producer_options(list** setting) {
    list* words = *setting;
    if (!words) return;
    *setting = nullptr;
    process_options(words, producer_optmap);
    free_list(words);
}

}  // namespace

void process_options(list* words, const optmap* table) {
    const char* pending = nullptr;  // text left incomplete by the last word
    for (list* p = words; p; p = p->next) {
        poll_signals();  // an interrupt is taken even in a long option list
        const char* text = pending ? string_concat(pending, p->item) : p->item;
        pending = nullptr;
        bool incomplete = false;
        if (!match_tables(text, table, &incomplete)) error(OPTION, "Can't interpret %s", text);
        if (incomplete) pending = text;
    }
    if (pending) error(WARNING, "Option %s is incomplete", pending);
    if (table != producer_optmap) {
        rewrite_producer_options(&opt_produce);
        rewrite_producer_options(&opt_preproc);
    }
}

// ---------------------------------------------------------------------------
// Two-letter codes

namespace {

template <class T>
struct code_entry {
    char code[3];
    T* setting;
};

template <class T, std::size_t N>
T* find_code(const code_entry<T> (&table)[N], const char* code) {
    if (!code[0]) return nullptr;
    for (const code_entry<T>& e : table)
        if (e.code[0] == code[0] && e.code[1] == code[1]) return e.setting;
    return nullptr;
}

constexpr code_entry<int> bool_codes[] = {
    {"AA", &use_alpha_assembler}, {"AR", &make_archive},   {"AS", &use_assembler},
    {"CC", &use_system_cc},       {"CH", &checker},        {"CS", &allow_specs},
    {"DB", &debug_options},       {"DG", &flag_diag},      {"DR", &dry_run},
    {"HL", &use_hp_linker},       {"KE", &flag_keep_err},  {"LS", &link_specs},
    {"MA", &use_mips_assembler},  {"MC", &make_complex},   {"MN", &make_up_names},
    {"MP", &flag_merge_all},      {"NA", &flag_not_ansi},  {"NE", &flag_nepc},
    {"ON", &option_next},         {"PF", &flag_prof},      {"PI", &flag_incl},
    {"PL", &allow_pl_nuv},        {"PP", &make_pretty},    {"PR", &make_preproc},
    {"PV", &flag_nuvc_vers},      {"SA", &show_api},       {"SC", &use_sparc_cc},
    {"SE", &show_errors},         {"ST", &flag_startup},   {"TC", &taciturn},
    {"TI", &time_commands},       {"TN", &allow_notation}, {"TU", &tidy_up},
    {"VB", &verbose},             {"WA", &warnings},       {"WS", &flag_wsl},
    {"XX", &xx_bool},
    // The compatible options' settings.
    {"CO", &flag_compat},         {"LT", &flag_lto},       {"NF", &flag_no_files},
    {"OB", &flag_object},
};

// The E group names tool commands, the O group (and Q, its twin) their options.
constexpr code_entry<list*> exec_codes[] = {
    {"Ea", &exec_assemble}, {"EA", &exec_assemble_mips}, {"Ec", &exec_produce},
    {"Ep", &exec_preproc},  {"EC", &exec_cc},            {"Ed", &exec_pretty},
    {"Ee", &exec_zel},      {"El", &exec_link},          {"EL", &exec_nuv_link},
    {"EP", &exec_pl_nuv},   {"ES", &exec_spec_link},     {"Et", &exec_translate},
    {"ET", &exec_notation},
};

constexpr code_entry<list*> opt_codes[] = {
    {"Oa", &opt_assemble}, {"OA", &opt_assemble_mips}, {"Oc", &opt_produce},
    {"Op", &opt_preproc},  {"OC", &opt_cc},            {"Od", &opt_pretty},
    {"Oe", &opt_zel},      {"OI", &opt_archive},       {"OJ", &opt_joiner},
    {"Ol", &opt_link},     {"OL", &opt_nuv_link},      {"OP", &opt_pl_nuv},
    {"OS", &opt_spec_link}, {"Ot", &opt_translate},    {"OT", &opt_notation},
};

constexpr code_entry<list*> list_codes[] = {
    {"BB", &exec_build_arch},      {"BC", &exec_cat},             {"BD", &exec_mkdir},
    {"BM", &exec_move},            {"BR", &exec_remove},          {"BS", &exec_split_arch},
    {"BT", &exec_touch},           {"S0", &std_link_crt0},        {"S1", &std_link_crt1},
    {"S2", &std_link_crtn},        {"SI", &std_prod_incldirs},    {"SJ", &std_nuv_link_libdirs},
    {"SL", &std_link_libdirs},     {"SP", &std_prod_portfile},    {"SS", &std_prod_startdirs},
    {"Sc", &std_link_c_libs},      {"Sj", &std_nuv_link_libs},    {"Sl", &std_link_libs},
    {"Ss", &std_prod_startup},     {"UI", &usr_prod_incldirs},    {"UJ", &usr_nuv_link_libdirs},
    {"UL", &usr_link_libdirs},     {"Ue", &usr_prod_eoptions},    {"Uf", &usr_prod_foptions},
    {"Uj", &usr_nuv_link_libs},    {"Ul", &usr_link_libs},        {"Us", &usr_prod_startup},
    {"XO", &opt_unknown},          {"XX", &xx_list},
    {"LM", &usr_link_mode},        {"LR", &usr_link_runtimes},    {"SZ", &usr_sanitizers},
    {"SF", &std_sanitizer_rt},
};

constexpr code_entry<const char*> string_codes[] = {
    {"AI", &api_info},    {"ED", &environ_dir},   {"FN", &final_name}, {"MN", &machine_name},
    {"Nh", &name_h_file}, {"Nj", &name_j_file},   {"Nk", &name_k_file}, {"Np", &name_p_file},
    {"PN", &progname},    {"TD", &temporary_dir}, {"VF", &version_flag}, {"WD", &workdir},
    {"XX", &xx_string},
    {"CA", &compat_multiarch}, {"CM", &compat_machine}, {"CV", &compat_version},
    {"FL", &link_linker},      {"IS", &stdin_letter},   {"IT", &input_letter},
    {"LK", &link_kind},
    {"SR", &sysroot},
};

struct proc_entry {
    char code[3];
    procedure proc;
};

constexpr proc_entry proc_codes[] = {
    {"AP", add_pragma_aux}, {"DS", dump_status},   {"FE", find_envpath}, {"PV", print_version},
    {"SE", show_envpath},   {"SM", set_machine},   {"SP", special_option},
    {"QD", query_search_dirs}, {"QF", query_file_name}, {"QP", query_prog_name},
    {"QS", query_string},      {"QV", query_version},
};

}  // namespace

int* lookup_bool(const char* code) {
    if (int* b = find_code(bool_codes, code)) return b;
    error(OPTION, "Unknown boolean identifier, %s", code_text(code).c_str());
    return nullptr;
}

list** lookup_list(const char* code) {
    char group = code[0];
    if (group == 'E' || group == 'O' || group == 'Q') {
        const char as_option[] = {'O', code[1], '\0'};
        list** l = group == 'E' ? find_code(exec_codes, code) : find_code(opt_codes, as_option);
        if (l) return l;
        error(OPTION, "Unknown compilation stage, %s", letter_text(code[1]).c_str());
        return nullptr;
    }
    if (list** l = find_code(list_codes, code)) return l;
    error(OPTION, "Unknown list identifier, %s", code_text(code).c_str());
    return nullptr;
}

const char** lookup_string(const char* code) {
    if (const char** s = find_code(string_codes, code)) return s;
    if (code[0] == 'N')
        error(OPTION, "Unknown output file specifier, %s", letter_text(code[1]).c_str());
    else
        error(OPTION, "Unknown string identifier, %s", code_text(code).c_str());
    return nullptr;
}

procedure lookup_proc(const char* code) {
    if (code[0])
        for (const proc_entry& e : proc_codes)
            if (e.code[0] == code[0] && e.code[1] == code[1]) return e.proc;
    error(OPTION, "Unknown procedure identifier, %s", code_text(code).c_str());
    return nullptr;
}

// ---------------------------------------------------------------------------
// The procedures that live here

void special_option() {
    const char* s = xx_string ? xx_string : "";
    int value = 1;
    if (std::strncmp(s, "no_", 3) == 0) {
        value = 0;
        s += 3;
    }
    if (std::strcmp(s, "nnc") == 0)
        allow_notation = value;
    else if (std::strcmp(s, "pl_nuv") == 0)
        allow_pl_nuv = value;
    else if (std::strcmp(s, "c_spec") == 0)
        allow_specs = value;
    else
        error(WARNING, "Unknown special option, %s", s);
}

// A call without ":" has no argument; the producer then gets an empty one.
void add_pragma_aux() { add_pragma(lookup_proc_arg ? lookup_proc_arg : ""); }

// ---------------------------------------------------------------------------
// The action language

namespace {

int k = KEEP_TYPE;  // the keep mode the next "K" applies

// One line of the "Q" listing per row that begins with "-" and has an action.
void list_rows(const optmap* table, std::string& out) {
    for (const optmap* row = table; row->pattern; ++row) {
        if (row->pattern[0] != '-' || !row->action) continue;
        out += ' ';
        for (const char* p = row->pattern; *p; ++p) {
            switch (*p) {
            case '+': out += ' '; break;
            case '$': out += "<string>"; break;
            case '?': out += "<letter>"; break;
            case '*': out += "..."; break;
            case '\\':
                if (p[1]) out += *++p;
                break;
            default: out += *p; break;
            }
        }
        out += " : ";
        // The description's "%s" stands for the driver's name.
        const char* d = row->description ? row->description : "not documented";
        for (; *d; ++d) {
            if (d[0] == '%' && d[1] == 's') {
                out += progname ? progname : "";
                ++d;
            } else if (d[0] == '%' && d[1] == '%') {
                out += *++d;
            } else {
                out += *d;
            }
        }
        out += ".\n";
    }
}

// The option listing of "Q": the compatible options first when they are on,
// since they are tried first, then the main table.
void list_options() {
    if (flag_compat) {
        error(INFO, "List of compatible options");
        std::string out;
        list_rows(compat_optmap, out);
        comment(0, "%s", out.c_str());
    }
    error(INFO, "List of recognised options");
    std::string out;
    list_rows(main_optmap, out);
    comment(0, "%s", out.c_str());
}

// "?" and "?:": print a list or a string labelled with the text.
void print_setting(const char* cmd) {
    if (cmd[1] == ':') {
        const char* code = cmd + 2;
        const char** s = lookup_string(code);
        if (s) comment(1, "%s=\"%s\"\n", code + code_length(code), *s ? *s : "");
        return;
    }
    const char* code = cmd + 1;
    list** l = lookup_list(code);
    if (!l) return;
    std::string out = code + code_length(code);
    out += "=\"";
    for (list* p = *l; p; p = p->next) {
        if (p != *l) out += ' ';
        out += p->item ? p->item : "";
    }
    out += "\"\n";
    comment(1, "%s", out.c_str());
}

// "V": print a setting by its code.
void show_code(const char* cmd) {
    const char* code = cmd + (cmd[1] ? 2 : 1);
    std::string name = code_text(code);
    switch (cmd[1]) {
    case 'B':
        if (int* b = lookup_bool(code)) comment(1, "%s = %d\n", name.c_str(), *b);
        return;
    case 'L':
        if (list** l = lookup_list(code)) {
            std::string out = name + " =";
            for (list* p = *l; p; p = p->next) (out += ' ') += p->item ? p->item : "(null)";
            comment(1, "%s\n", out.c_str());
        }
        return;
    case 'S':
        if (const char** s = lookup_string(code)) comment(1, "%s = %s\n", name.c_str(), *s ? *s : "(null)");
        return;
    default:
        error(OPTION, "Syntax error, %s", cmd);
    }
}

void call_proc(const char* code) {
    procedure proc = lookup_proc(code);
    if (!proc) return;
    const char* rest = code + code_length(code);
    lookup_proc_arg = *rest == ':' ? rest + 1 : nullptr;
    proc();
}

void add_input(const char* cmd) {
    char letter = cmd[1];
    const char* name = letter ? cmd + 2 : cmd + 1;
    int type = letter == '?' ? UNKNOWN_TYPE : find_type(letter, 0);
    input_files = add_filename(input_files, find_filename(name, type));
}

void keep_type(char letter) {
    if (letter == '-') {
        k = DONT_KEEP_TYPE;
        return;
    }
    set_stage(find_type(letter, 0), k);
    k = KEEP_TYPE;
}

// The commands that name a list: append, put in front, replace.
void change_list(char op, const char* code) {
    list** l = lookup_list(code);
    if (!l) return;
    list* words = make_list(code + code_length(code));
    if (op == 'A')
        *l = add_list(*l, words);
    else if (op == 'B')
        *l = add_list(words, *l);
    else {
        free_list(*l);
        *l = words;
    }
}

}  // namespace

void interpret_cmd(const char* cmd) {
    if (debug_options) error(OPTION, "Interpreting '%s'", cmd);
    if (cmd[0] == '@') {
        char* copy = string_copy(cmd + 1);
        for (char* p = copy; *p; ++p)
            if (*p == '@') *p = ' ';
        cmd = copy;
    }
    char c = cmd[0];
    if (!c) return;
    if (c >= '0' && c <= '9') {
        if (int* b = lookup_bool(cmd + 1)) *b = c - '0';
        return;
    }
    if (c == '>') c = 'A';
    if (c == '<') c = 'B';
    if (c == '+') c = 'L';
    const char* text = cmd + 1;
    switch (c) {
    case '?': print_setting(cmd); break;
    case '=': {
        list* words = make_list(text);
        process_options(words, main_optmap);
        free_list(words);
        break;
    }
    case 'A':
    case 'B':
    case 'L': change_list(c, text); break;
    case 'C': call_proc(text); break;
    case 'D': add_to_startup(text); break;
    case 'E': read_env(text); break;
    case 'F': add_to_endup(text); break;
    case 'H': set_stage(find_type(cmd[1], 0), STOP_AND_KEEP); break;
    case 'I': add_input(cmd); break;
    case 'K': keep_type(cmd[1]); break;
    case 'Q': list_options(); break;
    case 'S':
        if (const char** s = lookup_string(text)) *s = string_copy(text + code_length(text));
        break;
    case 'V': show_code(cmd); break;
    case 'X': error(WARNING, "%s", text); break;
    default: error(OPTION, "Syntax error, %s", cmd); break;
    }
}

// The option interpreter: a word is matched against the rows of a table, the
// first accepting row's action is expanded into commands, and each command is
// executed by the small action language below.
#include "options/options.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/list.h"
#include "driver/main.h"
#include "driver/query.h"
#include "driver/utility.h"
#include "files/filename.h"
#include "settings/dump.h"
#include "settings/environ.h"
#include "settings/flags.h"
#include "tools/startup.h"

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
        case MATCH_INCOMPLETE: *incomplete = true; return true;
        case MATCH_BAD_PATTERN: error(OPTION, "Illegal input %s", row->pattern); break;
        case MATCH_BAD_ACTION: error(OPTION, "Illegal option %s", row->action); break;
        case MATCH_OVERFLOW: error(OPTION, "Too many components, %s", text); break;
        default: break;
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

namespace {

// The words of a response file as gcc reads them: blanks separate words,
// quotes group blanks into one, a backslash takes the next character as it
// is, in quotes too. Nothing when the file cannot be read (or is a
// directory): the word is then an argument as it stands.
std::optional<std::vector<std::string>> response_words(const char* path) {
    struct stat st {};
    if (stat(path, &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path, "r"), std::fclose);
    if (!in) return std::nullopt;
    std::vector<std::string> words;
    std::string word;
    bool in_word = false, escaped = false;
    char quote = 0;
    for (int c; (c = std::getc(in.get())) != EOF;) {
        if (escaped) {
            word += static_cast<char>(c);
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (quote) {
            if (c == quote)
                quote = 0;
            else
                word += static_cast<char>(c);
        } else if (c == '\'' || c == '"') {
            quote = static_cast<char>(c);
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            if (in_word) words.push_back(std::move(word));
            word.clear();
            in_word = false;
            continue;
        } else {
            word += static_cast<char>(c);
        }
        in_word = true;
    }
    if (std::ferror(in.get())) return std::nullopt;
    if (in_word) words.push_back(std::move(word));
    return words;
}

// A response file nested in itself would be read for ever.
constexpr int max_response_files = 2000;

// Under the compatible options an "@file" word of the command line stands
// for the words of that file, as with gcc and clang (build systems pass
// long command lines so): they take its place in the list, where they are
// read in turn, nested files too.
bool expand_response_file(list* p, int& files) {
    if (!flag_compat || p->item[0] != '@' || !p->item[1]) return false;
    std::optional<std::vector<std::string>> words = response_words(p->item + 1);
    if (!words) return false;
    if (++files > max_response_files) error(FATAL, "Too many response files, %s", p->item);
    list* rest = p->next;
    for (auto w = words->rbegin(); w != words->rend(); ++w) rest = insert_item(string_copy(w->c_str()), rest);
    p->next = rest;
    return true;
}

}  // namespace

void process_options(list* words, const optmap* table) {
    const char* pending = nullptr;  // text left incomplete by the last word
    int response_files = 0;
    for (list* p = words; p; p = p->next) {
        poll_signals();  // an interrupt is taken even in a long option list
        if (table == main_optmap && expand_response_file(p, response_files)) continue;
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
    std::string_view code;
    T* setting;
};

// The registry's settings of one kind by their codes; a setting without a
// code is never found, since a code looked up is never empty.
template <class T, std::size_t N>
T* find_code(const code_entry<T> (&table)[N], const char* code) {
    if (!code[0]) return nullptr;
    for (const code_entry<T>& e : table)
        if (e.code.size() == 2 && e.code[0] == code[0] && e.code[1] == code[1]) return e.setting;
    return nullptr;
}

constexpr code_entry<int> flag_codes[] = {
#define FLAG(setting, code, dump, env, value) {code, &setting},
#include "settings/registry.def"
};

// Those whose first letter is E name a tool's command, O its options.
constexpr code_entry<list*> list_codes[] = {
#define LIST(setting, code, dump, env, ...) {code, &setting},
#include "settings/registry.def"
};

constexpr code_entry<const char*> string_codes[] = {
#define STRING(setting, code, dump, env, value) {code, &setting},
#include "settings/registry.def"
};

// The procedures that live here.

// -special: allows (or with "no_" forbids) an input kind by its name.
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

void add_pragma_aux(const char* option) { add_pragma(option); }

struct proc_entry {
    std::string_view code;
    procedure proc;
};

// A procedure takes the text after "C<code>:", or has no use for it.
#define CALL_NO_ARGUMENT(function) [](const char*) { function(); }
#define CALL_TEXT(function) [](const char* text) { function(text); }
#define CALL_STRING_CODE(function) CALL_TEXT(function)

constexpr proc_entry proc_codes[] = {
#define PROCEDURE(code, function, argument) {code, CALL_##argument(function)},
#include "settings/registry.def"
};

#undef CALL_NO_ARGUMENT
#undef CALL_TEXT
#undef CALL_STRING_CODE

}  // namespace

int* lookup_bool(const char* code) {
    if (int* b = find_code(flag_codes, code)) return b;
    error(OPTION, "Unknown boolean identifier, %s", code_text(code).c_str());
    return nullptr;
}

list** lookup_list(const char* code) {
    char group = code[0];
    if (group == 'E' || group == 'O' || group == 'Q') {
        // Q is O's twin: -W appends to the options that O names.
        const char as_option[] = {group == 'Q' ? 'O' : group, code[1], '\0'};
        if (list** l = find_code(list_codes, as_option)) return l;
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
// The action language

namespace {

// What the next "K" does to the type it names: keep it, or after "K-" not.
int next_keep_mode = KEEP_TYPE;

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
    default: error(OPTION, "Syntax error, %s", cmd);
    }
}

void call_proc(const char* code) {
    procedure proc = lookup_proc(code);
    if (!proc) return;
    // Without ":" the argument is empty.
    const char* rest = code + code_length(code);
    proc(*rest == ':' ? rest + 1 : "");
}

void add_input(const char* cmd) {
    char letter = cmd[1];
    const char* name = letter ? cmd + 2 : cmd + 1;
    int type = letter == '?' ? UNKNOWN_TYPE : find_type(letter, 0);
    input_files = add_filename(input_files, find_filename(name, type));
}

void keep_type(char letter) {
    if (letter == '-') {
        next_keep_mode = DONT_KEEP_TYPE;
        return;
    }
    set_stage(find_type(letter, 0), next_keep_mode);
    next_keep_mode = KEEP_TYPE;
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

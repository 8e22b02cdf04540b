// Environment files: found on a search path, read line by line, each setting
// line turned into one option word for the environment option table.
#include "settings/environ.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "driver/input.h"
#include "driver/list.h"
#include "driver/main.h"
#include "driver/utility.h"
#include "options/options.h"
#include "settings/flags.h"
#include "settings/wycdir.h"

const char* envpath = ".";

namespace {

// An environment can name another through "+FLAG"; one that names itself
// would otherwise recurse until the stack is gone.
constexpr int max_env_depth = 50;
int env_depth = 0;

// Lines are read in pieces of at most this many characters, less one.
constexpr int line_size = 5000;

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

// A directory opens for reading on Linux but reads nothing, and a device
// such as /dev/zero may never end: neither is an environment. Files and
// pipes are; a pipe nobody writes to yet is waited for, interruptibly.
file_ptr open_env(const std::string& path) {
    struct stat st;
    file_ptr f(open_input(path.c_str(), &st));
    if (f && (S_ISDIR(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))) f.reset();
    return f;
}

file_ptr find_env(const char* name) {
    if (name[0] == '/') return open_env(name);
    for (const char* entry = envpath;;) {
        const char* end = std::strchr(entry, ':');
        std::size_t len = end ? static_cast<std::size_t>(end - entry) : std::strlen(entry);
        std::string path(entry, len);
        path += '/';
        path += name;
        if (file_ptr f = open_env(path)) return f;
        if (!end) return nullptr;
        entry = end + 1;
    }
}

bool is_key_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_line_end(char c) { return c == '\n' || c == '\0'; }

// The value of a setting line, from just after the key's terminator. Warns
// about a missing or unclosed quote and about text after the closing one.
// A backslash escapes any character but the end of the line.
std::string read_value(const char* p, const std::string& option) {
    std::string value;
    while (is_blank(*p)) ++p;
    if (*p != '"') {
        error(WARNING, "Illegal environmental value for %s", option.c_str());
        if (is_line_end(*p)) return value;
    }
    for (++p; *p != '"'; ++p) {
        if (*p == '\\') ++p;
        if (is_line_end(*p)) {
            error(WARNING, "Illegal environmental value for %s", option.c_str());
            return value;
        }
        value += *p;
    }
    for (++p; is_blank(*p); ++p) {
    }
    if (*p != '\n') error(WARNING, "Illegal environmental value for %s", option.c_str());
    return value;
}

// One setting line: "<lead><KEY> <value>", with the base directory put in.
void read_setting(const char* line) {
    std::string option(1, line[0]);
    const char* p = line + 1;
    while (is_key_char(*p)) option += *p++;
    if (!is_blank(*p)) error(WARNING, "Illegal environmental variable, %s", option.c_str());
    std::string value;
    if (is_line_end(*p))
        error(WARNING, "Illegal environmental value for %s", option.c_str());
    else
        value = read_value(p + 1, option);
    option += ' ';
    option += value;
    // A one-word list that process_options only reads: no node to give back.
    list word = {wycdir_override(option.c_str()), nullptr};
    process_options(&word, environ_optmap);
}

}  // namespace

bool read_env_aux(const char* name) {
    if (!name || !name[0]) return false;
    file_ptr f = find_env(name);
    if (!f) return false;
    if (env_depth == max_env_depth) {
        error(SERIOUS, "Environments nested too deeply, %s", name);
        return true;
    }
    ++env_depth;
    // The piece after a cut is a line of its own, and the cut is reported,
    // since a piece may then read as a setting that the line did not mean.
    char line[line_size];
    bool cut = false;
    while (std::fgets(line, sizeof line, f.get())) {
        if (line[0] && std::strchr("+><?", line[0])) read_setting(line);
        bool whole = std::strchr(line, '\n') != nullptr;
        if (!whole && !cut && std::strlen(line) == sizeof line - 1)
            error(WARNING, "Line of more than %d characters in environment %s, read in pieces", line_size - 1, name);
        cut = !whole;
    }
    --env_depth;
    return true;
}

void read_env(const char* name) {
    if (!read_env_aux(name)) error(WARNING, "Can't find environment, %s", name ? name : "");
}

namespace {

// A triple without its vendor, which names no difference between Linux
// targets: x86_64-pc-linux-gnu is x86_64-linux-gnu.
std::string without_vendor(std::string_view triple) {
    std::string parts[4];
    std::size_t n = 0;
    for (std::size_t start = 0; n < 4; ++n) {
        std::size_t dash = triple.find('-', start);
        parts[n] = triple.substr(start, dash == std::string_view::npos ? dash : dash - start);
        if (dash == std::string_view::npos) break;
        start = dash + 1;
    }
    bool vendor = n == 3 || (n == 2 && (parts[1] == "pc" || parts[1] == "unknown"));
    std::string plain = parts[0];
    for (std::size_t i = vendor ? 2 : 1; i <= n && i < 4; ++i) (plain += '-') += parts[i];
    return plain;
}

bool is_target(const std::string& plain) { return compat_machine && without_vendor(compat_machine) == plain; }

}  // namespace

void select_target(const char* triple) {
    std::string plain = without_vendor(triple);
    if (is_target(plain)) return;
    // Another target is the environment named by its processor, where the
    // tree has one (aarch64, riscv64), if that environment is for it; this
    // machine's headers are not that target's, so sources are produced as
    // portable capsules, against the API's.
    std::string processor = plain.substr(0, plain.find('-'));
    bool word =
        !processor.empty() && processor.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos;
    if (word && find_env(processor.c_str()) && read_env_aux("portable") && read_env_aux(processor.c_str()) &&
        is_target(plain))
        return;
    error(OPTION, "Target %s is not supported", triple);
}

void find_envpath() {
    std::string path;
    if (const char* env = std::getenv("WYCENV")) (path = env) += ':';
    path += environ_dir ? environ_dir : "";
    path += ":.";
    if (path != envpath) envpath = string_copy(path.c_str());
}

void show_envpath() {
    find_envpath();
    error(INFO, "Environment path is \"%s\"", envpath);
}

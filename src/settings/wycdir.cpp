// The installation's base directory, substituted for every "%s" of the
// compiled-in defaults and of every environment line.
#include "settings/wycdir.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>

#include "driver/list.h"
#include "driver/utility.h"
#include "settings/flags.h"

const char* wycdir = ".";
std::size_t wycdirlen = 1;
const char* installed_environment = nullptr;

namespace {

bool installed_fallback = false;

// <directory of the running executable>/../lib/wyc, from the kernel's own
// record of the executable (links resolved), or "." when it cannot be read.
const char* installed_base() {
    std::string exe(256, '\0');
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size());
        if (n < 0) return ".";
        if (static_cast<std::size_t>(n) < exe.size()) {
            exe.resize(static_cast<std::size_t>(n));
            break;
        }
        exe.resize(exe.size() * 2);
    }
    std::size_t slash = exe.rfind('/');
    exe.resize(slash == std::string::npos ? 0 : slash);  // the executable's directory
    slash = exe.rfind('/');
    exe.resize(slash == std::string::npos ? 0 : slash);  // and its parent
    exe += "/lib/wyc";
    return string_copy(exe.c_str());
}

void substitute(list* l) {
    for (list* p = l; p; p = p->next) p->item = wycdir_override(p->item);
}

void substitute(const char*& s, const char* compiled_in) {
    if (compiled_in && s) s = wycdir_override(s);
}

}  // namespace

// The installed driver's first environment is the user's (in WYCENV) or the
// installation's own, named by its full path: never a file that the current
// directory happens to hold, which the search path's "." would find in an
// installation without one.
const char* default_environment() {
    if (!installed_fallback || !installed_environment || !*installed_environment) return nullptr;
    std::string path;
    if (const char* user = std::getenv("WYCENV")) {
        for (std::string_view dirs = user; !dirs.empty();) {
            std::size_t colon = dirs.find(':');
            std::string_view dir = dirs.substr(0, colon);
            dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
            if (dir.empty()) continue;
            ((path = dir) += '/') += installed_environment;
            if (access(path.c_str(), R_OK) == 0) return string_copy(path.c_str());
        }
    }
    ((path = environ_dir ? environ_dir : "") += '/') += installed_environment;
    return string_copy(path.c_str());
}

void wycdir_defs() {
    const char* dir = std::getenv("WYCDIR");
    installed_fallback = !dir && installed_environment;
    wycdir = dir ? dir : installed_fallback ? installed_base() : ".";
    wycdirlen = std::strlen(wycdir);
    // Every compiled-in default: each list's words, and the strings that
    // have a text.
#define LIST(setting, code, dump, env, ...) substitute(setting);
#define STRING(setting, code, dump, env, value) substitute(setting, value);
#include "settings/registry.def"
}

char* wycdir_override(const char* s) {
    const char* mark = std::strstr(s, "%s");
    if (!mark) return string_copy(s);
    std::string out;
    for (; mark; mark = std::strstr(s, "%s")) {
        out.append(s, static_cast<std::size_t>(mark - s));
        out.append(wycdir, wycdirlen);
        s = mark + 2;
    }
    out += s;
    return string_copy(out.c_str());
}

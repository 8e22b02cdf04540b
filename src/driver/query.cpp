// The queries of the compatible options. What they print comes from the
// settings, as the environment "host" made them from the system's tools,
// so that the answers describe the link that the driver really makes.
#include "driver/query.h"

#include <string>
#include <string_view>
#include <unistd.h>

#include "driver/list.h"
#include "driver/main.h"
#include "driver/utility.h"
#include "options/options.h"
#include "settings/flags.h"
#include "settings/wycdir.h"

namespace {

void print_line(const std::string& text) { comment(1, "%s\n", text.c_str()); }

// The directory part of a tool list's program, with its slash.
std::string program_dir(const list* tool) {
    if (!tool || !tool->item) return "";
    std::string_view path = tool->item;
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? "" : std::string(path.substr(0, slash + 1));
}

struct named_program {
    std::string_view name;
    list* const* tool;
};

constexpr named_program programs[] = {
    {"ld", &exec_link},
    {"as", &exec_assemble},
    {"cc", &exec_cc},
};

}  // namespace

void query_version(const char* argument) {
    bool compatible = compat_version && *compat_version;
    std::string text = std::string(progname ? progname : "wyc") + " ";
    // Build systems take the first version number of the first line for the
    // compiler's (as they do with "gcc (Debian 12.2.0-14) 12.2.0"), so under
    // the compatible options the producer's comes before our own.
    if (compatible) (text += "(clang ") += compat_version, text += ") ";
    text += std::string(version_number) + " (NUV C compilation system, revision " + revision_number + ", " +
            machine_name + ")\n";
    if (compatible) (text += "clang version ") += compat_version, text += '\n';
    if (compat_machine && *compat_machine) (text += "Target: ") += compat_machine, text += '\n';
    comment(std::string_view(argument) == "2" ? 0 : 1, "%s", text.c_str());
}

void query_string(const char* code) {
    const char** s = lookup_string(code);
    if (s && *s && **s) print_line(*s);
}

void query_file_name(const char* name) {
    for (list* p = std_link_libdirs; p; p = p->next) {
        std::string_view dir = p->item;
        if (dir.substr(0, 2) != "-L" || dir.size() == 2) continue;
        std::string path = std::string(dir.substr(2)) + "/" + name;
        if (access(path.c_str(), F_OK) == 0) {
            print_line(path);
            return;
        }
    }
    print_line(name);
}

void query_prog_name(const char* name) {
    for (const named_program& p : programs)
        if (p.name == name && *p.tool && (*p.tool)->item) {
            print_line((*p.tool)->item);
            return;
        }
    print_line(name);
}

void query_search_dirs() {
    std::string dirs;
    for (const list* tool : {exec_produce, exec_link, exec_assemble}) {
        std::string dir = program_dir(tool);
        if (dir.empty() || (":" + dirs + ":").find(":" + dir + ":") != std::string::npos) continue;
        (dirs.empty() ? dirs : dirs += ':') += dir;
    }
    std::string libraries;
    for (list* p = std_link_libdirs; p; p = p->next) {
        std::string_view dir = p->item;
        if (dir.substr(0, 2) != "-L" || dir.size() == 2) continue;
        (libraries.empty() ? libraries : libraries += ':') += dir.substr(2);
    }
    comment(1, "install: %s/\nprograms: =%s\nlibraries: =%s\n", wycdir, dirs.c_str(), libraries.c_str());
}

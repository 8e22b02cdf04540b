// The status dump: the current settings written as a C header of initial
// values, lists as chains of static nodes, each node defined before use.
#include "settings/dump.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/list.h"
#include "driver/utility.h"
#include "settings/flags.h"

namespace {

// The number of the next node dumped: never reset, so that a second dump
// of the run goes on numbering where the first stopped.
int list_no = 0;

struct dstring_entry {
    const char* name;
    const char* const* setting;
};
struct dbool_entry {
    const char* name;
    const int* setting;
};
struct dlist_entry {
    const char* name;
    list* const* setting;
};

// The dumped settings of each kind, in the registry's order; the entries
// without a dump name are skipped.
constexpr dstring_entry dstring[] = {
#define STRING(setting, code, dump, env, value) {dump, &setting},
#include "settings/registry.def"
};

constexpr dbool_entry dbool[] = {
#define FLAG(setting, code, dump, env, value) {dump, &setting},
#include "settings/registry.def"
};

constexpr dlist_entry dlist[] = {
#define LIST(setting, code, dump, env, ...) {dump, &setting},
#include "settings/registry.def"
};

// The name padded with tabs so that, with tab stops every 8 columns, the
// values line up after "#define ".
void put_name(std::string& out, const char* name) {
    std::size_t n = std::strlen(name);
    out += name;
    if (n < 8)
        out += "\t\t";
    else if (n < 16)
        out += '\t';
}

void dump_string(std::string& out, const char* s, char blank) {
    out += '"';
    for (; s && *s; ++s) {
        switch (*s) {
        case '\t':
        case '\n': out += "\\n"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case ' ': out += blank; break;
        default: out += *s; break;
        }
    }
    out += '"';
}

// The nodes of l, last first, so each refers only to one defined above it;
// gives back the reference to the first node. Iterative: a list may be long.
std::string dump_list(std::string& out, list* l) {
    std::vector<const list*> nodes;
    for (const list* p = l; p; p = p->next) nodes.push_back(p);
    std::string ref = "null";
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        char name[32];
        std::snprintf(name, sizeof name, "L%05d", list_no++);
        out += "static list ";
        out += name;
        out += " =\t\t{ ";
        dump_string(out, (*it)->item, ' ');
        out += ", ";
        out += ref;
        out += " } ;\n";
        ref = std::string("&") + name;
    }
    return ref;
}

}  // namespace

void dump_status() {
    flag_no_files = 1;
    std::string out = "/*\n    ";
    out += progname ? progname : "";
    out += " STATUS DUMP (AUTOMATICALLY GENERATED)\n*/\n\n";
    out += "#ifndef INITIAL_VALUES\n#define INITIAL_VALUES\n";
    for (const dstring_entry& e : dstring) {
        if (!e.name) continue;
        out += "#define ";
        put_name(out, e.name);
        out += '\t';
        dump_string(out, *e.setting, ' ');
        out += '\n';
    }
    for (const dbool_entry& e : dbool) {
        if (!e.name) continue;
        out += "#define ";
        put_name(out, e.name);
        (out += '\t') += std::to_string(*e.setting);
        out += '\n';
    }
    for (const dlist_entry& e : dlist) {
        if (!e.name) continue;
        std::string ref = dump_list(out, *e.setting);
        out += "#define ";
        put_name(out, e.name);
        (out += '\t') += ref;
        out += '\n';
    }
    out += "#endif\n";
    comment(1, "%s", out.c_str());
}

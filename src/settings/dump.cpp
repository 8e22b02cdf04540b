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

int list_no = 0;

namespace {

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

constexpr dstring_entry dstring[] = {
    {"MACHINE_NAME", &machine_name}, {"API_INFO", &api_info},         {"ENVIRON_DIR", &environ_dir},
    {"TEMPORARY_DIR", &temporary_dir}, {"VERSION_FLAG", &version_flag},
};

constexpr dbool_entry dbool[] = {
    {"USE_ASSEMBLER", &use_assembler},   {"USE_MIPS_ASSEMBLER", &use_mips_assembler},
    {"USE_ALPHA_ASSEMBLER", &use_alpha_assembler}, {"USE_HP_LINKER", &use_hp_linker},
    {"USE_SPARC_CC", &use_sparc_cc},     {"USE_SYSTEM_CC", &use_system_cc},
    {"ALLOW_NOTATION", &allow_notation}, {"ALLOW_PL_NUV", &allow_pl_nuv},
    {"ALLOW_SPECS", &allow_specs},       {"FLAG_DIAG", &flag_diag},
    {"FLAG_NEPC", &flag_nepc},           {"FLAG_NOT_ANSI", &flag_not_ansi},
    {"FLAG_PROF", &flag_prof},
};

constexpr dlist_entry dlist[] = {
    {"EXEC_PRODUCE", &exec_produce},
    {"EXEC_PREPROC", &exec_preproc},
    {"EXEC_NUV_LINK", &exec_nuv_link},
    {"EXEC_TRANSLATE", &exec_translate},
    {"EXEC_ASSEMBLE", &exec_assemble},
    {"EXEC_AS_MIPS", &exec_assemble_mips},
    {"EXEC_LINK", &exec_link},
    {"EXEC_NOTATION", &exec_notation},
    {"EXEC_PL_NUV", &exec_pl_nuv},
    {"EXEC_PRETTY", &exec_pretty},
    {"EXEC_SPEC_LINK", &exec_spec_link},
    {"EXEC_SPLIT_ARCH", &exec_split_arch},
    {"EXEC_BUILD_ARCH", &exec_build_arch},
    {"EXEC_CAT", &exec_cat},
    {"EXEC_CC", &exec_cc},
    {"EXEC_MKDIR", &exec_mkdir},
    {"EXEC_MOVE", &exec_move},
    {"EXEC_REMOVE", &exec_remove},
    {"EXEC_TOUCH", &exec_touch},
    {"EXEC_ZEL", &exec_zel},
    {"STD_PROD_INCLDIRS", &std_prod_incldirs},
    {"STD_PROD_STARTDIRS", &std_prod_startdirs},
    {"STD_PROD_STARTUP", &std_prod_startup},
    {"STD_PROD_PORTFILE", &std_prod_portfile},
    {"STD_NUV_LINK_LIBDIRS", &std_nuv_link_libdirs},
    {"STD_NUV_LINK_LIBS", &std_nuv_link_libs},
    {"STD_LINK_CRT0", &std_link_crt0},
    {"STD_LINK_CRT1", &std_link_crt1},
    {"STD_LINK_CRTN", &std_link_crtn},
    {"STD_LINK_LIBDIRS", &std_link_libdirs},
    {"STD_LINK_LIBS", &std_link_libs},
    {"STD_LINK_C_LIBS", &std_link_c_libs},
    {"USR_PROD_INCLDIRS", &usr_prod_incldirs},
    {"USR_PROD_STARTUP", &usr_prod_startup},
    {"USR_PROD_FOPTIONS", &usr_prod_foptions},
    {"USR_PROD_EOPTIONS", &usr_prod_eoptions},
    {"USR_NUV_LINK_LIBDIRS", &usr_nuv_link_libdirs},
    {"USR_NUV_LINK_LIBS", &usr_nuv_link_libs},
    {"USR_LINK_LIBDIRS", &usr_link_libdirs},
    {"USR_LINK_LIBS", &usr_link_libs},
    {"OPT_PRODUCE", &opt_produce},
    {"OPT_PREPROC", &opt_preproc},
    {"OPT_NUV_LINK", &opt_nuv_link},
    {"OPT_TRANSLATE", &opt_translate},
    {"OPT_ASSEMBLE", &opt_assemble},
    {"OPT_AS_MIPS", &opt_assemble_mips},
    {"OPT_LINK", &opt_link},
    {"OPT_NOTATION", &opt_notation},
    {"OPT_PL_NUV", &opt_pl_nuv},
    {"OPT_PRETTY", &opt_pretty},
    {"OPT_SPEC_LINK", &opt_spec_link},
    {"OPT_ARCHIVE", &opt_archive},
    {"OPT_JOINER", &opt_joiner},
    {"OPT_CC", &opt_cc},
    {"OPT_ZEL", &opt_zel},
    {"OPT_STARTUP", &opt_startup},
    {"OPT_ENDUP", &opt_endup},
};

// The name padded with tabs so that, with tab stops every 8 columns, the
// values line up after "#define ".
void put_name(std::string& out, const char* name) {
    std::size_t n = std::strlen(name);
    out += name;
    if (n < 8) out += "\t\t";
    else if (n < 16) out += '\t';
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
        out += "#define ";
        put_name(out, e.name);
        out += '\t';
        dump_string(out, *e.setting, ' ');
        out += '\n';
    }
    for (const dbool_entry& e : dbool) {
        out += "#define ";
        put_name(out, e.name);
        (out += '\t') += std::to_string(*e.setting);
        out += '\n';
    }
    for (const dlist_entry& e : dlist) {
        std::string ref = dump_list(out, *e.setting);
        out += "#define ";
        put_name(out, e.name);
        (out += '\t') += ref;
        out += '\n';
    }
    out += "#endif\n";
    comment(1, "%s", out.c_str());
}

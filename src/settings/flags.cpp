// The driver's settings with their compiled-in defaults, and the stop and
// keep control that settles them once all options are read.
#include "settings/flags.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "builtin/archive.h"
#include "driver/list.h"
#include "driver/utility.h"
#include "files/filename.h"
#include "settings/environ.h"
#include "settings/wycdir.h"
#include "tools/startup.h"

namespace {

// The nodes of a list setting's compiled-in default, chained in place, so
// that the setting points at them from the start as the status dump shows
// lists: static nodes.
template <std::size_t N>
struct default_words {
    list node[N];
    template <class... Words>
    constexpr explicit default_words(Words... words) : node{} {
        const char* word[] = {words...};
        for (std::size_t i = 0; i < N; ++i) node[i] = {word[i], i + 1 < N ? &node[i + 1] : nullptr};
    }
    constexpr list* first() { return node; }
};
template <>
struct default_words<0> {
    static constexpr list* first() { return nullptr; }
};
template <class... Words>
default_words(Words...) -> default_words<sizeof...(Words)>;

}  // namespace

#define STRING(setting, code, dump, env, value) const char* setting = value;
#define FLAG(setting, code, dump, env, value) int setting = value;
#define LIST(setting, code, dump, env, ...)                 \
    namespace {                                             \
    constinit default_words setting##_default{__VA_ARGS__}; \
    }                                                       \
    constinit list* setting = setting##_default.first();
#include "settings/registry.def"

// Indexed by file type: 2 marks the types that are always kept or final.
// clang-format off
//                                  c  i  j  t  s  o  x  p  P  A  G  T  k  e  h  ?  16 17 18 19 20 S
unsigned char keeps[table_size]     = {0, 0, 0, 0, 0, 0, 2, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
unsigned char keeps_aux[table_size] = {};
unsigned char stops[table_size]     = {0, 2, 0, 0, 0, 0, 2, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// clang-format on

int last_stop = UNKNOWN_TYPE;
int done_preproc = 0, done_diag = 0, done_prof = 0, done_time = 0;

namespace {

void set_all_types(int mode) {
    unsigned char startup_kept = keeps[STARTUP_FILE];
    switch (mode) {
    case STOP_AND_KEEP:
    case STOP_ONLY: error(WARNING, "Illegal stop option"); break;
    case KEEP_TYPE:
        for (unsigned char& k : keeps)
            if (k == 0) k = 1;
        keep_all = 1;
        break;
    case DONT_KEEP_TYPE:
        for (unsigned char& k : keeps)
            if (k == 1) k = 0;
        keep_all = 0;
        keep_ofiles = 0;
        break;
    }
    keeps[STARTUP_FILE] = startup_kept;
}

bool stops_together(int a, int b) { return (a == INDEP_CAPSULE && b == C_SPEC) || (a == C_SPEC && b == INDEP_CAPSULE); }

// Settles the modes that cannot work with the system compiler or the checker.
void restrict_modes(const char* mode) {
    if (make_archive) {
        error(WARNING, "Can't build NUV archive in %s mode", mode);
        stops[INDEP_CAPSULE] = 1;
        make_archive = 0;
    }
    if (make_complex) {
        error(WARNING, "Can't build NUV complex in %s mode", mode);
        make_complex = 0;
    }
    if (make_pretty) {
        error(WARNING, "Can't pretty print NUV in %s mode", mode);
        stops[INDEP_CAPSULE] = 1;
        make_pretty = 0;
    }
    allow_notation = 0;
    allow_pl_nuv = 0;
}

void read_mode_env(bool wanted, int& done, const char* name) {
    if (wanted && !done) {
        read_env(name);
        done = 1;
    }
}

// The distinct words of a list, sorted: the name of an environment made for
// that combination, whatever order and repetition the options gave.
std::vector<std::string> distinct_words(list* l) {
    std::vector<std::string> words;
    for (list* p = l; p; p = p->next) words.emplace_back(p->item);
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

std::string joined(const std::vector<std::string>& words) {
    std::string s;
    for (const std::string& w : words) (s.empty() ? s : s += ',') += w;
    return s;
}

bool has_word(list* l, std::string_view word) {
    for (list* p = l; p; p = p->next)
        if (word == p->item) return true;
    return false;
}

// What the link makes and how, in the order of the generated environments'
// names: link/shared,static,nostartfiles for -shared -static -nostartfiles.
constexpr std::string_view link_mode_words[] = {"static", "nostartfiles", "nodefaultlibs", "rdynamic", "pthread"};

std::string link_mode_name() {
    std::string name = link_kind ? link_kind : "";
    for (std::string_view w : link_mode_words)
        if (has_word(usr_link_mode, w)) (name.empty() ? name : name += ',') += w;
    return name;
}

// The environments made from the system C compiler's links: the link mode,
// then the run-time libraries, each combination once.
void read_link_envs() {
    if (std::string mode = link_mode_name(); !mode.empty())
        read_env((std::string(link_envs ? link_envs : "link") + '/' + mode).c_str());
    // After the mode, whose environment names the system compiler's linker.
    if (link_linker) read_env(("fuse-ld/" + std::string(link_linker)).c_str());
    for (const std::string& name : distinct_words(usr_sanitizers)) read_env(("sanitize/" + name).c_str());
    if (std::string rt = joined(distinct_words(std_sanitizer_rt)); !rt.empty()) {
        bool shared = link_kind && std::string_view(link_kind) == "shared";
        read_env(((shared ? "sanitize-rt-shared/" : "sanitize-rt/") + rt).c_str());
    }
    for (const std::string& name : distinct_words(usr_link_runtimes)) read_env(("runtime/" + name).c_str());
}

// Whether the run goes on to the system link.
bool links() { return !stops[BINARY_OBJ] && !make_preproc && !make_archive && !make_pretty && !checker; }

// Whole-program optimisation asked for with -flto is the capsule merge of a
// run that compiles several inputs and links them; otherwise nothing.
bool merges_for_lto() { return flag_lto && no_input_files > 1 && links() && !use_system_cc; }

bool keep_specs_with_objects() {
    if (checker && !use_system_cc) {
        if (keeps_aux[BINARY_OBJ]) return true;
        return stops[BINARY_OBJ] && !stops[AS_SOURCE] && keeps[BINARY_OBJ];
    }
    return keeps[BINARY_OBJ] != 0;
}

}  // namespace

void set_stage(int t, int mode) {
    if (t == ALL_TYPES) {
        set_all_types(mode);
        return;
    }
    if (t < 0 || t >= table_size) return;  // an unknown letter: already reported
    switch (mode) {
    case KEEP_TYPE:
        if (keeps[t] == 0) keeps[t] = 1;
        keeps_aux[t] = 1;
        if (t == BINARY_OBJ) keep_ofiles = 1;
        break;
    case DONT_KEEP_TYPE:
        if (keeps[t] == 1) keeps[t] = 0;
        keeps_aux[t] = 2;
        if (t == BINARY_OBJ) keep_ofiles = 0;
        break;
    case STOP_AND_KEEP:
    case STOP_ONLY:
        if (stops[t] == 0) stops[t] = 1;
        if (mode == STOP_AND_KEEP && keeps[t] == 0) keeps[t] = 1;
        if (last_stop != UNKNOWN_TYPE && last_stop != t && !stops_together(last_stop, t))
            error(WARNING, "More than one stop option given");
        last_stop = t;
        break;
    }
}

void initialise_options() {
    wycdir_defs();
    find_envpath();
    // Adding a text appends it to the same list: replay only what was there.
    int n = 0;
    for (list* p = opt_startup; p; p = p->next) ++n;
    list* p = opt_startup;
    for (int i = 0; i < n; ++i, p = p->next) add_to_startup(p->item);
    n = 0;
    for (list* q = opt_endup; q; q = q->next) ++n;
    p = opt_endup;
    for (int i = 0; i < n; ++i, p = p->next) add_to_endup(p->item);
    if (checker) allow_specs = 1;
}

void update_options() {
    process_archive_opt();

    const char* mode = nullptr;
    if (use_system_cc) {
        error(WARNING, "Using the system C compiler");
        mode = "cc";
    } else if (checker) {
        mode = "checker";
    }
    if (mode) restrict_modes(mode);

    if (make_archive) set_stage(NUV_ARCHIVE, STOP_AND_KEEP);
    if (make_preproc) set_stage(PREPROC_C, STOP_ONLY);
    if (make_pretty) set_stage(NOTATION_TEXT, STOP_AND_KEEP);
    // -E with -o writes the named file rather than standard output.
    if (flag_compat && make_preproc == 1 && final_name && !keeps[PREPROC_C]) keeps[PREPROC_C] = 1;

    read_mode_env(make_preproc && keeps[PREPROC_C], done_preproc, "wyc_pp");
    read_mode_env(flag_diag, done_diag, "wyc_diag");
    read_mode_env(flag_prof, done_prof, "wyc_prof");
    read_mode_env(time_commands, done_time, "wyc_time");

    if (show_api) {
        error(INFO, "API is %s", api_info);
        show_api = 0;
    }

    if (stops[C_SPEC]) stops[INDEP_CAPSULE] = 1;
    if (stops[INDEP_CAPSULE]) {
        stops[COMPLEX_CAPSULE] = stops[DEP_CAPSULE] = stops[AS_SOURCE] = stops[BINARY_OBJ] = 1;
    } else if (stops[DEP_CAPSULE]) {
        stops[AS_SOURCE] = stops[BINARY_OBJ] = 1;
    } else if (stops[AS_SOURCE] || stops[MIPS_G_FILE] || stops[MIPS_T_FILE]) {
        stops[BINARY_OBJ] = 1;
    }
    if (merges_for_lto()) make_complex = 1;
    if (flag_compat && links()) read_link_envs();

    if (make_complex) {
        if (keeps[INDEP_CAPSULE]) {
            // The capsules merged into the complex stay only when all is kept.
            keeps[INDEP_CAPSULE] = static_cast<unsigned char>(keep_all);
            keeps[COMPLEX_CAPSULE] = 1;
        }
        if (stops[INDEP_CAPSULE]) keeps[COMPLEX_SPEC] = 1;
    }

    if (keeps[C_SPEC]) {
        if (make_complex) {
            keeps[C_SPEC] = static_cast<unsigned char>(keep_all);
            keeps[COMPLEX_SPEC] = 1;
        }
    } else if (keeps_aux[C_SPEC] == 2) {
        keeps[COMPLEX_SPEC] = 0;
        keeps[PROGRAM_SPEC] = 0;
    }

    if (keep_ofiles && no_input_files > 1) keeps[BINARY_OBJ] = 1;
    if (keeps_aux[BINARY_OBJ] == 1) keeps[RAW_BINARY_OBJ] = 1;

    if (link_specs && keep_specs_with_objects()) {
        if (make_complex)
            keeps[COMPLEX_SPEC] = 1;
        else
            keeps[C_SPEC] = 1;
        keeps[RAW_BINARY_OBJ] = 1;
    }

    if (checker) {
        if (allow_specs == 0) allow_specs = 1;
        if (!use_system_cc) stops[PROGRAM_SPEC] = 1;
    }

    close_startup();
    find_envpath();
}

void set_machine() {}

// File types, file records and the naming of every file the driver makes.
#include "files/filename.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

#include "driver/main.h"
#include "driver/utility.h"
#include "settings/flags.h"
#include "tools/startup.h"

int binary_obj_type = BINARY_OBJ;
int uniq_no = 0;
int no_input_files = 0;
int option_next = 0;
bool used_final_name = false;

namespace {

int made_up_no = 0;  // the counter behind _wyc0000, _wyc0001, ...

// The records made as outputs proper (asked for as OUTPUT_FILE).
std::unordered_set<const filename*> asked_outputs;

// The current directory with a slash appended; asked for once.
const char* cwd_prefix = nullptr;

// Records are handed out from the end of a block towards its start.
constexpr int record_block = 1000;
filename* free_records = nullptr;
int records_left = 0;

// One-entry tail cache for add_filename, so that appending one record at a
// time to a long list (every input to input_files) stays linear. The head's
// successor is remembered too: a list whose first record was cut off and
// re-chained since is walked afresh rather than trusted.
filename* cached_head = nullptr;
filename* cached_head_next = nullptr;
filename* cached_tail = nullptr;

filename* last_record(filename* p) {
    while (p->next) p = p->next;
    return p;
}

const char* current_directory() {
    if (cwd_prefix) return cwd_prefix;
    std::string dir(256, '\0');
    for (;;) {
        if (getcwd(dir.data(), dir.size())) {
            dir.resize(std::strlen(dir.c_str()));
            dir += '/';
            return cwd_prefix = string_copy(dir.c_str());
        }
        if (errno != ERANGE) break;
        dir.resize(dir.size() * 2);
    }
    error(WARNING, "Can't determine current working directory");
    return cwd_prefix = "";
}

// The type of a named input, from the suffix of its last path component.
int type_from_suffix(std::string_view suffix) {
    if (suffix.empty()) return BINARY_OBJ;
    if (suffix == "S" && flag_compat) return AS_CPP_SOURCE;
    if (suffix.size() == 1) return find_type(suffix[0], 1);
    if (suffix.size() == 2 && suffix[1] == '+') return find_type(suffix[0], 1);
    if (suffix == "pl") return PL_SOURCE;
    if (suffix == "ta") return NUV_ARCHIVE;
    return BINARY_OBJ;
}

// Objects and C spec files accumulate until the link; capsules do too while
// a gathering mode or the token definitions want them all at once.
bool accumulates(int type) {
    if (type == BINARY_OBJ || type == C_SPEC || type == RAW_BINARY_OBJ) return true;
    if (type != INDEP_CAPSULE && type != INDEP_CAPSULE_PLUS) return false;
    return make_archive || make_complex || make_pretty || tokdef_name;
}

const char* storage_directory(int& storage) {
    switch (storage) {
    case INPUT_FILE:
    case INPUT_OPTION:
        return nullptr;
    case PRESERVED_FILE:
        storage = OUTPUT_FILE;
        return workdir;
    case OUTPUT_FILE:
        return workdir;
    case TEMP_FILE:
        return tempdir;
    default:
        error(INTERNAL, "Illegal storage type");
        return nullptr;
    }
}

std::string in_directory(const char* dir, std::string_view name) {
    std::string path;
    if (dir) {
        path = dir;
        path += '/';
    }
    path += name;
    return path;
}

// The names taken by units, by the unit that took each; a shared name is
// free to every unit.
constexpr int shared_name = -1;
std::unordered_map<std::string, int> taken_names;

std::string name_key(std::string_view path) {
    std::string full = path.substr(0, 1) == "/" ? "" : current_directory();
    full += path;
    std::string key;
    for (std::size_t at = 0; at < full.size();) {
        std::size_t slash = full.find('/', at);
        if (slash == std::string::npos) slash = full.size();
        std::string_view part = std::string_view(full).substr(at, slash - at);
        if (!part.empty() && part != ".") (key += '/') += part;
        at = slash + 1;
    }
    return key;
}

void share_name(const std::string& path) { taken_names.emplace(name_key(path), shared_name); }

// Gives the -o name to p when it is still free; true when p took it.
bool take_final_name(filename* p) {
    if (!final_name) return false;
    if (used_final_name) {
        error(WARNING, "Can only name one file with -o");
        return false;
    }
    p->name = final_name;
    p->base = string_copy(find_basename(final_name));
    p->final = true;
    used_final_name = true;
    return true;
}

}  // namespace

const char* find_basename(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

const char* find_fullname(const char* path) {
    if (path[0] == '/') return path;
    return string_concat(current_directory(), path);
}

const char* split_name(char* s) {
    char* dot = std::strrchr(s, '.');
    if (!dot) return s + std::strlen(s);
    *dot = '\0';
    return dot + 1;
}

filename* new_filename() {
    if (records_left == 0) {
        free_records = static_cast<filename*>(xalloc(record_block * sizeof(filename)));
        records_left = record_block;
    }
    filename* p = free_records + --records_left;
    *p = filename{};
    return p;
}

filename* add_filename(filename* a, filename* b) {
    if (!a) {
        if (b) {
            cached_head = b;
            cached_head_next = b->next;
            cached_tail = last_record(b);
        }
        return b;
    }
    if (!b) return a;
    bool hit = a == cached_head && a->next == cached_head_next && cached_tail;
    filename* tail = last_record(hit ? cached_tail : a);
    tail->next = b;
    cached_head = a;
    cached_head_next = a->next;
    cached_tail = last_record(b);
    return a;
}

int find_type(int letter, int flag) {
    switch (letter) {
    case 'c': return C_SOURCE;
    case 'i': return PREPROC_C;
    case 'j': return INDEP_CAPSULE;
    case 't': return DEP_CAPSULE;
    case 's': return AS_SOURCE;
    case 'o': return BINARY_OBJ;
    case 'p': return NOTATION_TEXT;
    case 'k': return C_SPEC;
    case 'e': return ERROR_FILE;
    default: break;
    }
    if (flag) return BINARY_OBJ;
    switch (letter) {
    case 'A': return NUV_ARCHIVE;
    case 'G': return MIPS_G_FILE;
    case 'P': return PL_SOURCE;
    case 'T': return MIPS_T_FILE;
    case 'a': return ALL_TYPES;
    case 'h': return STARTUP_FILE;
    case 'S':
        if (flag_compat) return AS_CPP_SOURCE;
        break;
    default: break;
    }
    error(WARNING, "Unknown file type, %c", letter);
    return UNKNOWN_TYPE;
}

const char* file_suffix(int type) {
    static char suffix[3];
    const char* s = nullptr;
    switch (type) {
    case C_SOURCE: s = "c"; break;
    case PREPROC_C: s = "i"; break;
    case INDEP_CAPSULE: s = "j"; break;
    case DEP_CAPSULE: s = "t"; break;
    case AS_SOURCE: s = "s"; break;
    case BINARY_OBJ: s = "o"; break;
    case NOTATION_TEXT: s = "p"; break;
    case PL_SOURCE: s = "P"; break;
    case MIPS_G_FILE: s = "G"; break;
    case MIPS_T_FILE: s = "T"; break;
    case C_SPEC: s = "k"; break;
    case ERROR_FILE: s = "e"; break;
    case INDEP_CAPSULE_PLUS: s = "j+"; break;
    // The system compiler of that variant wants its objects to end in .o,
    // so the bare object becomes x..o.
    case RAW_BINARY_OBJ: s = use_sparc_cc == 1 && use_system_cc ? ".o" : "b"; break;
    default:
        error(SERIOUS, "Illegal file type");
        s = "o";
        break;
    }
    std::strcpy(suffix, s);
    return suffix;
}

int suffix_type(const char* path) {
    std::string base = find_basename(path);
    return type_from_suffix(split_name(base.data()));
}

filename* find_filename(const char* path, int type) {
    filename* p = new_filename();
    char* base = string_copy(find_basename(path));
    std::string_view suffix = split_name(base);
    if (type == UNKNOWN_TYPE) type = type_from_suffix(suffix);
    p->name = path;
    p->base = base;
    p->uniq = uniq_no++;
    p->type = type;
    if (option_next) {
        p->storage = INPUT_OPTION;
        option_next = 0;
    } else {
        p->storage = INPUT_FILE;
        ++no_input_files;
    }
    return p;
}

int where(int type) {
    if (type < 0 || type >= table_size) {
        error(INTERNAL, "Illegal file type");
        return TEMP_FILE;
    }
    if (keeps[type] == 0) return TEMP_FILE;
    return stops[type] ? OUTPUT_FILE : PRESERVED_FILE;
}

filename* make_filename(filename* from, int type, int storage) {
    filename* p = new_filename();
    int requested = storage;
    const char* dir = storage_directory(storage);
    p->uniq = from ? from->uniq : uniq_no++;
    p->type = type;
    p->storage = storage;
    if (requested == OUTPUT_FILE) asked_outputs.insert(p);
    // A file kept only because it is an intermediate never takes the -o name.
    if (requested == OUTPUT_FILE && take_final_name(p)) return p;

    std::string name;
    if (from && from->type == type) {
        name = in_directory(dir, find_basename(from->name));
        p->base = from->base;
    } else if (storage == TEMP_FILE && from && !verbose && !accumulates(type)) {
        name = in_directory(tempdir, "_wyc.");
        name += file_suffix(type);
        p->base = from->base;
        share_name(name);
    } else {
        if (from && !make_up_names) {
            p->base = from->base;
        } else {
            char made_up[32];
            std::snprintf(made_up, sizeof made_up, "_wyc%04d", made_up_no++);
            p->base = string_copy(made_up);
        }
        name = in_directory(dir, p->base);
        name += '.';
        name += file_suffix(type);
    }
    p->name = string_copy(name.c_str());
    return p;
}

bool is_asked_output(const filename* f) { return asked_outputs.count(f) != 0; }

void take_name(const char* path, int uniq) { taken_names.emplace(name_key(path), uniq); }

bool name_taken(const char* path, int uniq) {
    auto it = taken_names.find(name_key(path));
    return it != taken_names.end() && it->second != shared_name && it->second != uniq;
}

namespace {

// The named inputs, so that a check costs a hash lookup and at most one
// stat of the path checked, however many inputs there are.
path_set named_inputs;
bool inputs_noted = false;

}  // namespace

bool identify(const char* path, file_id& id) {
    struct stat st;
    if (stat(path, &st) != 0) return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

void add_path(path_set& set, const char* path) {
    set.spellings.insert(path);
    if (file_id id; identify(path, id)) set.ids.insert(id);
}

bool holds_path(const path_set& set, const char* path) {
    if (set.spellings.count(path)) return true;
    file_id id;
    return !set.ids.empty() && identify(path, id) && set.ids.count(id);
}

filename* same_file_in(filename* files, const char* path) {
    file_id id;
    enum { UNKNOWN, ABSENT, PRESENT } disk = UNKNOWN;
    for (filename* p = files; p; p = p->next) {
        if (!p->name) continue;
        if (std::strcmp(p->name, path) == 0) return p;
        if (disk == UNKNOWN) disk = identify(path, id) ? PRESENT : ABSENT;
        if (file_id in; disk == PRESENT && identify(p->name, in) && in == id) return p;
    }
    return nullptr;
}

void note_named_inputs(filename* inputs) {
    named_inputs = {};
    for (filename* p = inputs; p; p = p->next)
        if (p->storage == INPUT_FILE && p->name) add_path(named_inputs, p->name);
    inputs_noted = inputs != nullptr;
}

bool is_named_input(const char* path) {
    if (inputs_noted) return holds_path(named_inputs, path);
    // Before the options are settled the list itself is the registry.
    for (filename* p = same_file_in(input_files, path); p; p = same_file_in(p->next, path))
        if (p->storage == INPUT_FILE) return true;
    return false;
}

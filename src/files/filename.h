// File types, file records and the naming of every file the driver makes.
#pragma once
#include <cstddef>
#include <functional>
#include <string_view>
#include <unordered_set>
#include <sys/types.h>

enum file_type {
    C_SOURCE = 0,
    PREPROC_C = 1,
    INDEP_CAPSULE = 2,
    DEP_CAPSULE = 3,
    AS_SOURCE = 4,
    BINARY_OBJ = 5,
    EXECUTABLE = 6,
    NOTATION_TEXT = 7,
    PL_SOURCE = 8,
    NUV_ARCHIVE = 9,
    MIPS_G_FILE = 10,
    MIPS_T_FILE = 11,
    C_SPEC = 12,
    ERROR_FILE = 13,
    STARTUP_FILE = 14,
    UNKNOWN_TYPE = 15,
    COMPLEX_CAPSULE = 16,
    COMPLEX_SPEC = 17,
    PROGRAM_SPEC = 18,
    INDEP_CAPSULE_PLUS = 19,
    RAW_BINARY_OBJ = 20,
    // An assembly source for the C preprocessor (x.S), known only while the
    // compatible options are on: preprocessed to an AS_SOURCE, then assembled.
    AS_CPP_SOURCE = 21,
    ALL_TYPES = 31
};

enum storage_kind { INPUT_FILE, INPUT_OPTION, OUTPUT_FILE, PRESERVED_FILE, TEMP_FILE };

struct filename {
    const char* name;
    const char* base;
    int uniq;
    int type;
    int storage;
    bool final;
    filename* aux;
    filename* next;
};

extern int binary_obj_type;
extern int uniq_no;
extern int no_input_files;
extern int option_next;  // boolean setting ON
extern bool used_final_name;

const char* find_basename(const char* path);
const char* find_fullname(const char* path);
const char* split_name(char* s);
filename* new_filename();
filename* add_filename(filename* a, filename* b);
int find_type(int letter, int flag);
const char* file_suffix(int type);
filename* find_filename(const char* path, int type);
// The type that the suffix of path's last component gives.
int suffix_type(const char* path);
int where(int type);
filename* make_filename(filename* from, int type, int storage);
// Whether the record names one of the run's outputs proper: a file made as
// OUTPUT_FILE because its type is a stop (the program, the objects of -c,
// the -o name), not an intermediate kept beside them.
bool is_asked_output(const filename* f);

// A file's identity on the disk: two paths name the same file when their
// identities are equal, whatever their spelling (links, "./", absolute).
struct file_id {
    dev_t dev;
    ino_t ino;
    bool operator==(const file_id&) const = default;
};
struct file_id_hash {
    std::size_t operator()(const file_id& id) const {
        return std::hash<ino_t>()(id.ino) * 31 + std::hash<dev_t>()(id.dev);
    }
};
// The identity of what path names (following links); false when it names nothing.
bool identify(const char* path, file_id& id);

// Paths by spelling and by identity; the strings must outlive the set.
struct path_set {
    std::unordered_set<std::string_view> spellings;
    std::unordered_set<file_id, file_id_hash> ids;
};
void add_path(path_set& set, const char* path);
// One hash lookup, and one stat of path when the set holds existing files.
bool holds_path(const path_set& set, const char* path);
// The first record of files that names the file path names, by spelling or
// by identity; path is statted once, and the records only when it exists.
filename* same_file_in(filename* files, const char* path);

// The files made for each unit (the files made from one input share its
// uniq): no unit's file is named over another's, as x.c and sub/x.c would
// both give x.o. The short temporary names are shared by every unit, each
// passing through them before the next one starts. Paths are compared as
// absolute, lexically tidied names ("./x.o" is x.o), without a system call.
constexpr int no_unit = -2;  // a gathered output: every unit's file is another's
void take_name(const char* path, int uniq);
// Whether path is the name of a file made for a unit other than uniq.
bool name_taken(const char* path, int uniq);

// Named inputs are never written over or removed. The run records them once
// the options are read (until then input_files itself is consulted), because
// the passes of the compilation graph relink the records of input_files.
// Noting no inputs goes back to consulting input_files.
void note_named_inputs(filename* inputs);
// Whether path is, by name or by identity on the disk, one of the named inputs.
bool is_named_input(const char* path);

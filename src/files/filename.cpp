// STUB: to be replaced.
#include "files/filename.h"
int binary_obj_type = BINARY_OBJ;
int uniq_no = 0;
int no_input_files = 0;
int option_next = 0;
bool used_final_name = false;
const char* find_basename(const char* p) { return p; }
const char* find_fullname(const char* p) { return p; }
const char* split_name(char*) { return ""; }
filename* new_filename() { return new filename{}; }
filename* add_filename(filename* a, filename* b) { if (!a) return b; filename* p = a; while (p->next) p = p->next; p->next = b; return a; }
int find_type(int, int) { return UNKNOWN_TYPE; }
const char* file_suffix(int) { return "o"; }
filename* find_filename(const char* path, int type) { filename* f = new_filename(); f->name = path; f->base = path; f->type = type; return f; }
int where(int) { return TEMP_FILE; }
filename* make_filename(filename*, int, int) { return new_filename(); }

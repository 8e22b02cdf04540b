// STUB: to be replaced.
#include "tools/stages.h"
filename* uniq_tempfile = nullptr;
filename* do_move(filename*, filename* t) { return t; }
filename* do_keep(filename* f) { return f; }
void producer_options() {}
filename* do_produce(filename* f) { return f; }
filename* do_preproc(filename* f) { return f; }
filename* do_nuv_link(filename* f) { return f; }
filename* do_translate(filename* f) { return f; }
filename* do_assemble(filename* f) { return f; }
filename* do_notation(filename* f) { return f; }
filename* do_pl_nuv(filename* f) { return f; }
filename* do_pretty(filename* f) { return f; }
filename* do_cc(filename* f, int) { return f; }
filename* uniq_filename(const char*, int, int, filename*) { return nullptr; }
filename* do_nuv_build(filename* f) { return f; }
filename* do_link(filename* f) { return f; }
filename* do_split_arch(filename* f) { return f; }
filename* do_build_arch(filename* f) { return f; }
filename* do_build_file(filename* f, int) { return f; }
filename* do_link_specs(filename* f, int) { return f; }

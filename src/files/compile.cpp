// STUB: to be replaced.
#include "files/compile.h"
filename* apply_all(filename* input) { return input; }
filename* apply_split_arch(filename* input) { return input; }
filename* apply_preproc(filename* input) { return input; }
filename* apply_compile(filename* input, int) { return input; }
filename* apply_cc(filename* input) { return input; }
filename* apply_nuv_link(filename* input) { return input; }
filename* apply_build(filename* input) { return input; }
filename* apply_build_arch(filename* input) { return input; }
filename* apply_pretty(filename* input) { return input; }
filename* apply_unjoin(filename* input, int) { return input; }
filename* apply_link(filename* input) { return input; }

// The compilation graph: the passes that drive all inputs through the stages.
#pragma once

struct filename;

filename* apply_all(filename* input);
filename* apply_split_arch(filename* input);
filename* apply_preproc(filename* input);
filename* apply_compile(filename* input, int capsules_only);
filename* apply_cc(filename* input);
filename* apply_nuv_link(filename* capsule);
filename* apply_build(filename* input);
filename* apply_build_arch(filename* input);
filename* apply_pretty(filename* input);
filename* apply_unjoin(filename* input, int type);
filename* apply_link(filename* input);

// Refuses (FATAL) an empty output or directory name, and an -o name that is
// one of the named inputs; the run sequence calls it before anything runs.
void check_output_names();

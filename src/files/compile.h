// The compilation graph: the passes that drive all inputs through the stages.
#pragma once

struct filename;

// Drives the inputs through every pass the settings call for; gives back
// what no stage took, with the outputs.
filename* apply_all(filename* input);

// Refuses (FATAL) an empty output or directory name, and an -o name that is
// one of the named inputs; the run sequence calls it before anything runs.
void check_output_names();

// The command line of every stage, per file and gathering.
#pragma once

struct filename;

filename* do_keep(filename* file);
filename* do_produce(filename* input);
filename* do_preproc(filename* input);
filename* do_nuv_link(filename* input);
filename* do_translate(filename* input);
filename* do_assemble(filename* input);
filename* do_notation(filename* input);
filename* do_pl_nuv(filename* input);
filename* do_pretty(filename* input);
filename* do_cc(filename* input, int type);

filename* do_nuv_build(filename* input);
filename* do_link(filename* input);
filename* do_split_arch(filename* input);
filename* do_build_arch(filename* input);
filename* do_build_file(filename* input, int type);
filename* do_link_specs(filename* input, int index);

// path, or path with "+" appended until it is neither a named input, nor
// the name of a record in others, nor that of a file made for a unit; a
// change is reported as a renaming of the output described by word.
const char* avoid_named_inputs(const char* path, const char* word, filename* others);
// Names file, made for its unit, apart from the named inputs, the records
// of others and every other unit's files, and takes the name for the unit;
// a change is reported unless the file is temporary. Gives back file.
filename* own_name(filename* file, const char* word, filename* others);

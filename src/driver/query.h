// The queries of the compatible options (--version, -dumpmachine,
// -print-file-name=...): each prints what build systems ask a C compiler
// for, on standard output, from the settings; the argument, where there is
// one, is the procedure's argument text (lookup_proc_arg).
#pragma once

// The version of the driver and of its producer; the argument "2" prints on
// standard error (as -v does), anything else on standard output.
void query_version();
// The string setting whose two-letter code is the argument, when it has a value.
void query_string();
// The path of a file of the system link's library directories, or the name.
void query_file_name();
// The program that the tool chain runs for a name (ld, as), or the name.
void query_prog_name();
// The directories of the tools and of the system link's libraries.
void query_search_dirs();

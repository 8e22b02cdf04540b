// The option tables: every option the driver knows is a row here, matched
// in order, first accepting row wins; each table ends with a catch-all.
#include "options/options.h"

#include "options/check.h"

// Command-line words, WYCOPTS words, "=" commands and archive options.
// clang-format off
constexpr optmap main_optmap[] = {
    {"^-$",                  "I?$0",                        "specifies an input file"},
    {"-o+$",                 "SFN$1",                       "specifies output file name"},
    {"-D+$=$",               "D#define$s$1$s$2$n|AOC$0",    "defines a macro"},
    {"-D+$",                 "D#define$s$1$s1$n|AOC$0",     "defines a macro to be 1"},
    {"-F?",                  "H$1",                         "halts the compilation at the given stage"},
    {"-I+$",                 "AUI$0|AOC$0",                 "specifies an include file directory"},
    {"-L+$",                 "1ON|Io$0|AUL$0",              "specifies a system library directory"},
    {"-N+$:+$",              "AUI$0|AOC-I$2",               "specifies an include file directory (with mode)"},
    {"-O$",                  "0DG|AOC$0",                   "switches optimisation level"},
    {"-P",                   "2PR|Ki",                      "causes C source files to be preprocessed"},
    {"-P?*",                 "K$1",                         "causes intermediate files to be preserved"},
    {"-S",                   "Hs",                          "halts compilation after creating .s files"},
    {"-T+$",                 "CAP:*$1|AOC-D$1",             "specifies a command-line token"},
    {"-U+$",                 "D#undef$s$1$n|AOC$0",         "undefines a macro"},
    {"-W?,+$,+*",            "AQ$1$2",                      "passed an option to a compilation tool"},
    {"-W?:+$",               "AQ$1$2",                      "passed an option to a compilation tool"},
    {"-X:+$,+*",             "CAP:$1",                      "specifies a compilation option"},
    {"-X$",                  "EX$1",                        "specifies a compilation mode"},
    {"-Y+$",                 "E$1",                         "reads an environment"},
    {"-c",                   "Ho",                          "halts compilation after creating .o files"},
    {"-dry",                 "1VB|1DR",                     "causes a dry run"},
    {"-e+$",                 "AUe$0",                       "specifies a producer end-up file"},
    {"-f+$",                 "AUf$0",                       "specifies a producer start-up file"},
    {"-g",                   "1DG",                         "causes the production of debugging information"},
    {"-k",                   "Hk",                          "halts compilation after creating .k files"},
    {"-l+$",                 "1ON|Io$0|AUl$0",              "specifies a system library"},
    {"-not_ansi",            "1NA|ASs-fnot_ansi",           "allows some non-ANSI C features"},
    {"-nepc",                "1NE|ASs-fnepc",               "switches off extra portability checks"},
    {"-v",                   "1VB",                         "specifies verbose mode"},
    {"-vb",                  "1TC",                         "specifies fairly verbose mode"},
    {"-J+$",                 "AUJ-L$1",                     "specifies a NUV library directory"},
    {"-M",                   "1MC",                         "causes all .j files to be merged"},
    {"-MA",                  "1MC|1MP",                     "as -M, but with hiding"},
    {"-ch",                  "1CH",                         "invokes checker mode"},
    {"-nview",               "1PP",                         "causes all .j files to be pretty printed"},
    {"-nview_t",             "2PP",                         "causes all .t files to be pretty printed"},
    {"-i",                   "Hj|Hk",                       "halts compilation after creating .j files"},
    {"-im",                  "1CS",                         "enables intermodular checks"},
    {"-j+$",                 "AUj-l$1",                     "specifies a NUV library"},
    {"-prod",                "1AR",                         "causes a NUV archive to be produced"},
    {"-A+-",                 "AOC$0",                       "unasserts all built-in predicates"},
    {"-A+$",                 "D#pragma$saccept$sdirective$sassert$n|D#assert$s$1$n|AOC$0", "asserts a predicate"},
    {"-B+$",                 "1ON|Io$0",                    "passed to the system linker"},
    {"-C",                   "AOC$0",                       "preserves comments when preprocessing"},
    {"-E",                   "1PR",                         "causes C source files to be preprocessed"},
    {"-E?:+$",               "LE$1$2",                      "specifies an executable to be used"},
    {"-H",                   "1PI",                         "causes included files to be printed"},
    {"-S?,+$,+*",            "I$1$2",                       "specifies input files"},
    {"-S?:+$",               "I$1$2",                       "specifies input files"},
    {"-V",                   "EVersions",                   "causes all tools to print their version numbers"},
    {"-cc",                  "1CC",                         "forces the system compiler to be used"},
    {"-cc_only",             "2CC",                         "forces only the system compiler to be used"},
    {"-do?+$",               "SN$1$2",                      "sets a default output file name"},
    {"-dump",                "CDS",                         "dumps the current status"},
    {"-im0",                 "2CS",                         "disables intermodular checks"},
    {"-info",                "1SA",                         "causes API information to be printed"},
    {"-keep_errors",         "1KE",                         "causes files to be preserved on errors"},
    {"-make_up_names",       "1MN",                         "makes up names for intermediate files"},
    {"-message+$",           "@X$1",                        "causes %s to print a message"},
    {"-p",                   "1PF",                         "causes profiling information to be produced"},
    {"-q",                   "0VB",                         "specifies quiet mode"},
    {"-quiet",               "0VB",                         "equivalent to -q"},
    {"-query",               "Q",                           "causes a list of options to be printed"},
    {"-show_errors",         "1SE",                         "causes error producing commands to be shown"},
    {"-show_env",            "CSE",                         "causes the environment path to be printed"},
    {"-special+$",           "SXX$1|CSP",                   "allows various internal options"},
    {"-startup+$",           "@D$1$n",                      "specifies a start-up option"},
    {"-target+$",            "AOC-target|AOC$1",            "provided for cc compatibility"},
    {"-temp+$",              "STD$1",                       "specifies the temporary directory"},
    {"-tidy",                "1TU",                         "causes %s to tidy up as it goes along"},
    {"-time",                "1TI|1VB",                     "causes all commands to be timed"},
    {"-verbose",             "1VB",                         "equivalent to -v"},
    {"-version",             "CPV",                         "causes %s to print its version number"},
    {"-w",                   "0WA",                         "suppresses %s warnings"},
    {"-work+$",              "SWD$1",                       "specifies the work directory"},
    {"-G",                   "EGoption",                    "provided for cc compatibility"},
    {"-K+$,+*",              "EK-$1",                       "provided for cc compatibility"},
    {"-Z$",                  "EZ-$1",                       "provided for cc compatibility"},
    {"-b",                   "LSc",                         "suppresses -lc in system linking"},
    {"-dn",                  "AOl$0",                       "passed to the system linker"},
    {"-dy",                  "AOl$0",                       "passed to the system linker"},
    {"-h+$",                 "AOl$0",                       "passed to the system linker"},
    {"-no_startup_options",  "0ST",                         "suppresses start-up options"},
    {"-s",                   "AOl$0",                       "passed to the system linker"},
    {"-u+$",                 "AOl$0",                       "passed to the system linker"},
    {"-wsl",                 "Ewsl",                        "causes string literals to be made writable"},
    {"-z+$",                 "AOl$0",                       "passed to the system linker"},
    {"-#",                   "1VB",                         "equivalent to -v"},
    {"-##",                  "1VB",                         "equivalent to -v"},
    {"-###",                 "1VB|1DR",                     "equivalent to -dry"},
    {"--+$,+*",              "$1",                          "communicates directly with the option interpreter"},
    {"$",                    "XUnknown option,$s$0|AXO$0",  "unknown option"},
    {nullptr,                nullptr,                       nullptr},
};
// clang-format on

// The rows of a setting's environment key, by the form its registry row
// gives (settings/registry.def): ENV_LIST("NUVC") is the list form of the
// key NUVC, whose rows take the setting's code.
#define ENV_NONE() ENV_NO_ROWS,
// Yields two macro arguments and no row yet: the name of a row macro, which stays unexpanded
// because no "(" follows it, and the key. For a setting coded XY, ENV_ROWS("XY", ENV_LIST("K"))
// becomes ENV_LIST_ROWS("XY", "K"). The detour is needed because the registry writes the code in
// another column than the form, so the two meet only in ENV_ROWS. options.cpp includes the same
// registry but drops this column unexpanded, and so needs none of these macros.
#define ENV_LIST(key) ENV_LIST_ROWS, key
// The key must be a string literal, since the row macros join it to its neighbours by literal
// concatenation. It also becomes part of a pattern, so it must be free of the characters that
// match_pattern treats specially, such as $, ?, +, ^ and the backslash.
#define ENV_OPTIONS(key) ENV_OPTIONS_ROWS, key
// Belongs on a STRING setting: its rows use the "S" and "?:" commands, which look the code up
// among the string codes alone. Flags, lists and strings have separate code tables, so the same
// two letters may name a setting in each, and a form on the wrong kind of setting could reach a
// different one.
#define ENV_STRING(key) ENV_STRING_ROWS, key
// The second argument is action text to run after the string is set, also a literal. The
// parentheses around both arguments keep their comma from splitting the registry's column; it
// separates arguments only once the form is expanded, which is why ENV_ROWS passes on whatever
// follows the form's name as a variable list.
#define ENV_STRING_THEN(key, then) ENV_STRING_THEN_ROWS, key, then
// For a string that several lines may build up: besides setting it, a line can add to its end or
// its front. Like the other string forms it needs a code that lookup_string finds, here also while
// the action is being expanded and not only when the command runs.
#define ENV_JOINED(key) ENV_JOINED_ROWS, key
// Belongs on a FLAG setting, because the command its row makes starts with a digit, and
// interpret_cmd looks up the code after a digit with lookup_bool.
#define ENV_FLAG(key) ENV_FLAG_ROWS, key

// Expands to nothing, so a setting without a key adds no row to the table. The "..." takes the
// empty argument left by the comma at the end of ENV_NONE; without that comma ENV_ROWS would get
// no argument for its own "...".
#define ENV_NO_ROWS(code, ...)
// The lead character is captured as component 1 and becomes the command letter itself, so one row
// serves four commands. With key K and code XY, ">K -a" gives ">XY-a", which appends -a; "<K -a"
// puts it in front; "+K -a" replaces the list, freeing the old one; and "?K n" prints the list
// labelled n. A component number is a single digit, so the code right after "$1" is never read as
// part of it.
#define ENV_LIST_ROWS(code, key) {"?" key " $", "$1" code "$2", nullptr},
// Only a "+" lead is taken, and here it appends where the list form's "+" replaces: "+K -a"
// followed by "+K -b" keeps both options. The backslash is needed because a bare + in a pattern
// consumes nothing and merely demands that more text follow. A line with another lead goes on to
// the rows below.
#define ENV_OPTIONS_ROWS(code, key) {"\\+" key " $", "A" code "$1", nullptr},
// Setting and printing need a row each, since the lead cannot be passed through as in the list
// form: a "+" command would look the code up as a list. "+K abc" gives "SXYabc", which stores a
// copy of abc, and "+K " with nothing after the blank stores an empty string. "?K n" gives
// "?:XYn", printed as n="abc"; the colon is what makes print_setting look for a string and not a
// list, and a null string prints as empty.
#define ENV_STRING_ROWS(code, key) {"\\+" key " $", "S" code "$1", nullptr}, {"\\?" key " $", "?:" code "$1", nullptr},
// The "|" ends the first command, so the added text is a command of its own and may hold further
// ones. It can use $0, the whole line, and $1, the value. The row's commands are all expanded
// before the first one runs: a procedure called from the added text finds the new string in place,
// but a "$S" reference there would still give the old one. The printing row leaves the added text
// out, so a query has no such effect.
#define ENV_STRING_THEN_ROWS(code, key, then) \
    {"\\+" key " $", "S" code "$1|" then, nullptr}, {"\\?" key " $", "?:" code "$1", nullptr},
// The old value is read by "$S" while the action is expanded, before the command overwrites it. If
// the string coded XY holds a, the line ">K b" expands to "@SXYa@plus@b"; interpret_cmd drops the
// first @ and turns the others into blanks, so "a plus b" is stored. "<K c" then makes it "c plus
// a plus b". The blanking covers the whole command, so an @ in the line's own value becomes a
// blank too: "+K x@y" stores "x y". The < and > need no backslash, being ordinary characters in a
// pattern.
#define ENV_JOINED_ROWS(code, key)                                                                      \
    {"\\+" key " $", "@S" code "$1", nullptr}, {">" key " $", "@S" code "$S" code "@plus@$1", nullptr}, \
        {"<" key " $", "@S" code "$1@plus@$S" code, nullptr},
// Here the value comes before the code, because a command that starts with a digit sets a flag to
// that digit: "+K 1" gives "1XY" and stores 1, "+K 2" stores 2. The value must be exactly one
// digit from 0 to 9. In "12XY" the 1 would be taken as the value and "2X" as the code, and a value
// that does not start with a digit would be read as some other command.
#define ENV_FLAG_ROWS(code, key) {"\\+" key " $", "$1" code, nullptr},

// The environment column is expanded first, into the form and its words.
#define ENV_ROWS(code, form, ...) form(code, __VA_ARGS__)

// Environment-file lines, as "<lead><KEY> <value>": the keys of the
// settings, then the keys that are commands of their own. Keys are followed
// by a blank, so no key's rows take another's lines; only the catch-alls
// must come last, and "+E..." after every key beginning with E.
constexpr optmap environ_optmap[] = {
#define STRING(setting, code, dump, env, value) ENV_ROWS(code, env)
#define FLAG(setting, code, dump, env, value) ENV_ROWS(code, env)
#define LIST(setting, code, dump, env, ...) ENV_ROWS(code, env)
#include "settings/registry.def"
    // clang-format off
    {"\\+FLAG $",            "=$1",                                   nullptr},
    {"\\+FLAG_NUVOPT $",     "",                                      nullptr},
    {"?NUVOPT $",             "",                                      nullptr},
    {"\\+LINE_START $",      "@D$1$n",                                nullptr},
    {"\\+LINE_END $",        "@F$1$n",                                nullptr},
    {"\\+E$ $",              "X+E$soptions$sno$slonger$ssupported",   nullptr},
    {"$ $",                  "XUnknown$senvironmental$svariable,$s$1", nullptr},
    {"$",                    "XIllegal$senvironmental$soption,$s$0",  nullptr},
    {nullptr,                nullptr,                                 nullptr},
    // clang-format on
};

// Options collected for the producer, rewritten into start-up lines and flags.
// clang-format off
constexpr optmap producer_optmap[] = {
    {"-D+$=$",     "D#define$s$1$s$2$n",  nullptr},
    {"-D+$",       "D#define$s$1$s1$n",   nullptr},
    {"-I+$",       "AUI$0",               nullptr},
    {"-N+$:+$",    "AUI$0",               nullptr},
    {"-U+$",       "D#undef$s$1$n",       nullptr},
    {"-e+$",       "AUe$0",               nullptr},
    {"-f+$",       "AUf$0",               nullptr},
    {"-E+$",       "AOc$0",               nullptr},
    {"-H",         "1PI",                 nullptr},
    {"-not_ansi",  "1NA|ASs-fnot_ansi",   nullptr},
    {"-nepc",      "1NE|ASs-fnepc",       nullptr},
    {"-version",   "1PV",                 nullptr},
    {"-dump+$",    "AOc$0",               nullptr},
    {"$",          "XUnknown producer option,$s$0", nullptr},
    {nullptr,      nullptr,               nullptr},
};
// clang-format on

// The options of gcc and clang, with their meaning: tried before main_optmap
// while the environment has switched them on (key COMPAT). The system's own
// options keep theirs: no row here takes their words, and the rows without
// an action leave words of the system's to the main table. Words for the
// producer go to its options (Oc) or start-up words (Uf), rewritten by
// compat_producer_optmap; the link's modes and run-time libraries are
// settled once all options are read.
// clang-format off
constexpr optmap compat_optmap[] = {
    // Inputs: -x types the named inputs after it, "-" is standard input.
    {"^-$",                      "I$SIT$0",                    "specifies an input file, of the type -x gives or its suffix's"},
    {"-",                        "I$SIS/dev/stdin",            "reads an input from standard input (C unless -x says otherwise)"},
    {"-x+c",                     "SITc|SISc",                  "makes the inputs after it C sources"},
    {"-x+c-header",              "SITc|SISc",                  "makes the inputs after it C sources (no precompiled header is made)"},
    {"-x+cpp-output",            "SITi|SISi",                  "makes the inputs after it preprocessed C sources"},
    {"-x+assembler",             "SITs|SISs",                  "makes the inputs after it assembly sources"},
    {"-x+assembler-with-cpp",    "SITS|SISS",                  "makes the inputs after it assembly sources to preprocess"},
    {"-x+none",                  "SIT?|SISc",                  "types the inputs after it by their suffixes again"},
    {"-x+$",                     "XUnknown$slanguage$s$1$sgiven$sto$s-x|SIT?|SISc", "names a language that %s does not know"},
    // Language.
    {"-std=$",                   "AOc$0",                      "selects the C standard"},
    {"--std=$",                  "AOc-std=$1",                 "selects the C standard"},
    {"-ansi",                    "AOc$0",                      "selects ISO C90"},
    {"--ansi",                   "AOc-ansi",                   "selects ISO C90"},
    {"-pedantic$",               "AOc$0",                      "warns of (or with -pedantic-errors refuses) what ISO C forbids"},
    {"--pedantic$",              "AOc-pedantic$1",             "as -pedantic"},
    {"-trigraphs",               "AOc$0",                      "reads trigraphs"},
    // Dependency files, written by the producer beside the compile.
    {"-MD",                      "AOc$0|1OB",                  "writes a dependency file beside the compile"},
    {"-MMD",                     "AOc$0|1OB",                  "as -MD, without system headers"},
    {"-MF+$",                    "AOc-MF$1",                   "names the dependency file"},
    {"-MT+$",                    "AOc-MT$1",                   "names the target of the dependency rule"},
    {"-MQ+$",                    "AOc-MQ$1",                   "as -MT, quoted for make"},
    {"-MP",                      "AOc$0",                      "adds a phony target for each header"},
    {"-MG",                      "AOc$0",                      "takes a missing header for a generated one"},
    {"-MM",                      "AOc$0|1PR",                  "prints the dependency rule, without system headers, and does nothing else"},
    // Preprocessor output.
    {"-dM",                      "AOc$0",                      "with -E, prints the macro definitions instead"},
    {"-dD",                      "AOc$0",                      "with -E, keeps the macro definitions in the output"},
    {"-C",                       "AOC$0|AOc$0",                "keeps comments when preprocessing"},
    // Headers.
    {"-isystem+$",               "AOc-isystem$1|AOC-isystem$1", "specifies a system include directory"},
    {"-idirafter+$",             "AOc-idirafter$1|AOC-idirafter$1", "specifies an include directory searched last"},
    {"-iquote+$",                "AOc-iquote$1|AOC-iquote$1",  "specifies an include directory for quoted names"},
    {"-include+$",               "AOc-include$1|AOC-include$1", "includes a file before the source"},
    {"-imacros+$",               "AOc-imacros$1|AOC-imacros$1", "takes the macros of a file before the source"},
    {"-nostdinc",                "AOc$0|AOC$0",                "searches no standard include directory"},
    {"--sysroot=$",              "AOc$0|AOl$0|SSR$1",          "specifies the root directory of headers and libraries"},
    {"--sysroot+$",              "AOc--sysroot=$1|AOl--sysroot=$1|SSR$1", "as --sysroot="},
    // Warnings, all the producer's but -w's.
    {"-Wa,+$,+*",                "AOa$1|AOt-Wa,$1",            "passes options to the assembler and to the installer, which assembles"},
    {"-Wl,+$",                   "1ON|Io$0",                   "passes options to the system linker, in their place among the files"},
    {"-Wp,-MD,$",                "AOc-MD|AOc-MF$1|1OB",        "as -MD -MF, the preprocessor's own spelling"},
    {"-Wp,-MMD,$",               "AOc-MMD|AOc-MF$1|1OB",       "as -MMD -MF, the preprocessor's own spelling"},
    {"-W?,$",                    nullptr,                      nullptr},
    {"-W?:$",                    nullptr,                      nullptr},
    {"-W",                       "AOc-Wextra",                 "as -Wextra"},
    {"-W$",                      "AOc$0",                      "sets a warning of the producer (-Wall, -Wno-unused, -Werror=format...)"},
    {"-w",                       "0WA|AOc$0",                  "suppresses every warning"},
    {"-Xassembler+$",            "AOa$1|AOt-Wa,$1",            "passes an option to the assembler and to the installer"},
    {"-Xlinker+$",               "1ON|Io-Wl,$1",               "passes an option to the system linker, in its place among the files"},
    // Optimisation and debugging: -g stays on whatever -O follows.
    {"-O",                       "AOc$0|AOt-O1|AOC$0",         "optimises (level 1)"},
    {"-Og",                      "AOc$0|AOt-O1|AOC$0",         "optimises what keeps debugging exact"},
    {"-Ofast",                   "AOc$0|AOt-O3|AOC$0",         "optimises at level 3 and disregards exact floating point"},
    {"-O?$",                     "AOc$0|AOt$0|AOC$0",          "optimises at the level given (0, 1, 2, 3, s, z)"},
    {"-g0",                      "0DG|AOc$0",                  "produces no debugging information"},
    {"-gno-$",                   "AOc$0",                      "switches a debugging information option off"},
    {"-gz$",                     "AOc$0",                      "compresses the debugging information"},
    {"-grecord-$",               "AOc$0",                      "records the command line in the debugging information"},
    {"-gcolumn-info",            "AOc$0",                      "records columns in the debugging information"},
    {"-g?$",                     "1DG|AOc$0",                  "produces debugging information of the level or kind given"},
    // Code generation: every -f not named here is the producer's, as in the
    // main table; -m is the producer's.
    {"-make_up_names",           nullptr,                      nullptr},
    {"-message$",                nullptr,                      nullptr},
    {"-m?$",                     "AOc$0",                      "sets a machine option of the producer"},
    {"-fdiagnostics-color$",     "AOe$0",                      "colours the diagnostics (=always, =never, =auto)"},
    {"-fno-diagnostics-color",   "AOe$0",                      "does not colour the diagnostics"},
    {"-fcolor-diagnostics",      "AOe$0",                      "colours the diagnostics"},
    {"-fno-color-diagnostics",   "AOe$0",                      "does not colour the diagnostics"},
    {"-flto",                    "1LT",                        "merges the capsules of the sources that one run compiles and links"},
    {"-flto=$",                  "1LT",                        "as -flto"},
    {"-flto-$",                  "",                           "accepted, and has no effect"},
    {"-fno-lto",                 "0LT",                        "cancels -flto"},
    {"-fsanitize=$,*",           "AUf-fsanitize=$1|ASZ$1",     "instruments the code and links the sanitizers' run-time libraries"},
    {"-fprofile-arcs",           "AUf$0|ALRcoverage|1OB",      "counts the arcs run (for gcov), with its run-time library"},
    {"-ftest-coverage",          "AUf$0|1OB",                  "writes the coverage notes (for gcov)"},
    {"--coverage",               "AOc$0|ALRcoverage|1OB",      "as -fprofile-arcs -ftest-coverage"},
    {"-fprofile-generate$",      "AUf$0|ALRprofile",           "writes a profile of the program's runs, with its run-time library"},
    {"-fprofile-instr-generate$", "AUf$0|ALRprofile",          "as -fprofile-generate"},
    {"-fopenmp-simd",            "AUf$0",                      "honours OpenMP's simd directives only"},
    {"-fopenmp$",                "AUf$0|ALRopenmp",            "honours OpenMP's directives, with its run-time library"},
    {"-fuse-ld=$",               "SFL$1",                "links with the system linker of that name (bfd, gold, lld, mold)"},
    {"-pthread",                 "AOc$0|ALMpthread",           "compiles and links for threads"},
    {"-pg",                      "1PF",                        "as -p"},
    // What the link makes.
    {"-shared",                  "EGoption|SLKshared",         "makes a shared object, as -G"},
    {"-G",                       "EGoption|SLKshared",         "makes a shared object"},
    {"-static",                  "ALMstatic",                  "links statically"},
    {"-static-pie",              "SLKstatic-pie",              "links a static position-independent program"},
    {"-pie",                     "SLKpie",                     "links a position-independent program"},
    {"-no-pie",                  "SLKno-pie",                  "links a program that is not position-independent"},
    {"-rdynamic",                "ALMrdynamic",                "exports every external of the program to the dynamic symbols"},
    {"-nostdlib",                "ALMnostartfiles|ALMnodefaultlibs", "links neither the start files nor the standard libraries"},
    {"-nostartfiles",            "ALMnostartfiles",            "links no start files"},
    {"-nodefaultlibs",           "ALMnodefaultlibs",           "links no standard libraries"},
    {"-static-libgcc",           "",                           "accepted, and has no effect"},
    {"-shared-libgcc",           "",                           "accepted, and has no effect"},
    // Queries: each prints and needs no input file.
    {"--version",                "CQV:1|1NF",                  "prints the version of %s and of its producer"},
    {"-v",                       "1VB|1NF|CQV:2",              "prints the versions, then shows each command before it runs"},
    {"-###",                     "1VB|1DR|1NF|CQV:2",          "prints the versions, then shows the commands without running them"},
    {"--help",                   "Q|1NF",                      "lists the options"},
    {"-dumpversion",             "CQS:CV|1NF",                 "prints the producer's compiler version"},
    {"-dumpfullversion",         "CQS:CV|1NF",                 "prints the producer's compiler version"},
    {"-dumpmachine",             "CQS:CM|1NF",                 "prints the target"},
    {"-print-multiarch",         "CQS:CA|1NF",                 "prints the C library's multiarch name"},
    {"-print-sysroot",           "CQS:SR|1NF",                 "prints the --sysroot directory"},
    {"-print-search-dirs",       "CQD|1NF",                    "prints the directories of the tools and of the libraries"},
    {"-print-prog-name=$",       "CQP:$1|1NF",                 "prints the path of a program of the tool chain"},
    {"-print-file-name=$",       "CQF:$1|1NF",                 "prints the path of a library file"},
    {"-print-libgcc-file-name",  "CQF:libgcc.a|1NF",           "prints the path of libgcc.a"},
    // Accepted with their meaning here.
    {"-save-temps$",             "Ka",                         "keeps every intermediate file, as -Pa"},
    {"--target=$",               "CTG:$1",                     "names the target: this machine's, or another the tree has an environment for"},
    {"-fsyntax-only",            "Hj|K-|Kj",                   "checks the sources and writes nothing"},
    {"-pipe",                    "",                           "accepted, and has no effect"},
    {"-Qunused-arguments",       "",                           "accepted, and has no effect"},
    {"-no-canonical-prefixes",   "",                           "accepted, and has no effect"},
    {"--param=$",                "AOc$0",                      "sets a parameter of the producer"},
    {"--param+$",                "AOc--param=$1",              "sets a parameter of the producer"},
    {nullptr,                    nullptr,                      nullptr},
};
// clang-format on

// The compatible options collected for the producer: every one of them is
// its own, given on as it is. Tried before producer_optmap while they are on.
// clang-format off
constexpr optmap compat_producer_optmap[] = {
    {"-W$",          "AOc$0",  nullptr},
    {"-w",           "AOc$0",  nullptr},
    {"-O$",          "AOc$0",  nullptr},
    {"-g$",          "AOc$0",  nullptr},
    {"-m$",          "AOc$0",  nullptr},
    {"-std=$",       "AOc$0",  nullptr},
    {"-ansi",        "AOc$0",  nullptr},
    {"-pedantic$",   "AOc$0",  nullptr},
    {"-trigraphs",   "AOc$0",  nullptr},
    {"-M$",          "AOc$0",  nullptr},
    {"-d$",          "AOc$0",  nullptr},
    {"-C",           "AOc$0",  nullptr},
    {"-i$",          "AOc$0",  nullptr},
    {"-nostdinc",    "AOc$0",  nullptr},
    {"-pthread",     "AOc$0",  nullptr},
    {"-x$",          "AOc$0",  nullptr},
    {"--$",          "AOc$0",  nullptr},
    {nullptr,        nullptr,  nullptr},
};
// clang-format on

// Every code an action names is a setting's or a procedure's of the
// registry. A failure names the table, and its note the row's index.
namespace {
// Being constexpr, the search has to finish during compilation, which requires the table's rows to
// be visible: these constants must stay below the tables they examine. Without the search a
// mistyped code would show only when someone used the option, as an "Unknown ... identifier"
// message from one of the lookup functions. In "0DG|AOC$0", for instance, the codes are DG and OC.
constexpr int unknown_in_main = first_unknown_action(main_optmap);
// The generated rows take their code from the same registry row as their key, and the rows written
// out by hand use commands that take no code. The place where a code can be mistyped is thus the
// action text given to ENV_STRING_THEN.
constexpr int unknown_in_environ = first_unknown_action(environ_optmap);
// These rows have their own list of codes to get right, since they turn collected words into
// commands a second time. Codes are compared letter by letter with case, so the Oc of this table
// and the OC that main_optmap appends to are different settings.
constexpr int unknown_in_producer = first_unknown_action(producer_optmap);
// Four rows here have a null action and name no code; they hand their words to the main table.
// Codes also stand inside the text of a command: in "I$SIT$0" the IT after "$S" is a string
// setting read while expanding. After "-x c" it holds c, so foo.c becomes "Icfoo.c", an input of
// type c; while it holds ?, the type is left unknown.
constexpr int unknown_in_compat = first_unknown_action(compat_optmap);
// The rows of this table share one action, "AOc$0", so the answer depends on a single code and can
// change through an edit of the registry alone, with no row touched.
constexpr int unknown_in_compat_producer = first_unknown_action(compat_producer_optmap);
}  // namespace
// The lookups rest on this. find_code accepts only codes of exactly two characters and returns the
// first that fits, so a longer or shorter code would never be found, and of two settings of one
// kind with the same code the second could never be reached. lookup_proc compares the first two
// characters without testing the length, so a procedure's code must have both. Settings of
// different kinds may share a code, as each kind is searched in its own table.
static_assert(codes_well_formed(), "a registry code is malformed, or two settings of one kind share it");
// A wrong code would not stop a row from accepting its word: the command is still expanded, and
// the lookup fails only when it runs. Were UL unknown, "-L+$" would set ON and add the input, then
// report the error and leave the directory out, so the option would be half carried out. The value
// is compared through a named constant and not by calling the function here, so that the compiler
// can show the number.
static_assert(unknown_in_main == -1, "a row of main_optmap names an unknown code");
// An unknown code after "$S", as in a joined string's rows, fails earlier, during expansion.
// match_table then reports an illegal option and tries the rows below, where the catch-all "$ $"
// takes the line and warns of an unknown variable as well, two messages that both point away from
// the code.
static_assert(unknown_in_environ == -1, "a row of environ_optmap names an unknown code");
// At run time such a mistake would come to light late: process_options rewrites the collected
// words only after its whole list has been read, so the message would appear far from the option
// that caused it.
static_assert(unknown_in_producer == -1, "a row of producer_optmap names an unknown code");
static_assert(unknown_in_compat == -1, "a row of compat_optmap names an unknown code");
// A wrong code here would lose options and not merely misplace them: the row would still take its
// word ahead of producer_optmap, and the append would then find no list. As it stands "-ansi"
// becomes "AOc-ansi", the word itself unchanged, while a word no row here takes, such as "-DX=1",
// goes on to producer_optmap.
static_assert(unknown_in_compat_producer == -1, "a row of compat_producer_optmap names an unknown code");

// The driver's settings: process-wide globals with compiled-in defaults,
// the per-file-type stop and keep tables, and their settling.
#pragma once

struct list;

// String settings (null: not set).
extern const char* machine_name;
extern const char* api_info;
extern const char* environ_dir;
extern const char* temporary_dir;
extern const char* version_flag;
extern const char* final_name;
extern const char* workdir;
extern const char* name_h_file;
extern const char* name_e_file;
extern const char* name_p_file;
extern const char* name_j_file;
extern const char* name_k_file;
extern const char* tokdef_output;

// The compatible options of gcc and clang (on while flag_compat is set).
extern const char* compat_version;   // the producer's compiler version, for the queries
extern const char* compat_machine;   // the target as the system C compiler names it
extern const char* compat_multiarch; // the multiarch directory name of the C library
extern const char* sysroot;          // --sysroot
extern const char* link_kind;        // what the link makes: shared, pie, no-pie, static-pie
extern const char* link_linker;      // the linker of -fuse-ld
extern const char* input_letter;     // the type letter of the next named inputs (-x)
extern const char* stdin_letter;     // the type letter of standard input ("-")

// Boolean and small-integer settings.
extern int checker, dry_run, link_specs, make_up_names, show_api, show_errors;
extern int taciturn, tidy_up, time_commands, verbose, warnings;
extern int make_archive, make_complex, make_preproc, make_pretty;
extern int use_assembler, use_mips_assembler, use_alpha_assembler;
extern int use_hp_linker, use_sparc_cc, use_system_cc;
extern int allow_notation, allow_pl_nuv, allow_specs;
extern int flag_diag, flag_keep_err, flag_incl, flag_merge_all, flag_nepc;
extern int flag_not_ansi, flag_no_files, flag_prof, flag_startup;
extern int flag_nuvc_vers, flag_wsl;
extern int keep_all, keep_ofiles;
extern int flag_compat, flag_lto, flag_object;

// Per-file-type tables, indexed by the file types 0 to 21.
constexpr int table_size = 22;
extern unsigned char keeps[table_size];
extern unsigned char keeps_aux[table_size];
extern unsigned char stops[table_size];

// List settings.
extern list *exec_produce, *exec_preproc, *exec_nuv_link, *exec_translate;
extern list *exec_assemble, *exec_assemble_mips, *exec_link, *exec_notation;
extern list *exec_pl_nuv, *exec_pretty, *exec_spec_link, *exec_split_arch;
extern list *exec_build_arch, *exec_cat, *exec_cc, *exec_mkdir, *exec_move;
extern list *exec_remove, *exec_touch, *exec_zel;
extern list *std_prod_incldirs, *std_prod_startdirs, *std_prod_startup;
extern list *std_prod_portfile, *std_nuv_link_libdirs, *std_nuv_link_libs;
extern list *std_link_crt0, *std_link_crt1, *std_link_crtn, *std_link_libdirs;
extern list *std_link_libs, *std_link_c_libs;
extern list *usr_prod_incldirs, *usr_prod_startup, *usr_prod_foptions;
extern list *usr_prod_eoptions, *usr_nuv_link_libdirs, *usr_nuv_link_libs;
extern list *usr_link_libdirs, *usr_link_libs;
extern list *opt_produce, *opt_preproc, *opt_nuv_link, *opt_translate;
extern list *opt_assemble, *opt_assemble_mips, *opt_link, *opt_notation;
extern list *opt_pl_nuv, *opt_pretty, *opt_spec_link, *opt_archive;
extern list *opt_joiner, *opt_cc, *opt_zel, *opt_startup, *opt_endup;
extern list* opt_unknown;
extern list *usr_link_mode, *usr_link_runtimes, *usr_sanitizers, *std_sanitizer_rt;

// Stop and keep control.
enum stage_mode { STOP_AND_KEEP, STOP_ONLY, KEEP_TYPE, DONT_KEEP_TYPE };
extern int last_stop;
extern int done_preproc, done_diag, done_prof, done_time;

void set_stage(int t, int mode);
void initialise_options();
void update_options();
void set_machine();

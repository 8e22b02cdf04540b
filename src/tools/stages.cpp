// The command line of every stage: the per-file steps from C source to
// object, and the gathering steps that write one named output from many
// inputs. Each stage names its outputs, assembles one command and runs it;
// it gives back null on failure, its argument when it does not apply, or
// the files it wrote.
#include "tools/stages.h"

#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "builtin/archive.h"
#include "driver/list.h"
#include "driver/main.h"
#include "driver/utility.h"
#include "files/filename.h"
#include "settings/flags.h"
#include "tools/execute.h"
#include "tools/startup.h"

filename* uniq_tempfile = nullptr;

namespace {

// ---- Small helpers shared by the stages ---------------------------------

// An output named from the input, kept or temporary as its type asks.
filename* named_from(filename* input, int type) {
    return own_name(make_filename(input, type, where(type)), "output file", nullptr);
}

// The object a stage writes: named as binary_obj_type (x.b in spec mode),
// but an object all the same.
filename* object_from(filename* input) {
    filename* out = named_from(input, binary_obj_type);
    out->type = BINARY_OBJ;
    return out;
}

// The error post-processor shows what the producer, the preprocessor or the
// spec linker wrote to their error file; it also ends a held-back signal.
bool run_zel(filename* error_file) {
    cmd_list(exec_zel);
    cmd_string(error_file->name);
    cmd_list(opt_zel);
    execute(nullptr, error_file);
    return last_return == 0;
}

const char* error_option(filename* error_file) { return string_concat("-r", error_file->name); }

// -object=: what the unit finally becomes as the command names it, from
// which the producer names its dependency and coverage files as clang's
// driver does from -o: the -o name, else the source's object.
// The producer takes a .i file for preprocessed C and any other for C: an
// input that -x typed otherwise is named to it in clang's words.
void cmd_language_option(filename* input) {
    if (!flag_compat) return;
    int by_suffix = suffix_type(input->name);
    if (input->type == PREPROC_C && by_suffix != PREPROC_C) cmd_string("-xcpp-output");
    if (input->type == C_SOURCE && by_suffix == PREPROC_C) cmd_string("-xc");
}

void cmd_object_option(filename* input) {
    if (!flag_object) return;
    std::string object = final_name ? final_name : "";
    if (!final_name) {
        if (workdir) (object = workdir) += '/';
        (object += input->base) += ".o";
    }
    cmd_string(string_concat("-object=", object.c_str()));
}

void cmd_nuv_link_libs() {
    for (list* p = std_nuv_link_libs; p; p = p->next) {
        bool seen = false;
        for (list* q = std_nuv_link_libs; q != p && !seen; q = q->next)
            seen = std::strcmp(q->item, p->item) == 0;
        if (!seen) cmd_string(p->item);
    }
}

const char* clash_word(int type) {
    switch (type) {
    case INDEP_CAPSULE: return "merged NUV capsule";
    case EXECUTABLE: return "executable";
    case NUV_ARCHIVE: return "archive file";
    case C_SPEC: return "linked C spec file";
    default: return "output file";
    }
}

// An option record "-Wl,a,b" (the compatible options' -Wl, and -Xlinker)
// is the words a and b for the system linker; the system C compiler, which
// links in -cc mode, takes it as it is.
void cmd_linker_words(const char* option) {
    std::string_view rest = option + 4;
    while (!rest.empty()) {
        std::size_t comma = rest.find(',');
        cmd_string(string_copy(std::string(rest.substr(0, comma)).c_str()));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
}

void cmd_link_inputs(filename* input) {
    for (filename* p = input; p; p = p->next) {
        const char* n = p->name;
        if (p->storage == INPUT_OPTION && !use_system_cc && std::strncmp(n, "-Wl,", 4) == 0) {
            cmd_linker_words(n);
        } else if (use_hp_linker && n[0] == '-' && (n[1] == 'B' || n[1] == 'L')) {
            cmd_string(n[1] == 'B' ? "-B" : "-L");
            cmd_string(n + 2);
        } else {
            cmd_string(n);
        }
    }
}

}  // namespace

namespace {

// A temporary file lives in the run's own directory, where no named input
// is, and is renamed without a word.
const char* unique_name(const char* path, int uniq, bool temporary, const char* word,
                        filename* others) {
    auto input = [&](const char* p) { return !temporary && is_named_input(p); };
    bool clash_input = input(path) || same_file_in(others, path);
    if (!clash_input && !name_taken(path, uniq)) return path;
    path_set taken;
    for (filename* p = others; p; p = p->next)
        if (p->name) add_path(taken, p->name);
    std::string renamed = path;
    do renamed += '+';
    while (input(renamed.c_str()) || holds_path(taken, renamed.c_str()) ||
           name_taken(renamed.c_str(), uniq));
    const char* result = string_copy(renamed.c_str());
    if (!temporary)
        error(WARNING, "Renaming %s %s to %s to avoid clash with %s", word, path, result,
              clash_input ? "input" : "another output");
    return result;
}

}  // namespace

const char* avoid_named_inputs(const char* path, const char* word, filename* others) {
    return unique_name(path, no_unit, false, word, others);
}

filename* own_name(filename* file, const char* word, filename* others) {
    file->name = unique_name(file->name, file->uniq, file->storage == TEMP_FILE, word, others);
    take_name(file->name, file->uniq);
    return file;
}

// ---- Moving and keeping ---------------------------------------------------

filename* do_move(filename* file, filename* target) {
    if (!file) return nullptr;
    if (!target) {
        cmd_list(exec_cat);
        cmd_string(file->name);
        execute(file, nullptr);
        return nullptr;
    }
    if (std::strcmp(file->name, target->name) == 0) return target;
    cmd_list(exec_move);
    cmd_string(file->name);
    cmd_string(target->name);
    return execute(file, target);
}

filename* do_keep(filename* file) {
    if (file->storage != TEMP_FILE) return file;
    filename* kept =
        own_name(make_filename(file, file->type, PRESERVED_FILE), "output file", nullptr);
    cmd_list(exec_move);
    cmd_string(file->name);
    cmd_string(kept->name);
    execute(nullptr, nullptr);
    return kept;
}

// ---- Per-file stages ------------------------------------------------------

void producer_options() {
    cmd_list(opt_produce);
    if (flag_nuvc_vers) cmd_string("-version");
    if (flag_not_ansi) cmd_string("-not_ansi");
    if (flag_nepc)
        cmd_string("-nepc");
    else
        cmd_list(std_prod_portfile);
    if (flag_wsl) cmd_string("-wsl");
    if (flag_diag) cmd_string("-g");
    if (flag_incl) cmd_string("-H");
    if (flag_startup) {
        cmd_list(std_prod_startup);
        cmd_list(usr_prod_startup);
        if (startup_opt) cmd_string(startup_opt);
        cmd_list(usr_prod_foptions);
        cmd_list(usr_prod_eoptions);
        if (endup_opt) cmd_string(endup_opt);
    }
    cmd_list(usr_prod_incldirs);
    cmd_list(std_prod_incldirs);
    if (flag_startup) cmd_list(std_prod_startdirs);
}

filename* do_produce(filename* input) {
    if (!input) return nullptr;
    filename* capsule = named_from(input, INDEP_CAPSULE);
    cmd_list(exec_produce);
    cmd_string(input->name);
    cmd_string(capsule->name);
    if (allow_specs == 1) {
        filename* spec = named_from(input, C_SPEC);
        cmd_string(string_concat("-s", spec->name));
        capsule->next = spec;
    }
    filename* error_file = named_from(input, ERROR_FILE);
    cmd_string(error_option(error_file));
    cmd_language_option(input);
    cmd_object_option(input);
    producer_options();
    cmd_delay_signal_handling();
    filename* made = execute(input, capsule);
    bool shown = run_zel(error_file);
    if (!made || !shown) return nullptr;
    if (allow_specs == 2) {
        filename* spec = named_from(input, C_SPEC);
        cmd_list(exec_touch);
        cmd_string(spec->name);
        cmd_string("-k");
        capsule->next = execute(nullptr, spec);
    }
    return capsule;
}

filename* do_preproc(filename* input) {
    if (!input) return nullptr;
    if (checker && !use_system_cc) return input;
    // An assembly source for the preprocessor becomes an assembly source,
    // assembled on unless only preprocessing was asked for.
    bool assembly = input->type == AS_CPP_SOURCE;
    int type = assembly ? AS_SOURCE : PREPROC_C;
    filename* out = own_name(make_filename(input, type, where(assembly && !make_preproc ? type : PREPROC_C)),
                             "output file", nullptr);
    filename* error_file = named_from(input, ERROR_FILE);
    cmd_list(exec_preproc);
    cmd_string(input->name);
    cmd_string(out->name);
    cmd_string(error_option(error_file));
    if (assembly)
        cmd_string("-xassembler-with-cpp");
    else
        cmd_language_option(input);
    cmd_object_option(input);
    producer_options();
    cmd_delay_signal_handling();
    filename* made = execute(input, out);
    bool shown = run_zel(error_file);
    if (!made || !shown) return nullptr;
    if (keeps[PREPROC_C] || (assembly && !make_preproc)) return out;
    do_move(out, nullptr);  // -E: the text goes to the standard output
    return nullptr;
}

filename* do_nuv_link(filename* input) {
    if (!input || stops[INDEP_CAPSULE]) return input;
    filename* out = named_from(input, DEP_CAPSULE);
    cmd_list(exec_nuv_link);
    cmd_list(opt_nuv_link);
    cmd_list(usr_nuv_link_libdirs);
    cmd_list(std_nuv_link_libdirs);
    cmd_list(usr_nuv_link_libs);
    cmd_nuv_link_libs();
    cmd_string("-o");
    cmd_string(out->name);
    cmd_string(input->name);
    if (tokdef_output) cmd_string(tokdef_output);
    return execute(input, out);
}

filename* do_translate(filename* input) {
    if (!input || stops[DEP_CAPSULE]) return input;
    filename* out = use_assembler ? named_from(input, AS_SOURCE) : object_from(input);
    cmd_list(exec_translate);
    if (flag_diag) cmd_string("-H");
    if (flag_nepc) cmd_string("-E");
    if (use_mips_assembler) {
        static const char* version_word = nullptr;
        if (!version_word) version_word = string_concat("-V", version_flag ? version_flag : "");
        cmd_string(version_word);
    }
    cmd_list(opt_translate);
    if (use_mips_assembler || use_alpha_assembler) {
        filename* g_file = named_from(input, MIPS_G_FILE);
        filename* t_file = named_from(input, MIPS_T_FILE);
        out->aux = g_file;
        g_file->aux = t_file;
        if (keeps[AS_SOURCE]) cmd_string("-S");
        cmd_string(input->name);
        cmd_string(g_file->name);
        cmd_string(t_file->name);
        if (keeps[AS_SOURCE]) cmd_string(out->name);
    } else if (use_assembler || !keeps[AS_SOURCE]) {
        cmd_string(input->name);
        cmd_string(out->name);
    } else {
        // The installer writes the object itself and the kept assembly beside it.
        filename* as_file = named_from(input, AS_SOURCE);
        out->aux = as_file;
        cmd_string("-S");
        cmd_string(input->name);
        cmd_string(out->name);
        cmd_string(as_file->name);
    }
    return execute(input, out);
}

filename* do_assemble(filename* input) {
    if (!input || stops[AS_SOURCE]) return input;
    filename* out = object_from(input);
    filename* g_file = input->aux;
    if (g_file && g_file->type == MIPS_G_FILE && g_file->aux && g_file->aux->type == MIPS_T_FILE) {
        cmd_list(exec_assemble_mips);
        cmd_list(opt_assemble_mips);
        cmd_string("-o");
        cmd_string(out->name);
        cmd_string(g_file->name);
        cmd_string("-t");
        cmd_string(g_file->aux->name);
    } else {
        cmd_list(exec_assemble);
        cmd_list(opt_assemble);
        cmd_string("-o");
        cmd_string(out->name);
        cmd_string(input->name);
    }
    return execute(input, out);
}

filename* do_notation(filename* input) {
    if (!input) return nullptr;
    // The token definitions' capsule is only an nld input, never a result.
    bool tokdef = tokdef_name && std::strcmp(input->name, tokdef_name) == 0;
    filename* out = tokdef ? make_filename(input, INDEP_CAPSULE, TEMP_FILE)
                           : named_from(input, INDEP_CAPSULE);
    cmd_list(exec_notation);
    cmd_list(opt_notation);
    cmd_string(input->name);
    cmd_string(out->name);
    return execute(input, out);
}

filename* do_pl_nuv(filename* input) {
    if (!input) return nullptr;
    filename* out = named_from(input, INDEP_CAPSULE);
    cmd_list(exec_pl_nuv);
    cmd_list(opt_pl_nuv);
    cmd_string(input->name);
    cmd_string(out->name);
    return execute(input, out);
}

filename* do_pretty(filename* input) {
    if (!input || stops[DEP_CAPSULE]) return input;
    filename* out = named_from(input, NOTATION_TEXT);
    cmd_list(exec_pretty);
    if (flag_diag) cmd_string("-g");
    cmd_list(opt_pretty);
    cmd_string(input->name);
    cmd_string(out->name);
    return execute(input, out);
}

filename* do_cc(filename* input, int type) {
    if (!input) return nullptr;
    filename* out = named_from(input, type);
    const char* mode;
    if (type == PREPROC_C) {
        mode = keeps[PREPROC_C] ? "-P" : "-E";
        if (!keeps[PREPROC_C]) out = nullptr;  // -E writes to the standard output
    } else if (type == AS_SOURCE) {
        mode = "-S";
    } else {
        mode = "-c";
        out->type = BINARY_OBJ;
    }
    // This compiler may take no output name: it writes into the current
    // directory, and the file is moved to its chosen name afterwards.
    filename* written = nullptr;
    if (use_sparc_cc == 2 && out) {
        written = make_filename(input, out->type, PRESERVED_FILE);
        // Named after the source whatever names the driver makes up.
        written->name = string_concat(string_concat(input->base, "."), file_suffix(out->type));
        // That name cannot be changed, so the input, or another unit's
        // file, would be lost.
        bool input_lost = is_named_input(written->name);
        if (input_lost || name_taken(written->name, written->uniq)) {
            error(SERIOUS, "Output file %s would overwrite %s", written->name,
                  input_lost ? "an input file" : "another output");
            exec_error = true;
            return nullptr;
        }
    }
    cmd_list(exec_cc);
    cmd_string(mode);
    if (flag_diag) cmd_string("-g");
    cmd_list(opt_cc);
    if (written) {
        cmd_string(input->name);
        if (!execute(input, written)) return nullptr;
        return do_move(written, out);
    }
    if (out) {
        cmd_string("-o");
        cmd_string(out->name);
    }
    cmd_string(input->name);
    return execute(input, out);
}

// ---- Gathering stages -----------------------------------------------------

filename* uniq_filename(const char* name, int type, int storage, filename* input) {
    filename* out = make_filename(find_filename(name, type), type, storage);
    uniq_tempfile = out;
    filename* clash = same_file_in(input, out->name);
    if (clash && clash->storage == TEMP_FILE) {
        // The tool writes elsewhere and its output is moved over the input.
        uniq_tempfile = make_filename(nullptr, type, TEMP_FILE);
        return out;
    }
    out->name = avoid_named_inputs(out->name, clash_word(type), input);
    return out;
}

filename* do_nuv_build(filename* input) {
    if (!input || exec_error) return nullptr;
    filename* out = uniq_filename(name_j_file, INDEP_CAPSULE, where(COMPLEX_CAPSULE), input);
    filename* written = uniq_tempfile;
    cmd_list(exec_nuv_link);
    cmd_list(opt_nuv_link);
    if (flag_merge_all)
        for (const char* word : {"-a", "-k", "tag", "main"}) cmd_string(word);
    cmd_string("-o");
    cmd_string(written->name);
    cmd_filename(input);
    if (!execute(input, written)) return nullptr;
    return do_move(written, out);
}

filename* do_link(filename* input) {
    if (!input || stops[BINARY_OBJ] || (checker && !use_system_cc)) return input;
    if (exec_error) {
        last_return = 1;
        return nullptr;
    }
    filename* out = uniq_filename("a.out", EXECUTABLE, where(EXECUTABLE), input);
    if (use_system_cc) {
        cmd_list(exec_cc);
        if (flag_diag) cmd_string("-g");
        cmd_list(opt_cc);
        cmd_string("-o");
        cmd_string(out->name);
    } else {
        cmd_list(exec_link);
        cmd_list(opt_link);
        cmd_string("-o");
        cmd_string(out->name);
        cmd_list(std_link_crt0);
        cmd_list(std_link_crt1);
    }
    cmd_link_inputs(input);
    if (!use_system_cc) {
        cmd_list(std_link_crtn);
        cmd_list(std_link_libdirs);
        cmd_list(std_link_libs);
        cmd_list(std_link_c_libs);
    }
    return execute(input, out);
}

filename* do_split_arch(filename* input) {
    if (!input) return nullptr;
    cmd_list(exec_split_arch);
    cmd_string(input->name);
    return execute(input, nullptr);
}

filename* do_build_arch(filename* input) {
    if (!input || stops[INDEP_CAPSULE]) return input;
    if (exec_error) return nullptr;
    archive_type = NUV_ARCHIVE;
    filename* out = uniq_filename("a.ta", NUV_ARCHIVE, where(NUV_ARCHIVE), input);
    cmd_list(exec_build_arch);
    cmd_string(out->name);
    cmd_filename(input);
    if (opt_archive) {
        cmd_string("+");
        cmd_list(opt_archive);
    }
    if (!execute(input, out)) return nullptr;
    out->aux = input;
    return out;
}

filename* do_build_file(filename* input, int type) {
    if (!input) return nullptr;
    if (!keeps[type] && keeps_aux[type] != 1) return input;
    archive_type = type;
    // Typeless for the call, so that the archive takes the file's base and
    // its own suffix instead of being named as a copy of the file.
    int own_type = input->type;
    input->type = UNKNOWN_TYPE;
    filename* out = make_filename(input, type, where(type));
    input->type = own_type;
    own_name(out, "object archive", input);
    cmd_list(exec_build_arch);
    cmd_string(out->name);
    cmd_filename(input);
    if (allow_specs == 2) {
        cmd_string("+");
        cmd_string("--2CS");
    }
    if (!execute(input, out)) return nullptr;
    out->aux = input;
    return out;
}

filename* do_link_specs(filename* input, int index) {
    if (!input) return nullptr;
    if (index == PROGRAM_SPEC && stops[BINARY_OBJ]) return input;
    if (exec_error) {
        last_return = 1;
        return nullptr;
    }
    filename* out = uniq_filename(name_k_file, C_SPEC, where(index), input);
    if (allow_specs != 1) {
        cmd_list(exec_touch);
        cmd_string(out->name);
        cmd_string("-k");
        return execute(nullptr, out);
    }
    filename* written = uniq_tempfile;
    filename* error_file = named_from(input, ERROR_FILE);
    cmd_list(exec_spec_link);
    cmd_list(opt_spec_link);
    cmd_string(error_option(error_file));
    cmd_string(written->name);
    cmd_filename(input);
    cmd_delay_signal_handling();
    filename* made = execute(input, written);
    if (made) made = do_move(written, out);
    bool shown = run_zel(error_file);
    if (made && shown) return out;
    last_return = 1;  // the program link's caller saves the objects on this
    return nullptr;
}

// The compilation graph: a fixed pipeline of passes over the input list.
// Each pass takes the records off one at a time, carries each through all
// the stages its type calls for before starting the next (the short
// temporary names rely on that), and builds a new list in the same order.
#include "files/compile.h"

#include "builtin/archive.h"
#include "driver/utility.h"
#include "files/filename.h"
#include "settings/environ.h"
#include "settings/flags.h"
#include "tools/execute.h"
#include "tools/stages.h"
#include "tools/startup.h"

namespace {

// A list under construction; appending takes a whole chain.
struct file_list {
    filename* head = nullptr;
    filename* tail = nullptr;

    void append(filename* f) {
        if (!f) return;
        if (tail)
            tail->next = f;
        else
            head = f;
        for (tail = f; tail->next;) tail = tail->next;
    }
};

filename* take_first(filename*& rest) {
    filename* f = rest;
    rest = f->next;
    f->next = nullptr;
    return f;
}

bool is_made(const filename* f) { return f->storage != INPUT_FILE && f->storage != INPUT_OPTION; }

bool is_spec_of(const filename* spec, const filename* f) {
    return spec && spec->type == C_SPEC && spec->uniq == f->uniq;
}

// A type that this configuration cannot compile goes to the linker as it is.
filename* as_object(filename* f) {
    f->type = BINARY_OBJ;
    return f;
}

filename* compile_spec(filename* f) {
    if (!allow_specs) {
        error(WARNING, "%s is a C spec file", f->name);
        return as_object(f);
    }
    // A named spec file on its own becomes an object archive when objects are asked for.
    if (f->storage == INPUT_FILE && keeps_aux[BINARY_OBJ] && !stops[AS_SOURCE])
        return do_build_file(f, BINARY_OBJ);
    return f;
}

// Follows a stage's output on through the pass, or ends the road when the
// stage did not apply.
filename* go_on(filename* f, filename* made, int capsules_only) {
    return made == f ? made : apply_compile(made, capsules_only);
}

filename* compile_one(filename* f, int capsules_only) {
    switch (f->type) {
    case C_SOURCE:
        return go_on(f, keeps_aux[PREPROC_C] ? do_preproc(f) : do_produce(f), capsules_only);
    case PREPROC_C:
        return go_on(f, do_produce(f), capsules_only);
    case INDEP_CAPSULE:
        return capsules_only ? f : go_on(f, apply_nuv_link(f), 0);
    case DEP_CAPSULE:
        return capsules_only ? f : go_on(f, do_translate(f), 0);
    case AS_SOURCE:
        return capsules_only ? f : go_on(f, do_assemble(f), 0);
    case AS_CPP_SOURCE:
        return capsules_only ? f : go_on(f, do_preproc(f), 0);
    case NOTATION_TEXT:
        if (!allow_notation) {
            error(WARNING, "%s is a NUV notation source file", f->name);
            return as_object(f);
        }
        return go_on(f, do_notation(f), capsules_only);
    case PL_SOURCE:
        if (!allow_pl_nuv) {
            error(WARNING, "%s is a PL_NUV source file", f->name);
            return as_object(f);
        }
        return go_on(f, do_pl_nuv(f), capsules_only);
    case C_SPEC:
        return compile_spec(f);
    case ERROR_FILE:
        error(WARNING, "%s is a nuvc error file", f->name);
        return f;
    default:
        return f;
    }
}

// Keeps a made file together with the C spec file of the same source, and
// wraps the two into an object archive where the keep settings ask for it.
filename* group(filename* f, filename*& rest) {
    if (!is_made(f) || f->aux) return f;
    filename* spec = f->next;
    if (!is_spec_of(spec, f)) {
        if (f->next || !is_spec_of(rest, f)) return f;
        spec = take_first(rest);
        f->next = spec;
    }
    if (f->type == INDEP_CAPSULE && checker && !stops[INDEP_CAPSULE] &&
        (stops[BINARY_OBJ] || keeps_aux[BINARY_OBJ] == 1)) {
        // The checker's object is an archive of the spec file alone.
        f->next = nullptr;
        return do_build_file(spec, BINARY_OBJ);
    }
    if (f->type == BINARY_OBJ && keeps[BINARY_OBJ]) return do_build_file(f, BINARY_OBJ);
    return f;
}

// Gathering passes sort their list by type, keeping the order in each group.
struct sorted {
    file_list main, specs, rest;
};

sorted sort_by_type(filename* list, int main_type) {
    sorted s;
    while (list) {
        filename* f = take_first(list);
        if (f->type == main_type)
            s.main.append(f);
        else if (f->type == C_SPEC)
            s.specs.append(f);
        else
            s.rest.append(f);
    }
    return s;
}

filename* gather(filename* list, filename* (*stage)(filename*)) {
    sorted s = sort_by_type(list, INDEP_CAPSULE);
    filename* spec = do_link_specs(s.specs.head, COMPLEX_SPEC);
    filename* made = stage(s.main.head);
    if (spec && made && spec != s.specs.head) spec->uniq = made->uniq;
    file_list result;
    result.append(made);
    result.append(spec);
    result.append(s.rest.head);
    return result.head;
}

// After a failed link the objects made so far are saved in the work
// directory, walking the list in its given order (saved in aux).
filename* save_objects(filename* given, bool already_kept) {
    file_list result;
    for (filename* f = given; f;) {
        filename* next = f->aux;
        f->aux = nullptr;
        f->next = nullptr;
        if (f->type == C_SPEC || (f->type == BINARY_OBJ && (!is_made(f) || already_kept))) {
            f = next;
            continue;
        }
        if (f->type != BINARY_OBJ) {
            result.append(f);
        } else if (allow_specs) {
            filename* object = link_specs ? do_keep(f) : f;
            object->next = nullptr;
            if (is_spec_of(next, f)) {
                filename* spec = next;
                next = spec->aux;
                spec->aux = nullptr;
                spec->next = nullptr;
                object->next = link_specs ? do_keep(spec) : spec;
            }
            result.append(do_build_file(object, BINARY_OBJ));
        } else {
            result.append(do_keep(f));
        }
        f = next;
    }
    return result.head;
}

}  // namespace

namespace {

// Every setting that names an output or the directory outputs go to. An
// empty one would vanish from the command line (empty words are dropped),
// and the next word, maybe a named input, would take the output's place; an
// empty directory would put files at the root.
struct output_setting {
    const char* const* setting;
    const char* what;
};

constexpr output_setting output_settings[] = {
    {&final_name, "output file"},         {&name_j_file, "merged capsule"},
    {&name_k_file, "linked C spec file"}, {&name_h_file, "kept start-up file"},
    {&name_e_file, "kept end-up file"},   {&name_p_file, "kept token definition file"},
    {&workdir, "work directory"},         {&temporary_dir, "temporary directory"},
};

}  // namespace

void check_output_names() {
    for (const output_setting& o : output_settings)
        if (*o.setting && !**o.setting) error(FATAL, "Empty name given for the %s", o.what);
    // -o names one output; a named input must never be that output.
    if (final_name && is_named_input(final_name))
        error(FATAL, "Output file %s would overwrite an input file", final_name);
}

filename* apply_all(filename* input) {
    if (allow_specs) binary_obj_type = RAW_BINARY_OBJ;
    if (make_preproc) return apply_preproc(input);
    input = apply_split_arch(input);
    if (make_archive || make_pretty) {
        input = apply_compile(input, 1);
        if (make_complex) input = apply_build(input);
        return make_archive ? apply_build_arch(input) : apply_pretty(input);
    }
    if (make_complex) input = apply_build(apply_compile(input, 1));
    input = apply_compile(input, checker);
    if (allow_specs && !stops[BINARY_OBJ]) input = apply_unjoin(input, BINARY_OBJ);
    return apply_link(input);
}

filename* apply_split_arch(filename* input) {
    archive_type = NUV_ARCHIVE;
    file_list result;
    while (input) {
        filename* f = take_first(input);
        if (f->type != NUV_ARCHIVE)
            result.append(f);
        else if (use_system_cc) {
            error(WARNING, "%s is a NUV archive", f->name);
            result.append(as_object(f));
        }
        else
            result.append(do_split_arch(f));
    }
    return result.head;
}

filename* apply_preproc(filename* input) {
    if (use_system_cc) return apply_cc(input);
    file_list result;
    while (input) {
        filename* f = take_first(input);
        result.append(f->type == C_SOURCE || f->type == AS_CPP_SOURCE ? do_preproc(f) : f);
    }
    return result.head;
}

filename* apply_compile(filename* input, int capsules_only) {
    if (use_system_cc) return apply_cc(input);
    file_list result;
    filename* rest = input;
    while (rest) {
        filename* f = compile_one(take_first(rest), capsules_only);
        if (f) f = group(f, rest);
        result.append(f);
    }
    return result.head;
}

namespace {

// Compiles one C source, as preprocessed C, with the system compiler; with
// -cc the producer also runs, for its checks and its C spec file.
filename* cc_compile(filename* f, filename*& set_aside) {
    if (use_system_cc == 1) {
        filename* made = do_produce(f);
        if (!made) return nullptr;
        if (is_spec_of(made->next, f)) set_aside = made->next;
    }
    if (stops[DEP_CAPSULE]) return set_aside ? nullptr : f;
    if (stops[AS_SOURCE]) return do_cc(f, AS_SOURCE);
    if (!keeps[AS_SOURCE]) return do_cc(f, binary_obj_type);
    return do_cc(do_cc(f, AS_SOURCE), binary_obj_type);
}

filename* cc_one(filename* f, filename*& set_aside) {
    switch (f->type) {
    case C_SOURCE:
        if (make_preproc || keeps_aux[PREPROC_C]) {
            f = do_cc(f, PREPROC_C);
            if (make_preproc || !f) return f;
        }
        return cc_compile(f, set_aside);
    case PREPROC_C:
        return cc_compile(f, set_aside);
    case AS_SOURCE:
        return stops[AS_SOURCE] ? f : do_cc(f, binary_obj_type);
    case AS_CPP_SOURCE:
        if (make_preproc) return do_cc(f, PREPROC_C);
        return stops[AS_SOURCE] ? f : do_cc(f, binary_obj_type);
    case BINARY_OBJ:
        return f;
    case C_SPEC:
        return compile_spec(f);
    default:
        error(WARNING, "NUV file %s not recognised in cc mode", f->name);
        return as_object(f);
    }
}

}  // namespace

filename* apply_cc(filename* input) {
    file_list result;
    while (input) {
        filename* set_aside = nullptr;
        filename* f = cc_one(take_first(input), set_aside);
        if (f && f->type == BINARY_OBJ && is_made(f) && !f->aux && keeps[BINARY_OBJ] &&
            binary_obj_type != BINARY_OBJ) {
            if (set_aside && set_aside->uniq == f->uniq) {
                f->next = set_aside;
                set_aside->next = nullptr;
                set_aside = nullptr;
            }
            f = do_build_file(f, BINARY_OBJ);
        }
        result.append(f);
        if (set_aside) set_aside->next = nullptr;
        result.append(set_aside);
    }
    return result.head;
}

filename* apply_nuv_link(filename* capsule) {
    if (!capsule || stops[INDEP_CAPSULE]) return capsule;
    static bool tokdef_tried = false;
    if (!tokdef_tried && tokdef_name && !tokdef_output) {
        tokdef_tried = true;
        if (!allow_notation) read_env("nnc");
        filename* made = do_notation(find_filename(tokdef_name, NOTATION_TEXT));
        if (made) tokdef_output = made->name;
    }
    return do_nuv_link(capsule);
}

filename* apply_build(filename* input) { return gather(input, do_nuv_build); }

filename* apply_build_arch(filename* input) { return gather(input, do_build_arch); }

filename* apply_pretty(filename* input) {
    file_list result;
    while (input) {
        filename* f = take_first(input);
        if (f->type == INDEP_CAPSULE)
            f = do_pretty(make_pretty == 2 ? apply_nuv_link(f) : f);
        else if (f->type == DEP_CAPSULE)
            f = do_pretty(f);
        result.append(f);
    }
    return result.head;
}

filename* apply_unjoin(filename* input, int type) {
    archive_type = type;
    file_list result;
    while (input) {
        filename* f = take_first(input);
        if (f->type == type && is_made(f) && f->aux)
            result.append(f->aux);
        else if (f->type == type && f->storage == INPUT_FILE && is_archive(f->name))
            result.append(do_split_arch(f));
        else
            result.append(f);
    }
    return result.head;
}

filename* apply_link(filename* input) {
    filename* given = input;
    for (filename* p = input; p; p = p->next) p->aux = p->next;
    sorted s = sort_by_type(input, BINARY_OBJ);

    last_return = 0;
    filename* spec = do_link_specs(s.specs.head, PROGRAM_SPEC);
    filename* program = do_link(s.main.head);
    if (spec && program && spec != s.specs.head && program != s.main.head)
        spec->uniq = program->uniq;
    file_list result;
    result.append(program);
    result.append(spec);
    result.append(s.rest.head);
    if (last_return == 0) return result.head;

    bool already_kept = keeps[BINARY_OBJ] != 0;
    keeps[BINARY_OBJ] = 1;
    return save_objects(given, already_kept);
}

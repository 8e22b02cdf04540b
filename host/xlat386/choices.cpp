/*
 * Turns a list of code-generation words, such as "opt-level=2" or "sanitize=address", into one
 * choices record. read_choices() hands the words in order to read_word(), which splits each at its
 * first '=', checks it against host::codegen_words and runs its action from word_actions;
 * sanitizer options pass through a second table in the same manner. An action changes the record
 * directly and returns "" or a reason, which is added to errors without stopping the rest. Since
 * later words can override earlier ones, imply() runs once at the end, on the final combination.
 */
#include "xlat386/choices.h"

#include <algorithm>
#include <charconv>

#include "common/codegen.h"

namespace xlat386 {
namespace {

// Each reading gives back why its word cannot be honoured, or "".
using action = std::string (*)(choices&, std::string_view value);

// The number has to fill the whole text: "12" gives 12, while "", "-1", "12x" and a value too
// large for unsigned give nothing. That keeps 0 free as a real answer.
std::optional<unsigned> number(std::string_view s) {
    unsigned n = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return n;
}

// Calls each(item) for the items of a comma-separated list, stopping at the
// first that gives a reason.
template <class Each>
std::string each_item(std::string_view list, Each each) {
    // The body runs at least once, so an empty list, a doubled comma or a trailing comma hands
    // each() an empty item. In "edge,foo" the first item has already taken effect when the second
    // is refused, and it is not undone.
    for (;;) {
        std::size_t comma = list.find(',');
        if (std::string why = each(list.substr(0, comma)); !why.empty()) return why;
        if (comma == std::string_view::npos) return "";
        list.remove_prefix(comma + 1);
    }
}

// The raw profile's file, clang's own name where none is given.
std::string raw_profile(std::string_view file) { return file.empty() ? "default_%m.profraw" : std::string(file); }

// Readings of one member, for the tables below.
template <bool choices::*member, bool on>
std::string flag(choices& c, std::string_view) {
    // Member and value are template arguments, so every instantiation is a plain function whose
    // address fits the action column of the constexpr tables. The word's own value is ignored.
    c.*member = on;
    return "";
}

template <std::string choices::*member>
std::string text(choices& c, std::string_view v) {
    // Copies the text out of the word. When the word is repeated, the last one stands.
    c.*member = v;
    return "";
}

template <std::optional<std::string> choices::*member>
std::string path(choices& c, std::string_view v) {
    // Sets the optional even when the text is empty, which keeps "given without a path" apart from
    // "not given". imply() relies on that presence when it looks for profiles that do not mix.
    c.*member = std::string(v);
    return "";
}

// Repeats add up in the order of the words, where text() and path() keep the last.
template <std::vector<std::string> choices::*member>
std::string list(choices& c, std::string_view v) {
    (c.*member).emplace_back(v);
    return "";
}

template <tuning choices::*member, tuning how>
std::string tune(choices& c, std::string_view) {
    c.*member = how;
    return "";
}

// ---- -fsanitize= names, every one clang 14 takes for this target.
struct sanitizer_name {
    std::string_view name;
    unsigned bits;  // what the back end does for it; 0: the front end's alone
};

// clang-format off
constexpr sanitizer_name sanitizer_names[] = {
    {"address", san::address},
    {"kernel-address", san::kernel_address},
    {"pointer-compare", san::pointer_compare},
    {"pointer-subtract", san::pointer_subtract},
    {"hwaddress", san::hwaddress},
    {"kernel-hwaddress", san::kernel_hwaddress},
    {"memory", san::memory},
    {"kernel-memory", san::kernel_memory},
    {"thread", san::thread},
    {"dataflow", san::dataflow},
    {"local-bounds", san::local_bounds},
    {"bounds", san::local_bounds},
    {"fuzzer", san::fuzzer},
    {"fuzzer-no-link", san::fuzzer},
    {"leak", 0}, {"scudo", 0}, {"safe-stack", 0}, {"shadow-call-stack", 0},
    {"undefined", 0}, {"undefined-trap", 0}, {"integer", 0}, {"nullability", 0},
    {"implicit-conversion", 0}, {"implicit-integer-truncation", 0},
    {"implicit-unsigned-integer-truncation", 0}, {"implicit-signed-integer-truncation", 0},
    {"implicit-integer-sign-change", 0}, {"implicit-integer-arithmetic-value-change", 0},
    {"alignment", 0}, {"array-bounds", 0}, {"bool", 0}, {"builtin", 0}, {"enum", 0},
    {"float-cast-overflow", 0}, {"float-divide-by-zero", 0}, {"function", 0},
    {"integer-divide-by-zero", 0}, {"nonnull-attribute", 0}, {"null", 0},
    {"nullability-arg", 0}, {"nullability-assign", 0}, {"nullability-return", 0},
    {"object-size", 0}, {"pointer-overflow", 0}, {"return", 0}, {"returns-nonnull-attribute", 0},
    {"shift", 0}, {"shift-base", 0}, {"shift-exponent", 0}, {"signed-integer-overflow", 0},
    {"unreachable", 0}, {"vla-bound", 0}, {"vptr", 0}, {"unsigned-integer-overflow", 0},
    {"unsigned-shift-base", 0}, {"cfi", 0}, {"cfi-cast-strict", 0}, {"cfi-derived-cast", 0},
    {"cfi-icall", 0}, {"cfi-mfcall", 0}, {"cfi-unrelated-cast", 0}, {"cfi-nvcall", 0}, {"cfi-vcall", 0},
};
// clang-format on

// The sanitizers that recover from an error whatever the options say.
constexpr unsigned always_recover = san::kernel_address | san::kernel_hwaddress;

// The optional separates a name that is unknown from one that is known but needs nothing of the
// back end: "leak" gives 0, a misspelling gives nothing. Callers therefore test the optional and
// not the number. "all" gives every bit, which suits the recover options; the sanitize word turns
// it away before asking.
std::optional<unsigned> sanitizer_bits(std::string_view name) {
    if (name == "all") return ~0u;
    for (const sanitizer_name& s : sanitizer_names)
        if (s.name == name) return s.bits;
    return std::nullopt;
}

std::string recover(choices& c, std::string_view list, bool on) {
    return each_item(list, [&](std::string_view name) -> std::string {
        std::optional<unsigned> bits = sanitizer_bits(name);
        if (!bits) return "clang knows no sanitizer \"" + std::string(name) + "\"";
        // Options apply one after another, so the last mention of a sanitizer decides.
        // "-fno-sanitize-recover" followed by "-fsanitize-recover=address" leaves only the address
        // bit, to which imply() later adds those in always_recover.
        c.recover = on ? c.recover | *bits : c.recover & ~*bits;
        return "";
    });
}

// ---- -fsanitize-coverage= features.
struct coverage_feature {
    std::string_view name;
    unsigned bit;
};

constexpr coverage_feature coverage_features[] = {
    {"func", cov::func},
    {"bb", cov::bb},
    {"edge", cov::edge},
    {"indirect-calls", cov::indirect_calls},
    {"trace-bb", cov::trace_bb},
    {"trace-cmp", cov::trace_cmp},
    {"trace-div", cov::trace_div},
    {"trace-gep", cov::trace_gep},
    {"8bit-counters", cov::counters_8bit},
    {"trace-pc", cov::trace_pc},
    {"trace-pc-guard", cov::trace_pc_guard},
    {"no-prune", cov::no_prune},
    {"inline-8bit-counters", cov::inline_8bit_counters},
    {"inline-bool-flag", cov::inline_bool_flag},
    {"pc-table", cov::pc_table},
    {"stack-depth", cov::stack_depth},
    {"trace-loads", cov::trace_loads},
    {"trace-stores", cov::trace_stores},
};

std::optional<unsigned> coverage_bit(std::string_view name) {
    for (const coverage_feature& f : coverage_features)
        if (f.name == name) return f.bit;
    return std::nullopt;
}

std::string coverage(choices& c, std::string_view list, bool on) {
    // A number is the old form, which clang reads as "none".
    if (on && number(list)) {
        // Drops all features gathered so far, not only the kinds. When features are being turned
        // off a number has no such meaning: it goes on to the list below and is refused as an
        // unknown name.
        c.coverage = 0;
        return "";
    }
    return each_item(list, [&](std::string_view name) -> std::string {
        std::optional<unsigned> bit = coverage_bit(name);
        if (!bit) return "clang has no coverage feature \"" + std::string(name) + "\"";
        c.coverage = on ? c.coverage | *bit : c.coverage & ~*bit;
        return "";
    });
}

std::string coverage_type(choices& c, std::string_view n) {
    // Indexed by the type, so 3 means edge; choices::coverage_type() maps the other way.
    constexpr unsigned types[] = {0, cov::func, cov::bb, cov::edge};
    std::optional<unsigned> type = number(n);
    if (!type || *type > 3) return "the coverage type is 0 to 3";
    // The three kinds are replaced as a group and the other features stay. Type 1 applied to edge
    // and trace_cmp leaves func and trace_cmp; type 0 leaves trace_cmp alone.
    c.coverage = (c.coverage & ~(cov::func | cov::bb | cov::edge)) | types[*type];
    return "";
}

// The LLVM options that clang's driver makes of the sanitizers' options
// (-fno-sanitize-thread-atomics is -mllvm -tsan-instrument-atomics=0).
std::string llvm_option(choices& c, std::string_view v) {
    struct row {
        std::string_view option;
        void (*apply)(choices&);
    };
    // Options are compared as whole strings, value included, so "-tsan-instrument-atomics=0" is
    // taken but the same option with "=1" is refused. The lambdas capture nothing, which is what
    // lets them convert to the plain function pointer in row.
    constexpr row rows[] = {
        {"-asan-detect-invalid-pointer-cmp", [](choices& x) { x.sanitizers |= san::pointer_compare; }},
        {"-asan-detect-invalid-pointer-sub", [](choices& x) { x.sanitizers |= san::pointer_subtract; }},
        {"-asan-instrumentation-with-call-threshold=0", [](choices& x) { x.outline_instrumentation = true; }},
        // clang's driver gives these two together, for -fno-sanitize-thread-memory-access.
        {"-tsan-instrument-memory-accesses=0", [](choices& x) { x.thread_memory_access = false; }},
        {"-tsan-instrument-memintrinsics=0", [](choices& x) { x.thread_memory_access = false; }},
        {"-tsan-instrument-func-entry-exit=0", [](choices& x) { x.thread_func_entry_exit = false; }},
        {"-tsan-instrument-atomics=0", [](choices& x) { x.thread_atomics = false; }},
        {"-hwasan-experimental-use-page-aliases=1", [](choices& x) { x.hwaddress_aliasing = true; }},
    };
    for (const row& r : rows)
        if (r.option == v) {
            r.apply(c);
            return "";
        }
    return "this installer takes no such LLVM option from clang's driver";
}

std::string track_origins(choices& c, std::string_view v) {
    std::optional<unsigned> n = number(v);
    // The spellings without a value also come through here, as "2" for the positive one and "0"
    // for the negative, so asking for origins without a level means the highest.
    if (!n || *n > 2) return "the level is 0, 1 or 2";
    c.track_origins = static_cast<int>(*n);
    return "";
}

// ---- sanitize-option=<option>, in clang's driver spelling (and the
// spellings clang's driver hands on to its code generator).
struct sanitize_option {
    std::string_view spelling;
    // Tells apart rows that share a spelling: "-fsanitize-recover" acts on all sanitizers,
    // "-fsanitize-recover=address" on the one named.
    bool value;  // "<spelling>=<value>"
    // Null for an option that is accepted and has no effect on the record.
    action apply;
};

// An option and its negation are separate rows that write the same member, so whichever comes
// later in the words decides.
constexpr sanitize_option sanitize_options[] = {
    {"-fsanitize-address-use-after-scope", false, flag<&choices::use_after_scope, true>},
    {"-fno-sanitize-address-use-after-scope", false, flag<&choices::use_after_scope, false>},
    {"-fsanitize-address-use-after-return", true,
     [](choices& c, std::string_view v) -> std::string {
         constexpr std::pair<std::string_view, use_after_return> modes[] = {{"never", use_after_return::never},
                                                                            {"runtime", use_after_return::runtime},
                                                                            {"always", use_after_return::always}};
         for (auto [name, mode] : modes)
             if (v == name) {
                 c.after_return = mode;
                 return "";
             }
         return "the mode is never, runtime or always";
     }},
    {"-fsanitize-address-use-odr-indicator", false, flag<&choices::odr_indicator, true>},
    {"-fno-sanitize-address-use-odr-indicator", false, flag<&choices::odr_indicator, false>},
    {"-fsanitize-address-globals-dead-stripping", false, flag<&choices::globals_dead_stripping, true>},
    {"-fno-sanitize-address-globals-dead-stripping", false, flag<&choices::globals_dead_stripping, false>},
    {"-fsanitize-address-destructor", true,
     [](choices& c, std::string_view v) -> std::string {
         if (v != "none" && v != "global") return "the kind is none or global";
         c.module_destructor = v == "global";
         return "";
     }},
    {"-fsanitize-address-outline-instrumentation", false, flag<&choices::outline_instrumentation, true>},
    {"-fno-sanitize-address-outline-instrumentation", false, flag<&choices::outline_instrumentation, false>},
    {"-fsanitize-recover", false, [](choices& c, std::string_view) { return recover(c, "all", true); }},
    {"-fno-sanitize-recover", false, [](choices& c, std::string_view) { return recover(c, "all", false); }},
    {"-fsanitize-recover", true, [](choices& c, std::string_view v) { return recover(c, v, true); }},
    {"-fno-sanitize-recover", true, [](choices& c, std::string_view v) { return recover(c, v, false); }},
    {"-fsanitize-memory-track-origins", false, [](choices& c, std::string_view) { return track_origins(c, "2"); }},
    {"-fno-sanitize-memory-track-origins", false, [](choices& c, std::string_view) { return track_origins(c, "0"); }},
    {"-fsanitize-memory-track-origins", true, track_origins},
    {"-fsanitize-memory-param-retval", false, flag<&choices::param_retval, true>},
    {"-fno-sanitize-memory-param-retval", false, flag<&choices::param_retval, false>},
    {"-fsanitize-thread-memory-access", false, flag<&choices::thread_memory_access, true>},
    {"-fno-sanitize-thread-memory-access", false, flag<&choices::thread_memory_access, false>},
    {"-fsanitize-thread-func-entry-exit", false, flag<&choices::thread_func_entry_exit, true>},
    {"-fno-sanitize-thread-func-entry-exit", false, flag<&choices::thread_func_entry_exit, false>},
    {"-fsanitize-thread-atomics", false, flag<&choices::thread_atomics, true>},
    {"-fno-sanitize-thread-atomics", false, flag<&choices::thread_atomics, false>},
    {"-fsanitize-hwaddress-experimental-aliasing", false, flag<&choices::hwaddress_aliasing, true>},
    {"-fno-sanitize-hwaddress-experimental-aliasing", false, flag<&choices::hwaddress_aliasing, false>},
    // What clang's driver hands its code generator as LLVM's own options.
    {"-mllvm", true, llvm_option},
    {"-fsanitize-coverage", true, [](choices& c, std::string_view v) { return coverage(c, v, true); }},
    {"-fno-sanitize-coverage", true, [](choices& c, std::string_view v) { return coverage(c, v, false); }},
    {"-fsanitize-coverage-type", true, coverage_type},
    {"-fsanitize-coverage-allowlist", true, list<&choices::coverage_allowlists>},
    {"-fsanitize-coverage-ignorelist", true, list<&choices::coverage_ignorelists>},
    {"-fsanitize-ignorelist", true, list<&choices::ignorelists>},
    {"-fsanitize-system-ignorelist", true,
     [](choices& c, std::string_view v) {
         // Naming a system list replaces the default one. Several named lists add up.
         c.default_system_ignorelist = false;
         return list<&choices::system_ignorelists>(c, v);
     }},
    {"-fno-sanitize-ignorelist", false,
     [](choices& c, std::string_view) {
         // Forgets the lists gathered so far, of both sorts. One named by a later option is still
         // added, but no option in this table turns the default system list back on.
         c.default_system_ignorelist = false;
         c.system_ignorelists.clear();
         c.ignorelists.clear();
         return std::string();
     }},
    // The front end's alone: the back end has nothing to do for them.
    {"-fsanitize-trap", false, nullptr},
    {"-fsanitize-trap", true, nullptr},
    {"-fno-sanitize-trap", false, nullptr},
    {"-fno-sanitize-trap", true, nullptr},
    {"-fsanitize-undefined-trap-on-error", false, nullptr},
    {"-fno-sanitize-undefined-trap-on-error", false, nullptr},
    {"-fsanitize-undefined-strip-path-components", true, nullptr},
    {"-fsanitize-minimal-runtime", false, nullptr},
    {"-fno-sanitize-minimal-runtime", false, nullptr},
    {"-fsanitize-memory-use-after-dtor", false, nullptr},
    {"-fno-sanitize-memory-use-after-dtor", false, nullptr},
    {"-fsanitize-address-field-padding", true, nullptr},
    {"-fsanitize-address-poison-custom-array-cookie", false, nullptr},
    {"-fno-sanitize-address-poison-custom-array-cookie", false, nullptr},
    {"-fsanitize-hwaddress-abi", true, nullptr},
    {"-fsanitize-cfi-cross-dso", false, nullptr},
    {"-fno-sanitize-cfi-cross-dso", false, nullptr},
    {"-fsanitize-cfi-icall-generalize-pointers", false, nullptr},
    {"-fsanitize-cfi-canonical-jump-tables", false, nullptr},
    {"-fno-sanitize-cfi-canonical-jump-tables", false, nullptr},
    {"-fsanitize-stats", false, nullptr},
    {"-fno-sanitize-stats", false, nullptr},
    {"-fsanitize-link-runtime", false, nullptr},
    {"-fno-sanitize-link-runtime", false, nullptr},
};

std::string sanitizer_option(choices& c, std::string_view option) {
    // This is the second split of the word. From
    // "sanitize-option=-mllvm=-tsan-instrument-atomics=0", read_word() passes on the part after
    // the first '='; here that gives "-mllvm" and the value "-tsan-instrument-atomics=0", whose
    // own '=' is left for llvm_option() to match.
    spelled o = spelling_of(option);
    // A row without an action counts as success. Only when there is no row at all does the search
    // go on to the coverage spellings and then to the refusal.
    if (const sanitize_option* row = row_spelled(sanitize_options, o)) return row->apply ? row->apply(c, o.value) : "";
    // The code generator's spelling of one coverage feature.
    constexpr std::string_view feature = "-fsanitize-coverage-";
    // Takes a spelling without a value, such as "-fsanitize-coverage-trace-cmp", and looks up its
    // tail "trace-cmp" as a feature. A tail that names no feature falls through to the refusal.
    if (!o.has_value && option.substr(0, feature.size()) == feature)
        if (std::optional<unsigned> bit = coverage_bit(option.substr(feature.size()))) {
            c.coverage |= *bit;
            return "";
        }
    return "this installer knows no such sanitizer option";
}

// ---- The words themselves.
struct word_action {
    std::string_view name;
    action apply;
};

constexpr word_action word_actions[] = {
    {"opt-level",
     [](choices& c, std::string_view v) -> std::string {
         // The length is tested first, so v[0] is read only when there is a character.
         if (v.size() != 1 || std::string_view("0123sz").find(v[0]) == std::string_view::npos)
             return "the level is one of 0 1 2 3 s z";
         // A merge of units produced at different levels has no one level.
         if (c.levels_disagree || (!c.produced_level.empty() && c.produced_level != v)) {
             // Once raised, levels_disagree stays. After 2, 2, 3 there is no level, and another 3
             // does not bring one back although produced_level is empty by then. Disagreement is
             // recorded without being reported as an error.
             c.levels_disagree = true;
             c.produced_level.clear();
         } else {
             c.produced_level = v;
         }
         return {};
     }},
    {"function-sections", flag<&choices::function_sections, true>},
    {"data-sections", flag<&choices::data_sections, true>},
    {"no-zero-initialized-in-bss", flag<&choices::no_zeros_in_bss, true>},
    {"no-unique-section-names", flag<&choices::unique_section_names, false>},
    {"stack-size-section", flag<&choices::stack_size_section, true>},
    {"stack-usage", text<&choices::stack_usage>},
    {"emulated-tls", flag<&choices::emulated_tls, true>},
    {"no-addrsig", flag<&choices::addrsig, false>},
    {"force-dwarf-frame", flag<&choices::force_dwarf_frame, true>},
    {"dwarf64", flag<&choices::dwarf64, true>},
    {"compress-debug-sections",
     [](choices& c, std::string_view v) -> std::string {
         std::optional<compression> kind = compression_named(v);
         if (!kind) return "the kind is zlib or none";
         c.compress = kind;
         return "";
     }},
    {"split-machine-functions", flag<&choices::split_machine_functions, true>},
    {"align-loops",
     [](choices& c, std::string_view v) -> std::string {
         std::optional<unsigned> n = number(v);
         // A power of two shares no bit with the number just below it: 16 & 15 is 0, while 12 & 11
         // is 8 and is refused. 0 passes too, because the unsigned subtraction wraps to all ones
         // and 0 & that is 0.
         if (!n || (*n & (*n - 1)) != 0) return "the alignment is a power of two";
         c.align_loops = *n;
         return "";
     }},
    {"binutils-version", text<&choices::binutils_version>},
    {"unroll-loops", tune<&choices::unroll_loops, tuning::on>},
    {"no-unroll-loops", tune<&choices::unroll_loops, tuning::off>},
    {"vectorize-loops", tune<&choices::vectorize_loops, tuning::on>},
    {"no-vectorize-loops", tune<&choices::vectorize_loops, tuning::off>},
    {"vectorize-slp", tune<&choices::vectorize_slp, tuning::on>},
    {"no-vectorize-slp", tune<&choices::vectorize_slp, tuning::off>},
    {"sanitize",
     [](choices& c, std::string_view v) -> std::string {
         // "all" is refused here, although sanitizer_bits() knows it, because its every-bit answer
         // would switch on all the sanitizers together. The word takes one name, not a list;
         // several such words are combined by the |= below.
         std::optional<unsigned> bits = v == "all" ? std::nullopt : sanitizer_bits(v);
         if (!bits) return "clang knows no sanitizer \"" + std::string(v) + "\"";
         c.sanitizers |= *bits;
         return "";
     }},
    {"debugger-tuning",
     [](choices& c, std::string_view v) -> std::string {
         constexpr std::pair<std::string_view, debugger> debuggers[] = {
             {"gdb", debugger::gdb}, {"lldb", debugger::lldb}, {"sce", debugger::sce}, {"dbx", debugger::dbx}};
         for (auto [name, d] : debuggers)
             if (v == name) {
                 c.tuning_for = d;
                 return "";
             }
         return "the debugger is gdb, lldb, sce or dbx";
     }},
    {"sanitize-option", sanitizer_option},
    {"coverage-notes", path<&choices::coverage_notes>},
    {"coverage-data", path<&choices::coverage_data>},
    {"profile-update",
     [](choices& c, std::string_view v) -> std::string {
         if (v != "single" && v != "atomic" && v != "prefer-atomic")
             return "the mode is single, atomic or prefer-atomic";
         // "atomic" and "prefer-atomic" come to the same setting; only "single" turns it off.
         c.atomic_update = v != "single";
         return "";
     }},
    {"profile-filter-files", text<&choices::profile_filter>},
    {"profile-exclude-files", text<&choices::profile_exclude>},
    {"profile-generate",
     [](choices& c, std::string_view v) { return path<&choices::profile_generate>(c, raw_profile(v)); }},
    {"cs-profile-generate",
     [](choices& c, std::string_view v) { return path<&choices::cs_profile_generate>(c, raw_profile(v)); }},
    {"profile-use",
     [](choices& c, std::string_view v) { return path<&choices::profile_use>(c, v.empty() ? "default.profdata" : v); }},
    {"profile-remapping-file", text<&choices::profile_remapping>},
    {"profile-instr-generate", path<&choices::instr_generate>},
    {"debug-info-for-profiling", flag<&choices::debug_info_for_profiling, true>},
};

// Proves at compile time that each word of host::codegen_words has a row in word_actions, so
// adding a word there without an action here stops the build. The reverse is not checked: a row
// whose name is not among those words compiles, but read_word() turns such a word away before it
// gets to the row.
constexpr bool every_word_read() {
    for (const host::codegen_word& w : host::codegen_words)
        if (std::none_of(std::begin(word_actions), std::end(word_actions),
                         [&](const word_action& a) { return a.name == w.name; }))
            return false;
    return true;
}
static_assert(every_word_read(), "a word of host/common/codegen.h is not read here");

std::string read_word(choices& c, std::string_view word) {
    spelled w = spelling_of(word);
    auto known = std::find_if(std::begin(host::codegen_words), std::end(host::codegen_words),
                              [&](const host::codegen_word& k) { return k.name == w.name; });
    if (known == std::end(host::codegen_words)) return "this installer does not know it";
    // has_value records whether there was an '=', not whether text follows it. "name=" therefore
    // passes as a word with an empty value, and an action that cannot use an empty value has to
    // refuse it itself.
    if (known->value != w.has_value)
        return known->value ? "it needs a value (" + std::string(w.name) + "=...)" : "it takes no value";
    auto a = std::find_if(std::begin(word_actions), std::end(word_actions),
                          [&](const word_action& r) { return r.name == w.name; });
    // Used without a test for the end of the table, which is sound because the word is known by
    // now and every_word_read() guarantees a row for it.
    return a->apply(c, w.value);
}

// What clang's driver implies once it has read every option.
void imply(choices& c) {
    // Has to come before the kinds are worked out below. With no kind asked for,
    // inline_8bit_counters then brings in edge and stack_depth brings in func; with both set,
    // coverage_type() answers 3.
    if (c.sanitizers & san::fuzzer)
        c.coverage |=
            cov::inline_8bit_counters | cov::indirect_calls | cov::trace_cmp | cov::pc_table | cov::stack_depth;
    // A kind is filled in only when none was asked for: bb with trace_pc stays bb. The question is
    // put once, so edge being added by the first test inside does not keep the second from adding
    // func.
    if (!(c.coverage & (cov::func | cov::bb | cov::edge))) {
        if (c.coverage & (cov::trace_pc | cov::trace_pc_guard | cov::inline_8bit_counters | cov::inline_bool_flag))
            c.coverage |= cov::edge;
        if (c.coverage & cov::stack_depth) c.coverage |= cov::func;
    }
    // Added after all the options have been read, so "-fno-sanitize-recover" cannot take these
    // bits away.
    c.recover |= always_recover;
    // Each sanitizer's options count only with that sanitizer, so that the
    // kernel's address and memory sanitizers have none of them (and no
    // use-after-scope).
    const choices plain;
    // Options may come before or after the sanitizer they belong to, so they are stored as read
    // and dropped here if it is missing. use_after_scope is set to false outright, while the
    // others return to the values of a fresh record.
    if (!(c.sanitizers & san::address)) {
        c.use_after_scope = false;
        c.after_return = plain.after_return;
        c.odr_indicator = plain.odr_indicator;
        c.globals_dead_stripping = plain.globals_dead_stripping;
        c.module_destructor = plain.module_destructor;
        c.outline_instrumentation = plain.outline_instrumentation;
    }
    // With kernel-memory alone, for instance, a track-origins level of 2 is replaced by the
    // default.
    if (!(c.sanitizers & san::memory)) {
        c.track_origins = plain.track_origins;
        c.param_retval = plain.param_retval;
    }
    if (!(c.sanitizers & san::thread)) {
        c.thread_memory_access = plain.thread_memory_access;
        c.thread_func_entry_exit = plain.thread_func_entry_exit;
        c.thread_atomics = plain.thread_atomics;
    }
    if (!(c.sanitizers & san::hwaddress)) c.hwaddress_aliasing = plain.hwaddress_aliasing;
    // Profiles that clang's driver refuses to mix.
    if (c.profile_generate && (c.cs_profile_generate || c.profile_use))
        c.errors.emplace_back(std::string("the code-generation choices profile-generate and ") +
                              (c.profile_use ? "profile-use" : "cs-profile-generate") + ": they do not go together");
}

}  // namespace

// Gives nothing for an unknown name, so that the caller can word its own message. The match is
// exact, capitals included.
std::optional<compression> compression_named(std::string_view name) {
    if (name == "none") return compression::none;
    if (name == "zlib") return compression::zlib;
    return std::nullopt;
}

// Splits at the first '=' only, so a value may hold further ones. The flag tells "x" from "x=",
// whose value is empty in both cases. The parts are views into word and are valid only as long as
// its text is.
spelled spelling_of(std::string_view word) {
    std::size_t eq = word.find('=');
    if (eq == std::string_view::npos) return {word, "", false};
    return {word.substr(0, eq), word.substr(eq + 1), true};
}

int choices::coverage_type() const {
    // Of several kinds the widest counts, as in clang.
    if (coverage & cov::edge) return 3;
    if (coverage & cov::bb) return 2;
    return coverage & cov::func ? 1 : 0;
}

bool choices::has_coverage() const {
    // These features count without a kind, so trace_cmp alone gives true while coverage_type() is
    // 0. The others do not: trace_div or no_prune alone gives false.
    constexpr unsigned without_kind = cov::indirect_calls | cov::trace_cmp | cov::trace_loads | cov::trace_stores;
    return coverage_type() != 0 || (coverage & without_kind) != 0;
}

choices read_choices(const std::vector<std::string_view>& words) {
    choices c;
    // A refused word does not end the loop, so one pass collects the complaints about all of them,
    // each quoting its word. What an action had already changed before refusing stays in the
    // record, so errors has to be looked at before the rest is used.
    for (std::string_view word : words)
        if (std::string why = read_word(c, word); !why.empty())
            c.errors.push_back("the code-generation choice \"" + std::string(word) + "\": " + why);
    // Runs even when words were refused, and may add one more error, about profiles that do not
    // mix, behind theirs.
    imply(c);
    return c;
}

}  // namespace xlat386

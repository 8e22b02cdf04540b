// The code-generation choices of a capsule: the words of its list
// ("wyc.codegen", host/common/codegen.h) read into what the installer sets
// up, apart from any LLVM so that the reading can be tested on its own.
//
// Sanitizer options are read in order, a later word over an earlier one, as
// clang's code generator reads the words its driver gives it (so that
// use-after-scope is on only with -fsanitize-address-use-after-scope, which
// clang's driver gives by default); the driver's own spellings that become
// LLVM options (-fno-sanitize-thread-atomics) are read too, and what clang's
// driver implies (the coverage of -fsanitize=fuzzer, the edge coverage that
// trace-pc-guard asks for) is implied here as well.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xlat386 {

// The sanitizers whose instrumentation is a pass of the back end, or whose
// options are, as bits.
namespace san {
inline constexpr unsigned address = 1u << 0;
inline constexpr unsigned kernel_address = 1u << 1;
inline constexpr unsigned hwaddress = 1u << 2;
inline constexpr unsigned kernel_hwaddress = 1u << 3;
inline constexpr unsigned memory = 1u << 4;
inline constexpr unsigned kernel_memory = 1u << 5;
inline constexpr unsigned thread = 1u << 6;
inline constexpr unsigned dataflow = 1u << 7;
inline constexpr unsigned local_bounds = 1u << 8;
inline constexpr unsigned pointer_compare = 1u << 9;
inline constexpr unsigned pointer_subtract = 1u << 10;
inline constexpr unsigned fuzzer = 1u << 11;  // the coverage libFuzzer reads
}  // namespace san

// The features of -fsanitize-coverage=, as bits.
namespace cov {
inline constexpr unsigned func = 1u << 0;
inline constexpr unsigned bb = 1u << 1;
inline constexpr unsigned edge = 1u << 2;
inline constexpr unsigned indirect_calls = 1u << 3;
inline constexpr unsigned trace_bb = 1u << 4;
inline constexpr unsigned trace_cmp = 1u << 5;
inline constexpr unsigned trace_div = 1u << 6;
inline constexpr unsigned trace_gep = 1u << 7;
inline constexpr unsigned counters_8bit = 1u << 8;
inline constexpr unsigned trace_pc = 1u << 9;
inline constexpr unsigned trace_pc_guard = 1u << 10;
inline constexpr unsigned no_prune = 1u << 11;
inline constexpr unsigned inline_8bit_counters = 1u << 12;
inline constexpr unsigned inline_bool_flag = 1u << 13;
inline constexpr unsigned pc_table = 1u << 14;
inline constexpr unsigned stack_depth = 1u << 15;
inline constexpr unsigned trace_loads = 1u << 16;
inline constexpr unsigned trace_stores = 1u << 17;
}  // namespace cov

enum class compression { none, zlib };
enum class debugger { gdb, lldb, sce, dbx };
enum class use_after_return { never, runtime, always };
// A choice of the optimisation pipeline: as the level has it, or forced.
enum class tuning { level, on, off };

struct choices {
    // The target machine.
    bool function_sections = false;
    bool data_sections = false;
    bool no_zeros_in_bss = false;
    bool unique_section_names = true;
    bool stack_size_section = false;
    std::string stack_usage;  // the .su file; empty for none
    bool emulated_tls = false;
    bool addrsig = true;
    bool force_dwarf_frame = false;
    bool dwarf64 = false;
    std::optional<compression> compress;
    bool split_machine_functions = false;
    unsigned align_loops = 0;  // 0: the target's own
    std::string binutils_version;
    debugger tuning_for = debugger::gdb;

    // The optimisation pipeline.
    std::string produced_level;  // 0 1 2 3 s z; empty when none is said or the units disagree
    bool levels_disagree = false;
    tuning unroll_loops = tuning::level;
    tuning vectorize_loops = tuning::level;
    tuning vectorize_slp = tuning::level;

    // Sanitizers (san:: bits) and the ones that recover from an error.
    unsigned sanitizers = 0;
    unsigned recover = 0;
    bool use_after_scope = false;
    use_after_return after_return = use_after_return::runtime;
    bool odr_indicator = false;
    bool globals_dead_stripping = false;
    bool module_destructor = true;
    bool outline_instrumentation = false;
    int track_origins = 0;
    bool param_retval = false;
    bool thread_memory_access = true;
    bool thread_func_entry_exit = true;
    bool thread_atomics = true;
    bool hwaddress_aliasing = false;
    unsigned coverage = 0;  // cov:: bits, with what clang's driver implies
    std::vector<std::string> coverage_allowlists, coverage_ignorelists;
    // The lists of functions that dataflow leaves alone: the system's
    // (clang's own, unless the words name another), then the user's.
    bool default_system_ignorelist = true;
    std::vector<std::string> system_ignorelists, ignorelists;

    // gcov-style coverage.
    std::optional<std::string> coverage_notes, coverage_data;
    std::optional<bool> atomic_update;  // unset: atomic with thread sanitizer, as clang's driver
    std::string profile_filter, profile_exclude;

    // Profiles.
    std::optional<std::string> profile_generate, cs_profile_generate, profile_use, instr_generate;
    std::string profile_remapping;
    bool debug_info_for_profiling = false;

    // Why some words cannot be honoured, each naming its word.
    std::vector<std::string> errors;

    // The coverage's kind for the pass: 0 none, 1 functions, 2 blocks, 3 edges.
    int coverage_type() const;
    // Whether any sanitizer coverage is asked for, as clang decides it.
    bool has_coverage() const;
    bool atomic() const { return atomic_update.value_or((sanitizers & san::thread) != 0); }
};

choices read_choices(const std::vector<std::string_view>& words);

// An option or word "<name>" or "<name>=<value>", taken apart.
struct spelled {
    std::string_view name, value;
    bool has_value;
};
spelled spelling_of(std::string_view word);

// The row of a table of options ({spelling, value, ...}: "<spelling>", or
// "<spelling>=<value>" where value is set) that w is spelled as, or null.
template <class Row, std::size_t N>
const Row* row_spelled(const Row (&rows)[N], const spelled& w) {
    for (const Row& r : rows)
        if (r.spelling == w.name && r.value == w.has_value) return &r;
    return nullptr;
}

// zlib or none, as clang's --compress-debug-sections= names them (clang 14
// has dropped zlib-gnu).
std::optional<compression> compression_named(std::string_view name);

}  // namespace xlat386

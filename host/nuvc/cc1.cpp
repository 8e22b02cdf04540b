#include "nuvc/cc1.h"

#include <algorithm>

#include "common/codegen.h"

namespace nuvc {
namespace {

// Words of the driver's that the producer does without: the object is the
// installer's to write, and the AST must outlive the IR, which the
// producer's own checks and the spec file read after it.
constexpr std::string_view dropped_words[] = {"-clear-ast-before-backend"};
constexpr std::string_view dropped_pairs[] = {"-o"};

// The words that make a directory one of the system's.
constexpr std::string_view system_include_options[] = {"-internal-isystem", "-internal-externc-isystem"};

// A compiler word whose effect the IR cannot carry, and the installer's word
// for it: a first column ending in "=" takes the value after it, which the
// second column then ends with, unless it is the value that needs no word.
struct codegen_row {
    std::string_view option, word, unless;
};

// clang-format off
constexpr codegen_row codegen_rows[] = {
    {"-ffunction-sections",          "function-sections",          ""},
    {"-fdata-sections",              "data-sections",              ""},
    {"-fno-unique-section-names",    "no-unique-section-names",    ""},
    {"-fno-zero-initialized-in-bss", "no-zero-initialized-in-bss", ""},
    {"-femulated-tls",               "emulated-tls",               ""},
    {"-fstack-size-section",         "stack-size-section",         ""},
    {"-fforce-dwarf-frame",          "force-dwarf-frame",          ""},
    {"-gdwarf64",                    "dwarf64",                    ""},
    {"-fsplit-machine-functions",    "split-machine-functions",    ""},
    {"-falign-loops=",               "align-loops=",               ""},
    {"-fbinutils-version=",          "binutils-version=",          ""},
    {"--compress-debug-sections=",   "compress-debug-sections=",   ""},
    {"-debugger-tuning=",            "debugger-tuning=",           "gdb"},
    {"-funroll-loops",               "unroll-loops",               ""},
    {"-fno-unroll-loops",            "no-unroll-loops",            ""},
    {"-fprofile-update=",            "profile-update=",            ""},
    {"-fprofile-filter-files=",      "profile-filter-files=",      ""},
    {"-fprofile-exclude-files=",     "profile-exclude-files=",     ""},
    {"-fprofile-remapping-file=",    "profile-remapping-file=",    ""},
    {"-fdebug-info-for-profiling",   "debug-info-for-profiling",   ""},
};
// clang-format on

constexpr bool rows_name_known_words() {
    for (const auto& row : codegen_rows)
        if (!host::known_codegen_word(row.word)) return false;
    return true;
}
static_assert(rows_name_known_words(), "a code-generation word that common/codegen.h does not list");

bool among(std::string_view word, std::span<const std::string_view> list) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

std::string_view value_of(std::string_view word, std::string_view option) { return word.substr(option.size()); }

}  // namespace

merged_words merge_words(std::span<const std::string> driver, const producer_words& own) {
    merged_words m;
    m.args = own.warnings;
    m.own_warnings = own.warnings.size();
    m.args.emplace_back("-disable-llvm-passes");
    if (own.writable_strings) m.args.emplace_back("-fwritable-strings");

    std::vector<std::string_view> system;  // the driver's system words, in order
    for (std::size_t i = 0; i < driver.size(); ++i)
        if (among(driver[i], system_include_options) && i + 1 < driver.size()) {
            system.push_back(driver[i]);
            system.push_back(driver[++i]);
        }
    bool ours = std::equal(system.begin(), system.end(), own.configured_words.begin(), own.configured_words.end());

    bool placed = false;  // the include words, where the driver's system words began
    auto place_includes = [&] {
        if (placed) return;
        placed = true;
        for (const auto& dir : own.include_dirs) m.args.insert(m.args.end(), {"-I", dir});
        if (ours) m.args.insert(m.args.end(), own.system_words.begin(), own.system_words.end());
    };
    for (std::size_t i = 0; i < driver.size(); ++i) {
        std::string_view word = driver[i];
        if (among(word, dropped_words)) continue;
        if (among(word, dropped_pairs)) {
            ++i;
            continue;
        }
        if (among(word, system_include_options) && i + 1 < driver.size()) {
            place_includes();
            if (!ours) m.args.insert(m.args.end(), {driver[i], driver[i + 1]});
            ++i;
            continue;
        }
        // The input comes last, after "-x" and its language.
        if (word == "-x") place_includes();
        m.args.emplace_back(word);
    }
    place_includes();
    return m;
}

std::vector<std::string> codegen_words(std::span<const std::string> args, std::span<const std::string> given) {
    std::vector<std::string> words;
    bool addrsig = false;
    for (std::string_view arg : args) {
        for (const auto& row : codegen_rows) {
            bool valued = row.option.ends_with('=');
            if (valued ? !arg.starts_with(row.option) : arg != row.option) continue;
            std::string_view value = valued ? value_of(arg, row.option) : std::string_view{};
            if (valued && value == row.unless) continue;
            words.push_back(std::string(row.word) + std::string(value));
        }
        addrsig = addrsig || arg == "-faddrsig";
        // Every sanitizer the unit has, once -fno-sanitize= took its names
        // away; the installer runs the passes of those that have one.
        if (arg.starts_with("-fsanitize=")) {
            std::string_view list = value_of(arg, "-fsanitize=");
            while (!list.empty()) {
                auto comma = list.find(',');
                words.push_back("sanitize=" + std::string(list.substr(0, comma)));
                list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
            }
        }
    }
    // clang's driver asks for the address-significance table unless told
    // not to.
    if (!addrsig) words.emplace_back("no-addrsig");
    // The sanitizers' options as the command line gives them, in its order:
    // the installer reads them as clang's driver does.
    for (std::string_view word : given)
        if (word.starts_with("-fsanitize-") || word.starts_with("-fno-sanitize-"))
            words.push_back("sanitize-option=" + std::string(word));
    return words;
}

}  // namespace nuvc

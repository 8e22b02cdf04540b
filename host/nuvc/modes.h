// The checking modes: what each "#pragma Ombrel ..." line asks of the
// producer's diagnostics. Kept free of clang so that the unit tests can
// reach it; pragmas.cpp applies a line's meaning where the line stands.
//
// A line is a row's words and a state word. Each row has three state words,
// which make its checks errors, warnings or silent; for most rows they are
// "on", "warning", "off" or "disallow", "warning", "allow". The row
// "implicit function declaration" names the language feature, not a check:
// "on" allows it silently and "off" makes every use an error.
//
// A row's checks are clang's diagnostic groups (the closest clang has), the
// producer's own checks (own_check), or both. "begin" and "end" open and
// close a scope: at "end" every check is again as it was at its "begin".
#pragma once

#include <optional>
#include <string_view>

namespace nuvc {

enum class severity { ignored, warning, error };

// Checks that clang does not make, made by the producer itself.
enum class own_check {
    none,
    discard_return,   // a call's value is thrown away
    complete_struct,  // a struct or union the unit never completes
    explicit_int,     // an integer cast that may lose information
    count,
};

// clang's analysis of unreachable code runs only when the command line
// asks for it (producer.cpp).
inline constexpr std::string_view unreachable_groups =
    "unreachable-code unreachable-code-break unreachable-code-return";

struct check_row {
    std::string_view words;                    // the line before its state word
    std::string_view error, warning, ignored;  // the state words
    std::string_view groups;                   // clang's groups, split at blanks
    own_check own;
};

inline constexpr check_row check_rows[] = {
    {"complete struct/union analysis", "on", "warning", "off", "", own_check::complete_struct},
    {"conversion analysis", "on", "warning", "off",
     "conversion int-conversion pointer-to-int-cast int-to-pointer-cast incompatible-pointer-types pointer-sign "
     "cast-qual",
     own_check::explicit_int},
    {"conversion analysis (int-int)", "on", "warning", "off",
     "implicit-int-conversion sign-conversion shorten-64-to-32", own_check::explicit_int},
    {"conversion analysis (int-int explicit)", "on", "warning", "off", "", own_check::explicit_int},
    {"conversion analysis (int-int implicit)", "on", "warning", "off",
     "implicit-int-conversion sign-conversion shorten-64-to-32", own_check::none},
    {"conversion analysis (int-pointer)", "on", "warning", "off",
     "int-conversion pointer-to-int-cast int-to-pointer-cast", own_check::none},
    {"conversion analysis (pointer-pointer)", "on", "warning", "off", "incompatible-pointer-types pointer-sign",
     own_check::none},
    {"discard analysis", "on", "warning", "off",
     "unused-value unused-function unneeded-internal-declaration unused-const-variable", own_check::discard_return},
    {"discard analysis (function return)", "on", "warning", "off", "", own_check::discard_return},
    {"discard analysis (static)", "on", "warning", "off",
     "unused-function unneeded-internal-declaration unused-const-variable", own_check::none},
    {"discard analysis (value)", "on", "warning", "off", "unused-value", own_check::none},
    {"variable analysis", "on", "warning", "off",
     "uninitialized sometimes-uninitialized unused-variable unused-but-set-variable", own_check::none},
    {"weak prototype analysis", "on", "warning", "off", "strict-prototypes", own_check::none},
    {"implicit function declaration", "off", "warning", "on", "implicit-function-declaration", own_check::none},
    {"incompatible interface declaration", "disallow", "warning", "allow", "incompatible-library-redeclaration",
     own_check::none},
    {"incompatible void return", "disallow", "warning", "allow", "return-type", own_check::none},
    {"unreachable code", "disallow", "warning", "allow", unreachable_groups, own_check::none},
    {"fall into case", "disallow", "warning", "allow", "implicit-fallthrough", own_check::none},
    // The producer's own row, for the strict mode's start-up file: the
    // language's extensions (GNU C, clang's own), which no -X: option names.
    {"extensions", "disallow", "warning", "allow", "pedantic gnu", own_check::none},
};

// What one line means.
struct mode_line {
    enum kind { begin, end, check, unknown } what = unknown;
    const check_row* row = nullptr;
    nuvc::severity severity = nuvc::severity::ignored;
};

// Reads the words after "#pragma Ombrel", one blank between tokens as the
// preprocessor spells them.
mode_line read_mode_line(std::string_view text);

// The macro whose definition silences the format checks (printf=dont).
inline constexpr std::string_view no_printf_checks = "__NO_PRINTF_CHECKS";

}  // namespace nuvc

// The token-definition forms that the driver writes for its -T options:
//
//   ( make_tokdec ~char variety )
//   ( make_tokdec ~signed_int variety )
//
//   ( make_tokdef NAME exp
//     ( make_int ~signed_int VALUE ) )
//
// make_tokdec declares a token of a sort (here the two standard varieties);
// make_tokdef defines the expression token NAME as the integer VALUE of a
// declared variety. Words are split at blanks and parentheses; the line
// breaks mean nothing. Read apart from any LLVM so that it can be tested on
// its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nnc {

// The varieties nnc can make a constant of: the integer types of this
// machine's C that the standard tokens name.
struct variety {
    std::string_view name;
    unsigned bits;  // signed, two's complement
};

inline constexpr variety varieties[] = {
    {"~char", 8},
    {"~signed_int", 32},
};

struct token_definition {
    std::string name;
    const variety* type;
    std::int64_t value;
};

// What cannot be taken, at an offset into the text.
struct problem {
    std::size_t at;
    std::string message;
    bool warning;
};

struct token_forms {
    std::vector<token_definition> definitions;  // in the order of their first definition
    std::vector<problem> problems;
};

// Whether text is in these forms rather than in LLVM's textual IR: its first
// character past blanks is "(", which begins no entity of the IR (nor does a
// comment, ";", come before it here). So nnc tells the two kinds apart by
// their content alone.
bool is_token_text(std::string_view text);

// Reads the forms. A value that is not an integer of its variety is a
// problem of its token, and the reading goes on; any other problem ends it.
// A token defined twice keeps its later value, with a warning when the two
// differ.
token_forms read_token_forms(std::string_view text);

// The integer that word spells as a C integer constant does (decimal, 0x
// hexadecimal or 0 octal, with an optional sign) if it is a value of type;
// otherwise the reason it is not one ("is not a number", "is out of range
// for ~char (-128 to 127)").
struct parsed_integer {
    std::int64_t value = 0;
    std::string error;
};
parsed_integer parse_integer(std::string_view word, const variety& type);

}  // namespace nnc

// The C spec file: what one translation unit says of its externals, written
// by the producer (-s) and read by the spec linker, which checks the units
// of a program against each other and writes the records of all of them
// into its output, a spec file of the same form.
//
// Format: text, one record a line, fields split by tabs and escaped as in
// the error file (error_file.h: "\\", "\t", "\n").
//
//   nuv-spec 1
//       the first line (tag and version, a tab between).
//   unit <source>
//       a translation unit; the records after it, up to the next unit, are
//       its own.
//   define|declare|use <kind> <name> <type> <result> <file> <line> <column> <flags>
//       an external the unit defines, declares only, or declares and uses
//       (for use, the place is the first use). kind is "function" or
//       "object". type is the C type as the compiler writes it ("int",
//       "long *", "int (int, char *)", "int ()" for a function declared
//       without a prototype, "struct point"); result is a function's result
//       type, empty for an object. flags are words split by blanks:
//       "noproto" (a function without a prototype), "system" (declared by
//       a system header, as the C library's functions are), "tentative" (an
//       object defined without an initialiser).
//   call <name> <arguments> <file> <line> <column>
//       a call of a function that has no prototype where it is called, with
//       its arguments' types after the default promotions, split by "; "
//       (a type may hold ", ").
//   tag <name> <layout> <file> <line> <column>
//       the layout of a struct or union ("struct point") that an external's
//       type reaches: "size N align A" and, for each member, "; name:type@offset"
//       (offsets in bytes; bit-fields as name:type@offset.bit).
//
// A file that is empty or holds one zero byte (the placeholder that the
// driver's touch -k writes) is a spec with no unit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

inline constexpr std::string_view spec_magic = "nuv-spec";
inline constexpr std::string_view spec_version = "1";

struct spec_place {
    std::string file;
    unsigned line = 0, column = 0;
};

struct spec_external {
    std::string what;  // define, declare, use
    std::string kind;  // function, object
    std::string name, type, result;
    spec_place place;
    std::vector<std::string> flags;

    bool has(std::string_view flag) const {
        for (const auto& f : flags)
            if (f == flag) return true;
        return false;
    }
};

struct spec_call {
    std::string name;
    std::vector<std::string> arguments;
    spec_place place;
};

struct spec_tag {
    std::string name, layout;
    spec_place place;
};

struct spec_unit {
    std::string source;
    std::vector<spec_external> externals;
    std::vector<spec_call> calls;
    std::vector<spec_tag> tags;
};

// The text of a spec file holding these units.
std::string write_spec(const std::vector<spec_unit>& units);

// Reads a spec file's text; a line it cannot take leaves "line N: ..." in
// errors and is skipped.
std::vector<spec_unit> read_spec(std::string_view text, std::vector<std::string>& errors);

}  // namespace host

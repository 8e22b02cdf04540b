// The portability file: the bounds within which a program stays portable
// to every conforming implementation, and past which the producer warns.
//
// Format: text, one bound a line, "<name> <number>"; blanks around the
// words are free, "#" starts a comment that runs to the end of the line,
// and empty lines are skipped. Every name is one of the table below; a
// bound given twice takes the later value; a bound left out is not checked.
//
//   include_nesting        how deep #include may nest
//   external_significance  initial characters that tell external names apart
//   macro_parameters       parameters of one macro
//
// -nepc switches the checks off: no portability file is read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nuvc {

struct bounds {
    unsigned include_nesting = 0;  // 0: not checked
    unsigned external_significance = 0;
    unsigned macro_parameters = 0;
};

// Reads the text of a portability file; each line it cannot take leaves a
// message "line N: ..." in errors.
bounds read_bounds(std::string_view text, std::vector<std::string>& errors);

}  // namespace nuvc

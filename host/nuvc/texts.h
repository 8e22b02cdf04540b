// The start-up and end-up files in the unit. Each is read where it stands in
// the text, as a buffer of its own named by its path: the start-up files
// after clang's predefined text and the command line's macros, before the
// files of -imacros and -include (in gcc's order); the end-up files after
// the source. Being no file that the unit includes, they are not among the
// dependencies that -MD writes, nor in the -H list, while their own
// diagnostics and the headers they include are shown as any other's.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace clang {
class Preprocessor;
}

namespace nuvc {

// The name of a start-up or end-up text that holds the command line's words:
// one whose first line is `#line 1 "<command line>"` is read as a buffer of
// that name, as clang names its own, rather than by its path. The driver
// writes such a text into a fresh temporary file of each run, and its path in
// the preprocessed text would make that text, and what a compiler cache
// hashes, differ from run to run.
inline constexpr std::string_view command_line_text = "<command line>";

struct unit_texts {
    // The start-up files, read before anything else (the compiler opens the
    // source before it reads them, and the assertions they state apply to
    // it), as paths and texts; the end-up files, read where they stand.
    std::vector<std::pair<std::string, std::string>> startups;
    std::vector<std::string> endups;
    // clang's -imacros and -include files, read after the start-up files.
    std::vector<std::string> macro_includes, includes;
    // Applied to each text as it is read (the assertions, assertions.h).
    std::function<void(std::string&)> apply;
};

// Reads the start-up files into t, in order; false, with why in problem,
// when one cannot be read.
bool read_startups(unit_texts& t, const std::vector<std::string>& paths, std::string& problem);

// Makes the preprocessor read the start-up texts after its predefined text
// and the end-up texts where the source asks for them (end_lines).
void read_texts(clang::Preprocessor& pp, unit_texts& t);

// The lines that, appended to the source, read the end-up files there.
std::string end_lines(const unit_texts& t);

}  // namespace nuvc

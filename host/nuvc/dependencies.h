// The dependency files of -MD, -MMD, -M and -MM, written by clang's own
// writer, as clang writes them, from what the unit reads; the producer's
// own files are none of the unit's dependencies: neither its start-up and
// end-up texts (texts.h) nor the headers of its tree's include directories
// (the API's, which hand on to the system's headers of the same names).
#pragma once

#include <string>

namespace clang {
class CompilerInstance;
}

namespace nuvc {

// Takes the compiler's dependency file over, so that the compiler writes
// none of its own, leaving out the files under tree_includes; gives back
// the path it will write (empty when none, "-" for standard output).
std::string take_dependencies(clang::CompilerInstance& ci, const std::string& tree_includes);

// The tree's include directories: nuv/include in the tree whose tool this
// program is (lin_i386/bin/nuvc).
std::string tree_includes(const char* argv0);

}  // namespace nuvc

// The producer's own checks (modes.h, own_check), made on the whole unit
// once it is parsed, each at the severity that the checking modes give it
// where the code stands; and the C spec file of intermodular checks
// (common/spec_file.h), written from the same unit.
#pragma once

#include <memory>
#include <string>

namespace clang {
class ASTConsumer;
class CompilerInstance;
}  // namespace clang

namespace nuvc {

class checks;

std::unique_ptr<clang::ASTConsumer> own_checks(clang::CompilerInstance& ci, const checks& c);

// Writes the spec of the unit read from source into path once the unit is
// parsed without an error; *written tells whether it was.
std::unique_ptr<clang::ASTConsumer> spec_writer(clang::CompilerInstance& ci, std::string source, std::string path,
                                                bool* written);

}  // namespace nuvc

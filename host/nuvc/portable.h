// The producer's portable mode (-portable): capsules for the portable
// target (common/targets.h), which the installer lowers to any of the
// targets, compiled against the headers of the ANSI C API alone
// (nuv/include/include/ansi.api, found on the -I directories) with
// neither the system's headers nor clang's own.
//
// What cannot be portable is refused, named, as not portable: a header
// outside the API ("'unistd.h' is not in the ansi API"), inline assembly, a
// builtin that the portable target does not know (those of a processor),
// and long double, whose format differs between the targets.
#pragma once

#include <clang/Basic/Diagnostic.h>

#include <memory>
#include <string>
#include <vector>

namespace clang {
class ASTConsumer;
class CompilerInstance;
class TargetInfo;
}  // namespace clang

namespace nuvc {

// The predefined macro that tells the API headers they are read in the
// portable mode: elsewhere each is the system's own.
inline constexpr const char* portable_macro = "__NUV_PORTABLE__";

// Turns the compiler's words for this machine into those for the portable
// target: its triple, no processor, no system or builtin include directory.
void make_portable(std::vector<std::string>& words);

// Gives the portable target the data layout of common/targets.h, before
// the unit's code is generated.
void give_portable_layout(clang::TargetInfo& target);

// The refusals that need the parsed unit.
std::unique_ptr<clang::ASTConsumer> portability_refusals(clang::CompilerInstance& ci);

// The message of a diagnostic of clang's as the portable mode words it.
std::string portable_message(const clang::Diagnostic& info, std::string message);

}  // namespace nuvc

// The installer's lowering of portable code to one target's ABI.
//
// A portable capsule is C compiled once for the portable target
// (common/targets.h); its functions, marked when it was given a target
// (common/retarget.h), still follow that target's conventions. In order:
//   - each takes the target's processor, features and frame pointer, as
//     clang gives them for the target at the same level;
//   - the variable argument lists: the portable va_list (16 bytes) holds a
//     pointer to a list of the target's, which va_start makes and va_copy
//     copies; va_arg reads that list as the target's ABI says (va_abi.h);
//   - an aggregate given through "..." is a pointer to a copy of it, which
//     the portable va_arg reads, rather than the aggregate itself;
//   - a small aggregate passed or returned by value travels in registers
//     (aggregates.h);
//   - the extension attributes of small integers, as the target's ABI wants
//     them on each function and call (targets.h, extension).
// Code that came from elsewhere (the API library's bindings, compiled for
// the target) is left as it is.
#pragma once

#include <string>

namespace llvm {
class Module;
}  // namespace llvm

namespace host {
struct target;
}  // namespace host

namespace xlat386 {

// Whether m holds portable functions still to be lowered.
bool has_portable_code(const llvm::Module& m);

// Lowers every marked function of m to t's ABI and unmarks it. What cannot
// be lowered is reported as an error naming path and the function.
void lower_portable(llvm::Module& m, const host::target& t, const std::string& path);

}  // namespace xlat386

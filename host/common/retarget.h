// Giving a portable capsule a target: the first step of installing it,
// taken by nld when it links the capsule for a target and by the installer
// when it is handed one that was never linked.
#pragma once

#include <string>

namespace llvm {
class Module;
}  // namespace llvm

namespace host {

struct target;

// Gives m, a portable capsule, the triple, data layout and ABI name of t,
// and marks every function it defines (portable_mark) for the installer to
// lower.
// Fails, reporting with the capsule's path, when a struct of the capsule
// would be laid out otherwise under t's data layout: its offsets were fixed
// by the producer, and code generated for t would read other ones.
bool retarget(llvm::Module& m, const target& t, const std::string& path);

}  // namespace host

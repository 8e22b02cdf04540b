// Code generation of a big module in parts, on several threads.
//
// The optimised module is split into a number of parts that depends on the
// module alone (its size), never on the threads: each part's object is
// then the same whatever the number of threads, and so is the one object
// they are joined into (the system linker's relocatable link), byte for
// byte. The split makes the module's local definitions hidden externals
// so that the parts can reach each other's; the joined object makes them
// local again, so that it defines no external name the module did not.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace llvm {
class Module;
class TargetMachine;
class TargetLibraryInfoImpl;
class raw_pwrite_stream;
}  // namespace llvm

namespace xlat386 {

// Whether this machine has the tools that join the parts (the system
// linker and objcopy); without them a module is generated whole.
bool can_join_parts();

// The number of parts m's code is generated in: 1 for all but big modules.
unsigned code_parts(const llvm::Module& m);

// Writes the object of m into os from `parts` parts generated on at most
// `threads` threads, each with a target machine of its own made by
// `machine`. On failure reports naming `file` and returns false.
bool generate_in_parts(llvm::Module& m, unsigned parts, unsigned threads,
                       const std::function<std::unique_ptr<llvm::TargetMachine>()>& machine,
                       const llvm::TargetLibraryInfoImpl& tlii, llvm::raw_pwrite_stream& os, const std::string& file);

}  // namespace xlat386

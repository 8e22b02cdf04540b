// Capsules on disk. A capsule is LLVM bitcode: a target-independent capsule
// (.j) as the producer wrote it, a target-dependent one (.t) linked with its
// capsule libraries and ready for the installer. Every tool reads and writes
// them through here, so that a damaged or foreign file gets the same message
// everywhere and a failed write never leaves half a file behind.
#pragma once

#include <memory>
#include <string>

namespace llvm {
class LLVMContext;
class Module;
}  // namespace llvm

namespace host {

// Reads the capsule at path; reports naming the file and leaves with exit
// status 1 when it cannot be read or is not a capsule.
// With before_bodies, that is called once the module-level part is read
// (globals, declarations, named metadata) and before any function body is,
// so that what the bodies are read into can depend on it.
std::unique_ptr<llvm::Module> read_capsule(llvm::LLVMContext& ctx, const std::string& path,
                                           void (*before_bodies)(llvm::Module&) = nullptr);

// Writes m as a capsule at path. On failure reports naming the file, removes
// what was written and returns false.
bool write_capsule(const llvm::Module& m, const std::string& path);

}  // namespace host

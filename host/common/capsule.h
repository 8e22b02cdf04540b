// Capsules on disk. A capsule is LLVM bitcode: a target-independent capsule
// (.j) as the producer wrote it, a target-dependent one (.t) linked with its
// capsule libraries and ready for the installer. Every tool reads and writes
// them through here, so that a damaged or foreign file gets the same message
// everywhere and a failed write never leaves half a file behind.
//
// A capsule written here is sealed: the bitcode stands behind LLVM's bitcode
// wrapper header, which LLVM's own tools (llvm-dis, llvm-nm, clang) read and
// skip, and the wrapper's words are followed by a tag and a checksum of the
// bitcode. The wrapper gives the bitcode's offset and length, so every byte
// of the file is vouched for: the header's by its one possible value, the
// bitcode's by the checksum. A damaged sealed capsule is refused before LLVM
// sees a byte of it.
//
//   offset  size
//        0     4  0x0B17C0DE, LLVM's wrapper magic (the words little-endian)
//        4     4  0, the wrapper's version
//        8     4  32, the offset of the bitcode
//       12     4  the length of the bitcode
//       16     4  0, the wrapper's CPU type
//       20     4  "NUV1", the seal's tag
//       24     8  the 64-bit xxHash of the bitcode
//       32        the bitcode
//
// Plain bitcode (clang -emit-llvm, llvm-as, a capsule of an older tree) is a
// capsule too, unsealed: nothing vouches for it, and LLVM's bitcode reader
// crashes or aborts on some damaged files. It is read under LLVM's crash
// recovery, with the address space bounded and the module verified, so that
// whatever the reader meets is reported as a damaged capsule; damage that
// still parses into a valid module cannot be told from a real program.
#pragma once

#include <llvm/IR/Module.h>
#include <llvm/Support/MemoryBuffer.h>

#include <memory>
#include <string>
#include <string_view>

namespace llvm {
class LLVMContext;
}  // namespace llvm

namespace host {

// What a file holds, judged from its bytes alone.
enum class capsule_kind {
    sealed,   // a sealed capsule whose seal matches
    plain,    // bitcode without a seal
    damaged,  // a capsule, cut or changed: why says how
    foreign,  // not a capsule at all
};

struct capsule_bytes {
    capsule_kind kind;
    // The bitcode, within the bytes inspected (sealed and plain).
    std::string_view bitcode;
    // Why a capsule is damaged.
    std::string why;
};

capsule_bytes inspect_capsule(std::string_view file);

// Reports path as a damaged capsule and leaves with status 1 at once, its
// unfinished outputs removed: what the damage did may have left the process
// in any state, so no destructor runs.
[[noreturn]] void damaged(const std::string& path, std::string why);

// What reading a capsule whole gave: its module, or why there is none.
struct capsule_module {
    std::unique_ptr<llvm::Module> module;
    capsule_kind kind;
    std::string why;
    // LLVM's reader crashed: the process is in whatever state it left.
    bool crashed;
};

// Reads the capsule in bytes whole, without reporting or leaving; name is
// the module's identifier.
capsule_module parse_capsule(llvm::LLVMContext& ctx, std::string_view bytes, const std::string& name);

// A capsule file read and inspected; see open_capsule.
struct capsule_file {
    std::string path;
    std::unique_ptr<llvm::MemoryBuffer> bytes;
    std::string_view bitcode;
    bool sealed = false;
};

// Reads the file at path; reports naming the file and leaves with exit status
// 1 when it cannot be read, is not a capsule or is a damaged one.
capsule_file load_capsule(const std::string& path);

// The module of a capsule that load_capsule read, which must outlive it.
// A sealed capsule is read lazily (its globals now, each function's body
// when it is materialized); a plain one is read whole, under recovery, and
// verified. Reports a damaged capsule and leaves with exit status 1.
std::unique_ptr<llvm::Module> open_capsule(llvm::LLVMContext& ctx, const capsule_file& file);

// Reads the bodies of the module that open_capsule opened from file, as
// LLVM's materializeAll does, but for the upgrade that a capsule sealed on
// this LLVM needs none of (its reader then stays with the module, reading
// from file).
llvm::Error read_bodies(llvm::Module& m, const capsule_file& file);

// Reads the capsule at path whole; reports naming the file and leaves with
// exit status 1 when it cannot be read, is not a capsule or is damaged.
// With before_bodies, that is called once the module-level part is read
// (globals, declarations, named metadata) and before any function body is,
// so that what the bodies are read into can depend on it.
std::unique_ptr<llvm::Module> read_capsule(llvm::LLVMContext& ctx, const std::string& path,
                                           void (*before_bodies)(llvm::Module&) = nullptr);

// Writes m as a sealed capsule at path. On failure reports naming the file,
// removes what was written and returns false.
bool write_capsule(const llvm::Module& m, const std::string& path);

// Writes the bitcode of file, as it is, as a sealed capsule at path: a
// sealed capsule is copied byte for byte. As write_capsule on failure.
bool copy_capsule(const capsule_file& file, const std::string& path);

}  // namespace host

// Reading a variable argument list as each target's ABI lays it out: the
// installer's lowering of the portable target's va_arg (portable.h). One
// file per ABI; each emits what clang emits for its target.
#pragma once

#include <llvm/IR/IRBuilder.h>

#include <cstdint>
#include <optional>

#include "common/targets.h"

namespace xlat386 {

// What an argument taken from the list is, for the ABIs of the three
// targets: an integer or pointer of at most 8 bytes, a 16-byte integer
// (two registers, 16-byte aligned in memory), or a float or double.
enum class va_class { integer, integer_pair, floating };

// The class of a type va_arg takes, or none for one that no target here
// passes through "..." as itself (an aggregate comes as a pointer to a copy).
std::optional<va_class> classify(llvm::Type* type);

struct va_lowering {
    std::uint64_t size;   // of the target's va_list
    std::uint64_t align;  // and its alignment
    // Emits at b's insertion point the address of the next argument of
    // class c in the list at `list` (an i8*), and advances the list. The
    // code may branch: b is left where the address is known.
    llvm::Value* (*next)(llvm::IRBuilder<>& b, llvm::Value* list, va_class c);
};

const va_lowering& va_lowering_for(host::va_abi abi);

// The ABIs, one a file.
llvm::Value* next_x86_64(llvm::IRBuilder<>& b, llvm::Value* list, va_class c);
llvm::Value* next_aapcs64(llvm::IRBuilder<>& b, llvm::Value* list, va_class c);
llvm::Value* next_riscv64(llvm::IRBuilder<>& b, llvm::Value* list, va_class c);

// Helpers the three share.
namespace va {
// The field of the list at offset, as a pointer to type.
llvm::Value* field(llvm::IRBuilder<>& b, llvm::Value* list, std::uint64_t offset, llvm::Type* type);
// p rounded up to a multiple of n (a power of two).
llvm::Value* align_up(llvm::IRBuilder<>& b, llvm::Value* p, std::uint64_t n);
// p + n bytes.
llvm::Value* advance(llvm::IRBuilder<>& b, llvm::Value* p, llvm::Value* n);
llvm::Value* advance(llvm::IRBuilder<>& b, llvm::Value* p, std::uint64_t n);
// The next argument in memory, as every target here lays the arguments out
// there: at the pointer held at `at`, in a slot of 8 bytes (two, 16-byte
// aligned, for an integer pair), which the pointer then moves past.
llvm::Value* next_slot(llvm::IRBuilder<>& b, llvm::Value* at, va_class c);
// Cuts the current block at b's insertion point and gives back the block
// that follows, holding the rest; the current block is left without a
// terminator, for the caller's branch.
llvm::BasicBlock* split_here(llvm::IRBuilder<>& b);
// A new block before `before`.
llvm::BasicBlock* block(llvm::IRBuilder<>& b, const char* name, llvm::BasicBlock* before);
// In `join`, before the rest: the address that each of the two blocks
// (which branch to join) computed.
llvm::Value* join(llvm::IRBuilder<>& b, llvm::BasicBlock* join, llvm::Value* a, llvm::BasicBlock* from_a,
                  llvm::Value* c, llvm::BasicBlock* from_c);
}  // namespace va

}  // namespace xlat386

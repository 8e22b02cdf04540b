/*
 * Sorts va_arg types into classes, picks the target's row of list layout and emitter, and builds
 * the IR those emitters share. A class from classify is what a row's `next` takes. An emitter that
 * branches calls split_here first, makes its blocks before the one given back, ends each with a
 * branch to it, and closes with join.
 */
#include "xlat386/va_abi.h"

namespace xlat386 {

std::optional<va_class> classify(llvm::Type* type) {
    if (type->isPointerTy()) return va_class::integer;
    if (type->isIntegerTy()) {
        unsigned bits = type->getIntegerBitWidth();
        // Narrower integers share the 8-byte class; a width between 65 and 127 bits, or above 128,
        // has none.
        if (bits <= 64) return va_class::integer;
        if (bits == 128) return va_class::integer_pair;
        return std::nullopt;
    }
    if (type->isFloatTy() || type->isDoubleTy()) return va_class::floating;
    return std::nullopt;
}

const va_lowering& va_lowering_for(host::va_abi abi) {
    // The sizes are the sums of the list's fields: 4+4+8+8 = 24 here, 8+8+8+4+4 = 32 for AAPCS64,
    // one pointer for RV64. The rows are static because a reference to one is returned.
    static constexpr va_lowering x86_64{24, 8, next_x86_64};
    static constexpr va_lowering aapcs64{32, 8, next_aapcs64};
    static constexpr va_lowering riscv64{8, 8, next_riscv64};
    switch (abi) {
    case host::va_abi::x86_64: return x86_64;
    case host::va_abi::aapcs64: return aapcs64;
    case host::va_abi::riscv64: break;
    }
    return riscv64;
}

namespace va {

llvm::Value* field(llvm::IRBuilder<>& b, llvm::Value* list, std::uint64_t offset, llvm::Type* type) {
    llvm::Value* at = b.CreateConstInBoundsGEP1_64(b.getInt8Ty(), list, offset);
    return b.CreateBitCast(at, type->getPointerTo());
}

llvm::Value* align_up(llvm::IRBuilder<>& b, llvm::Value* p, std::uint64_t n) {
    llvm::Value* bits = b.CreatePtrToInt(p, b.getInt64Ty());
    // Adding n - 1 and clearing the low bits leaves a multiple as it is: for n = 16, 8 becomes 23
    // and then 16, while 16 becomes 31 and then 16.
    bits = b.CreateAnd(b.CreateAdd(bits, b.getInt64(n - 1)), b.getInt64(~(n - 1)));
    return b.CreateIntToPtr(bits, b.getInt8PtrTy());
}

llvm::Value* advance(llvm::IRBuilder<>& b, llvm::Value* p, llvm::Value* n) { return b.CreateGEP(b.getInt8Ty(), p, n); }

llvm::Value* advance(llvm::IRBuilder<>& b, llvm::Value* p, std::uint64_t n) {
    return b.CreateConstGEP1_64(b.getInt8Ty(), p, n);
}

llvm::Value* next_slot(llvm::IRBuilder<>& b, llvm::Value* at, va_class c) {
    bool pair = c == va_class::integer_pair;
    llvm::Value* p = b.CreateAlignedLoad(b.getInt8PtrTy(), at, llvm::Align(8));
    // Aligned before the store, so that the padding is skipped for later arguments too: from
    // 0x1008 a pair is read at 0x1010 and the list moves on to 0x1020.
    if (pair) p = align_up(b, p, 16);
    b.CreateAlignedStore(advance(b, p, pair ? 16 : 8), at, llvm::Align(8));
    return p;
}

llvm::BasicBlock* split_here(llvm::IRBuilder<>& b) {
    llvm::BasicBlock* here = b.GetInsertBlock();
    llvm::BasicBlock* rest = here->splitBasicBlock(b.GetInsertPoint(), "va.next");
    // splitBasicBlock ends the first half with a plain branch to the second, which would stand
    // before the caller's own.
    here->getTerminator()->eraseFromParent();
    b.SetInsertPoint(here);
    return rest;
}

llvm::BasicBlock* block(llvm::IRBuilder<>& b, const char* name, llvm::BasicBlock* before) {
    return llvm::BasicBlock::Create(b.getContext(), name, before->getParent(), before);
}

llvm::Value* join(llvm::IRBuilder<>& b, llvm::BasicBlock* join, llvm::Value* a, llvm::BasicBlock* from_a,
                  llvm::Value* c, llvm::BasicBlock* from_c) {
    // A phi must head its block. b is left right after it, before the code that was split off, so
    // that code can use the address.
    b.SetInsertPoint(join, join->begin());
    llvm::PHINode* phi = b.CreatePHI(a->getType(), 2);
    phi->addIncoming(a, from_a);
    phi->addIncoming(c, from_c);
    return phi;
}

}  // namespace va
}  // namespace xlat386

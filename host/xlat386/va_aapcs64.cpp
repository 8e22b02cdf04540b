// The AAPCS64 list: {ptr stack, ptr gr_top, ptr vr_top, i32 gr_offs, i32
// vr_offs}. The offsets count up from minus the size of the saved
// registers to 0: while negative, the next argument is at top + offset
// (8-byte general registers, 16-byte vector registers, a 16-byte integer
// in an even pair); once they reach 0, arguments are on the stack, in
// 8-byte slots (16-byte aligned for a 16-byte integer).
#include "xlat386/va_abi.h"

namespace xlat386 {

llvm::Value* next_aapcs64(llvm::IRBuilder<>& b, llvm::Value* list, va_class c) {
    bool fp = c == va_class::floating;
    bool pair = c == va_class::integer_pair;
    std::int32_t size = fp || pair ? 16 : 8;  // of the registers it takes
    llvm::Value* offset_at = va::field(b, list, fp ? 28 : 24, b.getInt32Ty());
    llvm::Value* offset = b.CreateAlignedLoad(b.getInt32Ty(), offset_at, llvm::Align(4));
    llvm::Value* spent = b.CreateICmpSGE(offset, b.getInt32(0));
    llvm::BasicBlock* rest = va::split_here(b);
    llvm::BasicBlock* maybe = va::block(b, "va.maybe_regs", rest);
    llvm::BasicBlock* regs = va::block(b, "va.regs", rest);
    llvm::BasicBlock* stack = va::block(b, "va.stack", rest);
    b.CreateCondBr(spent, stack, maybe);

    // The offset moves past the argument even when it then lies on the
    // stack: later arguments are there too.
    b.SetInsertPoint(maybe);
    llvm::Value* at = pair ? b.CreateAnd(b.CreateAdd(offset, b.getInt32(15)), b.getInt32(-16)) : offset;
    llvm::Value* next = b.CreateAdd(at, b.getInt32(size));
    b.CreateAlignedStore(next, offset_at, llvm::Align(4));
    b.CreateCondBr(b.CreateICmpSLE(next, b.getInt32(0)), regs, stack);

    b.SetInsertPoint(regs);
    llvm::Value* top =
        b.CreateAlignedLoad(b.getInt8PtrTy(), va::field(b, list, fp ? 16 : 8, b.getInt8PtrTy()), llvm::Align(8));
    llvm::Value* in_regs = va::advance(b, top, b.CreateSExt(at, b.getInt64Ty()));
    b.CreateBr(rest);

    b.SetInsertPoint(stack);
    llvm::Value* sp = va::next_slot(b, va::field(b, list, 0, b.getInt8PtrTy()), c);
    b.CreateBr(rest);

    return va::join(b, rest, in_regs, regs, sp, stack);
}

}  // namespace xlat386

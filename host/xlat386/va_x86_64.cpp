// The x86-64 System V list: {i32 gp_offset, i32 fp_offset, ptr
// overflow_arg_area, ptr reg_save_area}. The register save area holds the
// six integer registers (48 bytes), then the eight vector registers, 16
// bytes each; an argument that no longer fits in registers is in the
// overflow area, in 8-byte slots (16-byte aligned for a 16-byte integer).
#include "xlat386/va_abi.h"

namespace xlat386 {

llvm::Value* next_x86_64(llvm::IRBuilder<>& b, llvm::Value* list, va_class c) {
    bool fp = c == va_class::floating;
    std::uint64_t used = fp ? 16 : c == va_class::integer_pair ? 16 : 8;  // of the save area
    std::uint64_t last = fp ? 176 - 16 : 48 - used;                       // offset that still fits
    llvm::Value* offset_at = va::field(b, list, fp ? 4 : 0, b.getInt32Ty());
    llvm::Value* offset = b.CreateAlignedLoad(b.getInt32Ty(), offset_at, llvm::Align(4));
    llvm::Value* fits = b.CreateICmpULE(offset, b.getInt32(static_cast<std::uint32_t>(last)));
    llvm::BasicBlock* rest = va::split_here(b);
    llvm::BasicBlock* regs = va::block(b, "va.regs", rest);
    llvm::BasicBlock* memory = va::block(b, "va.memory", rest);
    b.CreateCondBr(fits, regs, memory);

    b.SetInsertPoint(regs);
    llvm::Value* save = b.CreateAlignedLoad(b.getInt8PtrTy(), va::field(b, list, 16, b.getInt8PtrTy()), llvm::Align(8));
    llvm::Value* in_regs = va::advance(b, save, b.CreateZExt(offset, b.getInt64Ty()));
    b.CreateAlignedStore(b.CreateAdd(offset, b.getInt32(static_cast<std::uint32_t>(used))), offset_at, llvm::Align(4));
    b.CreateBr(rest);

    b.SetInsertPoint(memory);
    llvm::Value* area = va::next_slot(b, va::field(b, list, 8, b.getInt8PtrTy()), c);
    b.CreateBr(rest);

    return va::join(b, rest, in_regs, regs, area, memory);
}

}  // namespace xlat386

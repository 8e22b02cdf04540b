// The RV64 list: a pointer to the next argument. Every argument takes an
// 8-byte slot (floating-point ones too: through "..." they travel in
// integer registers), a 16-byte integer an aligned pair of them.
#include "xlat386/va_abi.h"

namespace xlat386 {

llvm::Value* next_riscv64(llvm::IRBuilder<>& b, llvm::Value* list, va_class c) {
    bool pair = c == va_class::integer_pair;
    llvm::Value* at = va::field(b, list, 0, b.getInt8PtrTy());
    llvm::Value* p = b.CreateAlignedLoad(b.getInt8PtrTy(), at, llvm::Align(8));
    if (pair) p = va::align_up(b, p, 16);
    b.CreateAlignedStore(va::advance(b, p, pair ? 16 : 8), at, llvm::Align(8));
    return p;
}

}  // namespace xlat386

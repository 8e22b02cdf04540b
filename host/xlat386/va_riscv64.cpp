// The RV64 list: a pointer to the next argument. Every argument takes an
// 8-byte slot (floating-point ones too: through "..." they travel in
// integer registers), a 16-byte integer an aligned pair of them.
#include "xlat386/va_abi.h"

namespace xlat386 {

llvm::Value* next_riscv64(llvm::IRBuilder<>& b, llvm::Value* list, va_class c) {
    return va::next_slot(b, va::field(b, list, 0, b.getInt8PtrTy()), c);
}

}  // namespace xlat386

#include "common/capsule.h"

#include <llvm/Bitcode/BitcodeReader.h>
#include <llvm/Bitcode/BitcodeWriter.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/Module.h>
#include <llvm/Support/Error.h>
#include <llvm/Support/FileSystem.h>
#include <llvm/Support/MemoryBuffer.h>

#include "common/message.h"
#include "common/outfile.h"

namespace host {

std::unique_ptr<llvm::Module> read_capsule(llvm::LLVMContext& ctx, const std::string& path,
                                           void (*before_bodies)(llvm::Module&)) {
    auto buffer = llvm::MemoryBuffer::getFile(path, /*IsText=*/false, /*RequiresNullTerminator=*/false);
    if (!buffer) fatal("cannot read %s: %s", path.c_str(), buffer.getError().message().c_str());
    if (!llvm::isBitcode(reinterpret_cast<const unsigned char*>((*buffer)->getBufferStart()),
                         reinterpret_cast<const unsigned char*>((*buffer)->getBufferEnd())))
        fatal("%s is not a capsule", path.c_str());
    auto damaged = [&](llvm::Error e) {
        fatal("%s is a damaged capsule: %s", path.c_str(), llvm::toString(std::move(e)).c_str());
    };
    if (!before_bodies) {
        auto module = llvm::parseBitcodeFile((*buffer)->getMemBufferRef(), ctx);
        if (!module) damaged(module.takeError());
        return std::move(*module);
    }
    auto module = llvm::getLazyBitcodeModule((*buffer)->getMemBufferRef(), ctx);
    if (!module) damaged(module.takeError());
    before_bodies(**module);
    // Once every body is read the module no longer needs the buffer.
    if (llvm::Error e = (*module)->materializeAll()) damaged(std::move(e));
    return std::move(*module);
}

bool write_capsule(const llvm::Module& m, const std::string& path) {
    output_file out(path);
    if (!out.is_open()) return false;
    llvm::WriteBitcodeToFile(m, out.os());
    return out.commit();
}

}  // namespace host

#include "common/capsule.h"

#include <llvm/Bitcode/BitcodeReader.h>
#include <llvm/Bitcode/BitcodeWriter.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/Module.h>
#include <llvm/Support/Error.h>
#include <llvm/Support/FileSystem.h>
#include <llvm/Support/MemoryBuffer.h>
#include <llvm/Support/ToolOutputFile.h>

#include "common/message.h"

namespace host {

std::unique_ptr<llvm::Module> read_capsule(llvm::LLVMContext& ctx, const std::string& path) {
    auto buffer = llvm::MemoryBuffer::getFile(path, /*IsText=*/false, /*RequiresNullTerminator=*/false);
    if (!buffer) fatal("cannot read %s: %s", path.c_str(), buffer.getError().message().c_str());
    if (!llvm::isBitcode(reinterpret_cast<const unsigned char*>((*buffer)->getBufferStart()),
                         reinterpret_cast<const unsigned char*>((*buffer)->getBufferEnd())))
        fatal("%s is not a capsule", path.c_str());
    auto module = llvm::parseBitcodeFile((*buffer)->getMemBufferRef(), ctx);
    if (!module) fatal("%s is a damaged capsule: %s", path.c_str(), llvm::toString(module.takeError()).c_str());
    return std::move(*module);
}

bool write_capsule(const llvm::Module& m, const std::string& path) {
    std::error_code ec;
    llvm::ToolOutputFile out(path, ec, llvm::sys::fs::OF_None);
    if (ec) {
        error("cannot write %s: %s", path.c_str(), ec.message().c_str());
        return false;
    }
    llvm::WriteBitcodeToFile(m, out.os());
    out.os().close();
    if (out.os().has_error()) {
        error("cannot write %s: %s", path.c_str(), out.os().error().message().c_str());
        out.os().clear_error();
        return false;  // the output file removes itself
    }
    out.keep();
    return true;
}

}  // namespace host

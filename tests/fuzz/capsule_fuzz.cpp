// Feeds arbitrary bytes to the tools' capsule reader, as nld, xlat386 and
// nview read a file. Plain bitcode (most of what the fuzzer makes from its
// seeds) goes to LLVM's bitcode reader, which crashes on some of it: the
// reader must turn every such crash into a damaged capsule and go on. A
// capsule that reads is written back sealed, and must then read again, and
// be refused as damaged with any one byte of it changed.
#include <llvm/IR/LLVMContext.h>
#include <llvm/Support/MemoryBuffer.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/capsule.h"
#include "common/llvm_errors.h"
#include "fuzz_support.h"

namespace {

std::string name = "fuzz.j";

// LLVM's fatal errors are left to LLVM outside the reader's recovery: one
// there ends the run through exit(), which libFuzzer reports.
bool set_up() {
    fuzz::set_up();
    return true;
}

std::string sealed_copy(const llvm::Module& m) {
    std::string path = std::string(fuzz::scratch) + "/sealed.j";
    if (!host::write_capsule(m, path)) std::abort();
    auto bytes = llvm::MemoryBuffer::getFile(path);
    if (!bytes) std::abort();
    return (*bytes)->getBuffer().str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = set_up();
    (void)ready;
    auto* ctx = new llvm::LLVMContext;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    host::capsule_module read = host::parse_capsule(*ctx, bytes, name);
    // After a crash the context is in whatever state the reader left it:
    // freeing it may crash in turn, and then it is left as it is. (Left
    // every time, the contexts of a minute's run take gigabytes.)
    if (read.crashed) {
        std::string why;
        host::run_recovering([&] { delete ctx; }, why);
        fuzz::empty_scratch();
        return 0;
    }
    if (read.module) {
        std::string sealed = sealed_copy(*read.module);
        host::capsule_module again = host::parse_capsule(*ctx, sealed, name);
        if (again.kind != host::capsule_kind::sealed || !again.module) std::abort();
        std::size_t at = std::hash<std::string_view>{}(bytes) % sealed.size();
        sealed[at] = static_cast<char>(sealed[at] ^ (1 + size % 255));
        if (host::inspect_capsule(sealed).kind != host::capsule_kind::damaged) std::abort();
    }
    read.module.reset();
    delete ctx;
    fuzz::empty_scratch();
    return 0;
}

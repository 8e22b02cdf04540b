// nld: links capsules with the capsule libraries into a target-dependent
// capsule, or merges capsules into one.
//
//   nld [-a] [-k tag name] [-Ldir]... [-lname]... -o output input...
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/Module.h>
#include <llvm/Linker/Linker.h>

#include <string>
#include <vector>

#include "common/capsule.h"
#include "common/message.h"

int main(int argc, char** argv) {
    host::set_tool_name(argv[0]);
    std::string output;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        std::string_view w = argv[i];
        if (w == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (w == "-k" && i + 2 < argc)
            i += 2;
        else if (!w.empty() && w[0] != '-')
            inputs.emplace_back(w);
    }
    if (output.empty() || inputs.empty()) host::fatal("usage: nld [options] -o output input...");
    llvm::LLVMContext ctx;
    auto first = host::read_capsule(ctx, inputs[0]);
    llvm::Linker linker(*first);
    for (std::size_t i = 1; i < inputs.size(); ++i)
        if (linker.linkInModule(host::read_capsule(ctx, inputs[i])))
            host::fatal("cannot link %s", inputs[i].c_str());
    return host::write_capsule(*first, output) ? 0 : 1;
}

// nview: writes a capsule as notation text.
//
//   nview [-g] [options] input output
#include <llvm/IR/DebugInfo.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/Module.h>
#include <llvm/Support/FileSystem.h>
#include <llvm/Support/ToolOutputFile.h>

#include <string>
#include <vector>

#include "common/capsule.h"
#include "common/message.h"

int main(int argc, char** argv) {
    host::set_tool_name(argv[0]);
    std::vector<std::string> files;
    bool debug = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view w = argv[i];
        if (w == "-g")
            debug = true;
        else if (!w.empty() && w[0] != '-')
            files.emplace_back(w);
    }
    if (files.size() != 2) host::fatal("usage: nview [-g] input output");
    llvm::LLVMContext ctx;
    auto m = host::read_capsule(ctx, files[0]);
    if (!debug) llvm::StripDebugInfo(*m);
    std::error_code ec;
    llvm::ToolOutputFile out(files[1], ec, llvm::sys::fs::OF_Text);
    if (ec) host::fatal("cannot write %s: %s", files[1].c_str(), ec.message().c_str());
    m->print(out.os(), nullptr);
    out.keep();
    return 0;
}

#include "xlat386/parts.h"

#include <llvm/ADT/SmallString.h>
#include <llvm/Analysis/TargetLibraryInfo.h>
#include <llvm/Analysis/TargetTransformInfo.h>
#include <llvm/Bitcode/BitcodeReader.h>
#include <llvm/Bitcode/BitcodeWriter.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/LegacyPassManager.h>
#include <llvm/IR/Module.h>
#include <llvm/Support/FileSystem.h>
#include <llvm/Support/MemoryBuffer.h>
#include <llvm/Support/Process.h>
#include <llvm/Support/Program.h>
#include <llvm/Support/Signals.h>
#include <llvm/Support/ThreadPool.h>
#include <llvm/Support/raw_ostream.h>
#include <llvm/Target/TargetMachine.h>
#include <llvm/Transforms/Utils/SplitModule.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/llvm_errors.h"
#include "common/message.h"

namespace xlat386 {
namespace {

// A part's worth of instructions (a second or so of one thread's code
// generation), and the most parts: past a few, the split and the join cost
// more than the threads win.
constexpr std::uint64_t part_size = 20000;
constexpr unsigned most_parts = 8;

// Temporary files, removed when the generation ends, whatever its end (a
// signal too).
struct temporaries {
    std::vector<std::string> paths;

    temporaries() = default;
    temporaries(const temporaries&) = delete;
    temporaries& operator=(const temporaries&) = delete;
    ~temporaries() {
        for (const std::string& p : paths) {
            llvm::sys::fs::remove(p);
            llvm::sys::DontRemoveFileOnSignal(p);
        }
    }

    // A new file's path; empty when none can be made.
    std::string make(const char* suffix) {
        llvm::SmallString<128> path;
        int fd = -1;
        if (llvm::sys::fs::createTemporaryFile("xlat386-part", suffix, fd, path)) return "";
        llvm::sys::Process::SafelyCloseFileDescriptor(fd);
        llvm::sys::RemoveFileOnSignal(path);
        paths.emplace_back(path);
        return paths.back();
    }
};

// The names of the module's local definitions as the object's symbols
// spell them, every one named first: the split would make them external.
std::vector<std::string> local_names(llvm::Module& m) {
    std::vector<std::string> names;
    for (llvm::GlobalValue& g : m.global_values()) {
        if (!g.hasLocalLinkage()) continue;
        if (!g.hasName()) g.setName("wyc.unnamed");
        llvm::StringRef name = g.getName();
        name.consume_front("\1");  // an assembler name, as the source spelled it
        names.push_back(name.str());
    }
    return names;
}

// The system's tools that join the parts.
constexpr llvm::StringLiteral joiners[] = {"ld", "objcopy"};

bool run_tool(llvm::StringRef tool, const std::vector<llvm::StringRef>& args, const std::string& file) {
    llvm::ErrorOr<std::string> path = llvm::sys::findProgramByName(tool);
    if (!path) {
        host::error("%s: cannot join the parts of its code: no %s", file.c_str(), tool.str().c_str());
        return false;
    }
    std::vector<llvm::StringRef> argv = {*path};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string why;
    int status = llvm::sys::ExecuteAndWait(*path, argv, llvm::None, {}, 0, 0, &why);
    if (status != 0) {
        host::error("%s: cannot join the parts of its code: %s failed%s%s", file.c_str(), tool.str().c_str(),
                    why.empty() ? "" : ": ", why.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool can_join_parts() {
    return llvm::all_of(joiners, [](llvm::StringRef t) { return static_cast<bool>(llvm::sys::findProgramByName(t)); });
}

unsigned code_parts(const llvm::Module& m) {
    std::uint64_t instructions = 0;
    for (const llvm::Function& f : m)
        if (!f.isDeclaration()) instructions += f.getInstructionCount();
    return static_cast<unsigned>(std::clamp<std::uint64_t>(instructions / part_size, 1, most_parts));
}

bool generate_in_parts(llvm::Module& m, unsigned parts, unsigned threads,
                       const std::function<std::unique_ptr<llvm::TargetMachine>()>& machine,
                       const llvm::TargetLibraryInfoImpl& tlii, llvm::raw_pwrite_stream& os, const std::string& file) {
    std::vector<std::string> locals = local_names(m);
    // Each part goes through bitcode into a context of its own: a context
    // is for one thread at a time.
    std::vector<llvm::SmallVector<char, 0>> bitcode;
    llvm::SplitModule(m, parts, [&](std::unique_ptr<llvm::Module> part) {
        bitcode.emplace_back();
        llvm::raw_svector_ostream out(bitcode.back());
        llvm::WriteBitcodeToFile(*part, out);
    });
    temporaries temps;
    std::vector<std::unique_ptr<llvm::LLVMContext>> contexts;
    std::vector<std::unique_ptr<llvm::TargetMachine>> machines;
    std::vector<std::string> objects;
    for (std::size_t i = 0; i < bitcode.size(); ++i) {
        objects.push_back(temps.make("o"));
        if (objects.back().empty()) {
            host::error("%s: cannot make a temporary file for a part of its code", file.c_str());
            return false;
        }
        contexts.push_back(std::make_unique<llvm::LLVMContext>());
        contexts.back()->setDiscardValueNames(true);
        host::route_llvm_errors(*contexts.back(), file);
        machines.push_back(machine());
        // The linker's relocatable link knows no table of address-taken
        // functions: it would keep one whose symbol numbers are wrong.
        machines.back()->Options.EmitAddrsig = false;
    }
    // The whole module's code is in the parts now: it goes, and the parts
    // are read where it was (a thread's allocations come from memory of its
    // own), which keeps the peak of memory down.
    for (llvm::Function& f : m) f.deleteBody();
    std::vector<std::string> failures(bitcode.size());
    std::vector<std::unique_ptr<llvm::Module>> modules;
    for (std::size_t i = 0; i < bitcode.size(); ++i) {
        llvm::StringRef bytes(bitcode[i].data(), bitcode[i].size());
        auto part = llvm::parseBitcodeFile(llvm::MemoryBufferRef(bytes, file), *contexts[i]);
        if (!part) {
            host::error("%s: %s", file.c_str(), llvm::toString(part.takeError()).c_str());
            return false;
        }
        modules.push_back(std::move(*part));
        bitcode[i] = {};
    }
    {
        llvm::ThreadPool pool(llvm::hardware_concurrency(std::min(threads, static_cast<unsigned>(modules.size()))));
        for (std::size_t i = 0; i < modules.size(); ++i)
            pool.async([&, i] {
                std::error_code ec;
                llvm::raw_fd_ostream out(objects[i], ec);
                if (ec) {
                    failures[i] = ec.message();
                    return;
                }
                llvm::legacy::PassManager pm;
                pm.add(llvm::createTargetTransformInfoWrapperPass(machines[i]->getTargetIRAnalysis()));
                pm.add(new llvm::TargetLibraryInfoWrapperPass(tlii));
                if (machines[i]->addPassesToEmitFile(pm, out, nullptr, llvm::CGFT_ObjectFile)) {
                    failures[i] = "cannot generate code for this target";
                    return;
                }
                pm.run(*modules[i]);
            });
        pool.wait();
    }
    for (const std::string& f : failures)
        if (!f.empty()) host::error("%s: %s", file.c_str(), f.c_str());
    if (host::error_count()) return false;

    const std::string joined = temps.make("o"), list = temps.make("txt"), local = temps.make("o");
    if (joined.empty() || list.empty() || local.empty()) {
        host::error("%s: cannot make a temporary file to join the parts of its code", file.c_str());
        return false;
    }
    {
        std::error_code ec;
        llvm::raw_fd_ostream names(list, ec);
        for (const std::string& n : locals) names << n << '\n';
        if (ec || names.has_error()) {
            names.clear_error();
            host::error("%s: cannot write the list of its local names", file.c_str());
            return false;
        }
    }
    std::vector<llvm::StringRef> link = {"-r", "-o", joined};
    link.insert(link.end(), objects.begin(), objects.end());
    if (!run_tool("ld", link, file)) return false;
    // objcopy takes an empty list for an unreadable one.
    std::string localise = "--localize-symbols=" + list;
    if (!locals.empty() && !run_tool("objcopy", {localise, joined, local}, file)) return false;
    auto object = llvm::MemoryBuffer::getFile(locals.empty() ? joined : local);
    if (!object) {
        host::error("%s: cannot read the joined parts of its code: %s", file.c_str(),
                    object.getError().message().c_str());
        return false;
    }
    os << (*object)->getBuffer();
    return true;
}

}  // namespace xlat386

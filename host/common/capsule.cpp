#include "common/capsule.h"

#include <sys/resource.h>
#include <unistd.h>

#include <llvm/ADT/SmallVector.h>
#include <llvm/Bitcode/BitcodeReader.h>
#include <llvm/Bitcode/BitcodeWriter.h>
#include <llvm/Config/llvm-config.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/Module.h>
#include <llvm/IR/Verifier.h>
#include <llvm/Support/Error.h>
#include <llvm/Support/Signals.h>
#include <llvm/Support/raw_ostream.h>
#include <llvm/Support/xxhash.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>

#include "common/llvm_errors.h"
#include "common/message.h"
#include "common/outfile.h"

namespace host {
namespace {

constexpr std::string_view wrapper_magic("\xDE\xC0\x17\x0B", 4);
constexpr std::string_view bitcode_magic("BC\xC0\xDE", 4);
constexpr std::string_view seal_tag = "NUV1";
constexpr std::size_t header_size = 32;
constexpr std::size_t length_at = 12, tag_at = 20, checksum_at = 24;

std::uint64_t little_endian(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = size; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void put_little_endian(char* at, std::uint64_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i, value >>= 8) at[i] = static_cast<char>(value & 0xff);
}

// The header of a sealed capsule of this bitcode.
std::string seal(std::string_view bitcode) {
    std::string header(header_size, '\0');
    header.replace(0, wrapper_magic.size(), wrapper_magic);
    put_little_endian(&header[8], header_size, 4);
    put_little_endian(&header[length_at], bitcode.size(), 4);
    header.replace(tag_at, seal_tag.size(), seal_tag);
    put_little_endian(&header[checksum_at], llvm::xxHash64(llvm::StringRef(bitcode.data(), bitcode.size())), 8);
    return header;
}

bool write_sealed(std::string_view bitcode, const std::string& path) {
    // The wrapper's length is a 32-bit word.
    if (bitcode.size() > UINT32_MAX) {
        error("cannot write %s: a capsule holds at most 4 GiB of bitcode", path.c_str());
        return false;
    }
    output_file out(path);
    if (!out.is_open()) return false;
    out.os() << seal(bitcode) << bitcode;
    return out.commit();
}

llvm::MemoryBufferRef bitcode_of(const capsule_file& file) {
    return {llvm::StringRef(file.bitcode.data(), file.bitcode.size()), file.path};
}

capsule_bytes damage(std::string why) { return {capsule_kind::damaged, {}, std::move(why)}; }

capsule_bytes inspect_sealed(std::string_view file) {
    if (file.size() < header_size)
        return damage("cut short: " + std::to_string(file.size()) + " bytes, less than its header");
    if (!file.starts_with(wrapper_magic) || little_endian(file, 4, 4) != 0 ||
        little_endian(file, 8, 4) != header_size || little_endian(file, 16, 4) != 0 ||
        file.substr(tag_at, seal_tag.size()) != seal_tag)
        return damage("its header is damaged");
    std::string_view bitcode = file.substr(header_size);
    std::uint64_t length = little_endian(file, length_at, 4);
    if (bitcode.size() != length)
        return damage(std::to_string(bitcode.size()) + " bytes of bitcode where its header says " +
                      std::to_string(length));
    if (little_endian(file, checksum_at, 8) != llvm::xxHash64(llvm::StringRef(bitcode.data(), bitcode.size())))
        return damage("its checksum does not match its contents");
    return {capsule_kind::sealed, bitcode, {}};
}

}  // namespace

[[noreturn]] void damaged(const std::string& path, std::string why) {
    // Leaves as from a fatal error of LLVM: what was read may have left the
    // process in any state, so no destructor runs; the unfinished outputs
    // are registered for removal on a signal.
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    error("%s is a damaged capsule: %s", path.c_str(), why.c_str());
    llvm::sys::RunInterruptHandlers();
    std::_Exit(1);
}

namespace {

// The address space an unsealed capsule of this many bytes may take beyond
// what the tool already has: a damaged count in one makes LLVM's reader ask
// for gigabytes, which the system would give until it runs out.
rlim_t reading_budget(std::size_t bytes) { return (rlim_t{256} << 20) + 64 * static_cast<rlim_t>(bytes); }

// Bounds the address space to its size now plus budget; returns the limit
// to restore, or nothing when the size cannot be known.
std::optional<rlimit> bound_address_space(rlim_t budget) {
    rlimit old;
    unsigned long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    bool known = statm && std::fscanf(statm, "%lu", &pages) == 1;
    if (statm) std::fclose(statm);
    if (!known || ::getrlimit(RLIMIT_AS, &old) != 0) return std::nullopt;
    rlimit bounded = old;
    rlim_t wanted = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + budget;
    if (old.rlim_cur != RLIM_INFINITY && old.rlim_cur <= wanted) return std::nullopt;
    bounded.rlim_cur = wanted;
    if (::setrlimit(RLIMIT_AS, &bounded) != 0) return std::nullopt;
    return old;
}

std::string first_line(std::string text) {
    text = text.substr(0, text.find('\n'));
    return text;
}

// The callback of read_capsule, if any.
using bodies_callback = void (*)(llvm::Module&);

// A plain capsule's bitcode, read whole and verified where nothing LLVM's
// reader or verifier (nor what before_bodies does with what it reads) can
// take the process down.
capsule_module read_plain(llvm::LLVMContext& ctx, llvm::MemoryBufferRef bitcode,
                          bodies_callback before_bodies = nullptr) {
    capsule_module read{nullptr, capsule_kind::damaged, {}, false};
    std::optional<rlimit> unbounded = bound_address_space(reading_budget(bitcode.getBufferSize()));
    bool finished = run_recovering(
        [&] {
            auto parsed = llvm::getLazyBitcodeModule(bitcode, ctx);
            if (!parsed) {
                read.why = llvm::toString(parsed.takeError());
                return;
            }
            if (before_bodies) before_bodies(**parsed);
            if (llvm::Error e = (*parsed)->materializeAll()) {
                read.why = llvm::toString(std::move(e));
                return;
            }
            std::string broken;
            llvm::raw_string_ostream os(broken);
            bool debug_info_broken = false;
            if (llvm::verifyModule(**parsed, &os, &debug_info_broken)) {
                read.why = "it holds no valid module: " + first_line(os.str());
                return;
            }
            read.module = std::move(*parsed);
            read.kind = capsule_kind::plain;
        },
        read.why);
    if (unbounded) ::setrlimit(RLIMIT_AS, &*unbounded);
    read.crashed = !finished;
    return read;
}

// The module of a capsule's bitcode, read whole.
capsule_module read_whole(llvm::LLVMContext& ctx, const capsule_file& file, bodies_callback before_bodies = nullptr) {
    if (!file.sealed) return read_plain(ctx, bitcode_of(file), before_bodies);
    auto module = llvm::getLazyBitcodeModule(bitcode_of(file), ctx);
    if (!module) return {nullptr, capsule_kind::damaged, llvm::toString(module.takeError()), false};
    if (before_bodies) before_bodies(**module);
    if (llvm::Error e = read_bodies(**module, file))
        return {nullptr, capsule_kind::damaged, llvm::toString(std::move(e)), false};
    return {std::move(*module), capsule_kind::sealed, {}, false};
}

}  // namespace

llvm::Error read_bodies(llvm::Module& m, const capsule_file& file) {
    if (llvm::Error e = m.materializeMetadata()) return e;
    // Read whole, a module with debugging information ends with a run of
    // the whole verifier (LLVM's upgrade of that information), a tenth of an
    // unoptimised install. Sealed by a tool on this LLVM, the module is what
    // its writer wrote, which nothing needs to upgrade: the bodies alone are
    // read. Any other is upgraded as LLVM upgrades it.
    llvm::Expected<std::string> producer = llvm::getBitcodeProducerString(bitcode_of(file));
    if (!producer) return producer.takeError();
    if (!file.sealed || *producer != "LLVM" LLVM_VERSION_STRING) return m.materializeAll();
    for (llvm::Function& f : m)
        if (llvm::Error e = f.materialize()) return e;
    return llvm::Error::success();
}

capsule_bytes inspect_capsule(std::string_view file) {
    bool wrapped = file.starts_with(wrapper_magic);
    // The offset of the bitcode or the tag is one of a sealed capsule's, so
    // one changed byte anywhere in the header still leaves it known.
    if ((wrapped && (file.size() < length_at || little_endian(file, 8, 4) == header_size)) ||
        (file.size() >= tag_at + seal_tag.size() && file.substr(tag_at, seal_tag.size()) == seal_tag))
        return inspect_sealed(file);
    if (file.size() < bitcode_magic.size() && (wrapper_magic.starts_with(file) || bitcode_magic.starts_with(file)))
        return damage(file.empty() ? "empty" : "cut short: " + std::to_string(file.size()) + " bytes");
    if (wrapped || file.starts_with(bitcode_magic)) return {capsule_kind::plain, file, {}};
    return {capsule_kind::foreign, {}, {}};
}

capsule_file load_capsule(const std::string& path) {
    auto buffer = llvm::MemoryBuffer::getFile(path, /*IsText=*/false, /*RequiresNullTerminator=*/false);
    if (!buffer) fatal("cannot read %s: %s", path.c_str(), buffer.getError().message().c_str());
    capsule_file file{path, std::move(*buffer), {}, false};
    capsule_bytes inspected = inspect_capsule(file.bytes->getBuffer());
    switch (inspected.kind) {
    case capsule_kind::foreign: fatal("%s is not a capsule", path.c_str());
    case capsule_kind::damaged: damaged(path, inspected.why);
    case capsule_kind::sealed:
    case capsule_kind::plain: break;
    }
    file.bitcode = inspected.bitcode;
    file.sealed = inspected.kind == capsule_kind::sealed;
    return file;
}

capsule_module parse_capsule(llvm::LLVMContext& ctx, std::string_view bytes, const std::string& name) {
    capsule_bytes inspected = inspect_capsule(bytes);
    if (inspected.kind == capsule_kind::foreign || inspected.kind == capsule_kind::damaged)
        return {nullptr, inspected.kind, inspected.why, false};
    capsule_file file{name, nullptr, inspected.bitcode, inspected.kind == capsule_kind::sealed};
    return read_whole(ctx, file);
}

std::unique_ptr<llvm::Module> open_capsule(llvm::LLVMContext& ctx, const capsule_file& file) {
    if (!file.sealed) {
        capsule_module read = read_plain(ctx, bitcode_of(file));
        if (!read.module) damaged(file.path, read.why);
        return std::move(read.module);
    }
    // The metadata (most of a capsule with debugging information) only
    // when the bodies are read: a capsule that is copied as it is needs
    // none of it.
    auto module = llvm::getLazyBitcodeModule(bitcode_of(file), ctx, /*ShouldLazyLoadMetadata=*/true);
    if (!module) damaged(file.path, llvm::toString(module.takeError()));
    return std::move(*module);
}

std::unique_ptr<llvm::Module> read_capsule(llvm::LLVMContext& ctx, const std::string& path,
                                           void (*before_bodies)(llvm::Module&)) {
    // The file stays with the module, whose reader reads from it to the end
    // (read_bodies), in place.
    static std::deque<capsule_file> files;
    capsule_file& file = files.emplace_back(load_capsule(path));
    capsule_module read = read_whole(ctx, file, before_bodies);
    if (!read.module) damaged(path, read.why);
    return std::move(read.module);
}

bool write_capsule(const llvm::Module& m, const std::string& path) {
    // LLVM's writer adds a wrapper of its own for some targets; the writer
    // beneath it adds none.
    llvm::SmallVector<char, 0> buffer;
    llvm::BitcodeWriter writer(buffer);
    writer.writeModule(m);
    writer.writeSymtab();
    writer.writeStrtab();
    return write_sealed(std::string_view(buffer.data(), buffer.size()), path);
}

bool copy_capsule(const capsule_file& file, const std::string& path) { return write_sealed(file.bitcode, path); }

}  // namespace host

// The targets a portable capsule installs on, and what the installer must
// know of each to give the capsule its ABI.
//
// A portable capsule is produced once, for the portable target: LP64,
// little-endian, every aggregate passed byval and returned sret, va_arg as
// the IR instruction on a 16-byte list. nld gives it the triple and data
// layout of the target it links for and marks the functions it brings
// (portable_mark); the installer then lowers those functions to the
// target's ABI. The facts below are the ones clang 14 uses for each target
// at -O2, so that a portable capsule and the API library compiled by clang
// for the same target agree on every choice made outside the C text.
#pragma once

#include <llvm/ADT/StringRef.h>

#include <string_view>

namespace host {

inline constexpr std::string_view portable_triple = "le64-unknown-unknown";

// The data layout the producer gives the portable target in place of its
// own, which aligns 64-bit and wider integers on 4 bytes and vectors below
// their size. The layouts of the structs the producer writes (where clang
// puts explicit padding, packs a struct, or gives a run of bit-fields a
// byte array for storage) follow from the alignments of their member types:
// with these the targets' own, aarch64's and riscv64's for every integer
// and x86-64's up to 64 bits, a struct laid out for C is laid out alike on
// each target. LLVM's x86-64 layout aligns wider integers on 8 bytes, below
// the C ABI's 16: a struct aligned on 16 bytes that holds one can leave a
// gap of 8 bytes or more before a member or at its end, which x86-64 closes;
// retarget refuses it there.
inline constexpr std::string_view portable_datalayout = "e-m:e-i64:64-i128:128-n8:16:32:64-S128";

// The function attribute of the functions whose ABI is still the portable
// target's: set by whoever retargets a portable capsule, removed by the
// installer once it has lowered them.
inline constexpr std::string_view portable_mark = "wyc-portable";

// The bindings of an API library (the glue between the API and one target's
// C library) are named with this prefix. Linked into a capsule, each is
// made local to it: every object carries the few it uses, inlined.
inline constexpr std::string_view binding_prefix = "__nuv_";

// How each target's variable argument list is laid out and read.
enum class va_abi {
    x86_64,   // {i32 gp_offset, i32 fp_offset, ptr overflow_area, ptr reg_save_area}, 24 bytes
    aapcs64,  // {ptr stack, ptr gr_top, ptr vr_top, i32 gr_offs, i32 vr_offs}, 32 bytes
    riscv64,  // a pointer to the next 8-byte slot
};

// What the target's ABI does with the extension attributes of small integer
// parameters and results (signext, zeroext), which the portable target puts
// on every type narrower than int.
enum class extension {
    keep,            // as the portable target says (x86-64: extended to 32 bits)
    none,            // the caller extends nothing, the callee assumes nothing (AAPCS64)
    sign_extend_32,  // and every 32-bit integer is sign-extended to 64 bits (RV64)
};

// How an aggregate of 9 to 16 bytes passes in two registers: as two
// arguments (x86-64, where either may go to the stack alone) or as one
// array of two, which stays whole (AAPCS64, RV64), as clang passes it.
enum class pair { split, array };

struct target {
    std::string_view triple;
    std::string_view datalayout;
    std::string_view cpu;            // "target-cpu"; empty: none
    std::string_view tune_cpu;       // "tune-cpu"; empty: none
    std::string_view features;       // "target-features"
    std::string_view frame_pointer;  // "frame-pointer" where the capsule asked for none kept
    std::string_view abi;            // the "target-abi" module flag; empty: none
    va_abi va;
    extension ext;
    pair pairs;
};

inline constexpr target targets[] = {
    {"x86_64-pc-linux-gnu", "e-m:e-p270:32:32-p271:32:32-p272:64:64-i64:64-f80:128-n8:16:32:64-S128", "x86-64",
     "generic", "+cx8,+fxsr,+mmx,+sse,+sse2,+x87", "none", "", va_abi::x86_64, extension::keep, pair::split},
    {"aarch64-unknown-linux-gnu", "e-m:e-i8:8:32-i16:16:32-i64:64-i128:128-n32:64-S128", "generic", "",
     "+neon,+outline-atomics,+v8a", "non-leaf", "", va_abi::aapcs64, extension::none, pair::array},
    {"riscv64-unknown-linux-gnu", "e-m:e-p:64:64-i64:64-i128:128-n64-S128", "", "", "+64bit,+a,+c,+d,+f,+m", "none",
     "lp64d", va_abi::riscv64, extension::sign_extend_32, pair::array},
};

// Whether a triple names the portable target.
bool is_portable(llvm::StringRef triple);

// Whether two triples name one target: vendors differ between spellings of
// one target; nothing else may.
bool same_target(llvm::StringRef a, llvm::StringRef b);

// The target a triple names, or null when a portable capsule cannot be
// installed for it.
const target* find_target(llvm::StringRef triple);

}  // namespace host

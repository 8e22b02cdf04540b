// Small aggregates in registers, as every target here passes them.
//
// The portable target passes every struct and union byval and returns each
// through an sret pointer: on a target, memory where a C compiler uses
// registers. An aggregate of at most 16 bytes (aligned to at most 8) goes
// instead as the target's C compiler passes one of integers: in one 64-bit
// register, or two (targets.h, pair); one returned comes back in one or two
// registers. The rule reads only the IR signature, so every capsule applies
// it alike to a function and to each call of it, and a function of native
// code that takes such an aggregate of integers takes it the same way.
#pragma once

namespace llvm {
class Module;
}  // namespace llvm

namespace host {
struct target;
}  // namespace host

namespace xlat386 {

// Rewrites every function of m that takes or gives a small aggregate, and
// every call of one.
void pass_small_aggregates_in_registers(llvm::Module& m, const host::target& t);

}  // namespace xlat386

// The installer's lowering of portable code to each target's ABI
// (xlat386/portable.h), and the retargeting before it (common/retarget.h),
// on small portable modules such as the producer writes.
#include <gtest/gtest.h>
#include <llvm/AsmParser/Parser.h>
#include <llvm/IR/DataLayout.h>
#include <llvm/IR/DerivedTypes.h>
#include <llvm/IR/Instructions.h>
#include <llvm/IR/IntrinsicInst.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/Module.h>
#include <llvm/IR/Operator.h>
#include <llvm/IR/Verifier.h>
#include <llvm/MC/TargetRegistry.h>
#include <llvm/Support/SourceMgr.h>
#include <llvm/Support/TargetSelect.h>
#include <llvm/Support/raw_ostream.h>
#include <llvm/Target/TargetMachine.h>

#include <algorithm>
#include <memory>
#include <string>

#include "common/message.h"
#include "common/retarget.h"
#include "common/targets.h"
#include "xlat386/portable.h"

namespace {

// Runs small modules of LLVM assembly through retargeting and lowering, then inspects the
// instructions, types and attributes that result. In the PortableLowering tests, lower() puts a
// shared head before the test's body, parses, retargets, lowers and verifies it, and returns the
// module with the number of errors reported meanwhile; all() then picks out instructions of one
// class. The Retarget tests call host::retarget or compare data layouts directly, and the last
// test holds the target table against LLVM itself. target_named finds a table entry by the start
// of its triple; with no match it records a failure and returns the first entry, so the reference
// stays valid.
const host::target& target_named(std::string_view arch) {
    for (const host::target& t : host::targets)
        if (t.triple.substr(0, arch.size()) == arch) return t;
    ADD_FAILURE() << "no target " << arch;
    return host::targets[0];
}

// The head of every module: the portable target's, as the producer writes it.
const std::string layout_and_triple = "target datalayout = \"" + std::string(host::portable_datalayout) +
                                      "\"\ntarget triple = \"le64-unknown-unknown\"\n";
// Bodies given to lower() must not declare these intrinsics again, since a second declaration of a
// name is a parse error. A module parsed without this head has to bring its own.
const std::string head = layout_and_triple + R"(
%struct.P = type { i32, i32 }
declare void @llvm.va_start(i8*)
declare void @llvm.va_copy(i8*, i8*)
declare void @llvm.va_end(i8*)
declare void @llvm.memcpy.p0i8.p0i8.i64(i8*, i8*, i64, i1)
)";

// A lowered module together with the context that owns its types. The context sits behind a
// pointer because the module refers to it by address, which must not change when this struct is
// returned by value. It is declared before m so that the module is destroyed first.
struct lowered {
    std::unique_ptr<llvm::LLVMContext> ctx = std::make_unique<llvm::LLVMContext>();
    std::unique_ptr<llvm::Module> m;
    int errors = 0;

    // The name must exist in the module, as the pointer is dereferenced unchecked.
    llvm::Function& fn(llvm::StringRef name) { return *m->getFunction(name); }
    std::string text() const {
        std::string s;
        llvm::raw_string_ostream os(s);
        m->print(os, nullptr);
        return os.str();
    }
};

// Parses head + body, retargets it to t and lowers it, as nld and the
// installer do one after the other.
lowered lower(const std::string& body, const host::target& t) {
    lowered l;
    llvm::SMDiagnostic err;
    l.m = llvm::parseAssemblyString(head + body, err, *l.ctx);
    if (!l.m) {
        ADD_FAILURE() << err.getMessage().str();
        return l;
    }
    // The count runs on through the whole process, so only the difference belongs to this module.
    int before = host::error_count();
    EXPECT_TRUE(host::retarget(*l.m, t, "t.j"));
    // Retargeting alone doesn't make the code the target's own: the module must still count as
    // portable here, or the lowering would have nothing to do.
    EXPECT_TRUE(xlat386::has_portable_code(*l.m));
    xlat386::lower_portable(*l.m, t, "t.j");
    l.errors = host::error_count() - before;
    std::string problems;
    llvm::raw_string_ostream os(problems);
    // verifyModule returns true for a broken module. It runs after lowerings that reported errors
    // too, so a refused construct must still leave valid IR behind.
    EXPECT_FALSE(llvm::verifyModule(*l.m, &os)) << os.str() << l.text();
    return l;
}

template <class I>
std::vector<I*> all(llvm::Function& f) {
    std::vector<I*> found;
    for (llvm::BasicBlock& b : f)
        for (llvm::Instruction& i : b)
            if (auto* x = llvm::dyn_cast<I>(&i)) found.push_back(x);
    return found;
}

// The size of the list behind the pointer that va_start fills.
std::uint64_t started_list_size(llvm::Function& f) {
    auto starts = all<llvm::VAStartInst>(f);
    // Zero stands for "not the expected shape" here and below; no target's list has that size, so
    // the caller's comparison fails.
    if (starts.size() != 1) return 0;
    const llvm::Value* list = starts[0]->getArgList()->stripPointerCasts();
    // stripPointerCasts looks through casts and all-zero indexing, but a list picked from an array
    // by another index leaves a getelementptr to step over.
    if (auto* gep = llvm::dyn_cast<llvm::GEPOperator>(list)) list = gep->getPointerOperand();
    auto* alloca = llvm::dyn_cast<llvm::AllocaInst>(list);
    if (!alloca) return 0;
    // The lowering allocates an array of lists, each itself an array, so the inner count is the
    // size of one list: 24 for x86_64.
    auto* lists = llvm::cast<llvm::ArrayType>(alloca->getAllocatedType());
    return llvm::cast<llvm::ArrayType>(lists->getElementType())->getNumElements();
}

// A variadic function of each class the targets pass differently: int,
// long, pointer, double and an aggregate (a pointer to its copy).
const std::string sum = R"(
define i64 @sum(i32 %n, ...) {
  %ap = alloca [4 x i32], align 4
  %p = bitcast [4 x i32]* %ap to i8*
  call void @llvm.va_start(i8* %p)
  %l = getelementptr [4 x i32], [4 x i32]* %ap, i64 0, i64 0
  %a = va_arg i32* %l, i32
  %b = va_arg i32* %l, i64
  %c = va_arg i32* %l, i32*
  %d = va_arg i32* %l, double
  %e = va_arg i32* %l, %struct.P*
  %cv = load i32, i32* %c
  %ev = getelementptr %struct.P, %struct.P* %e, i32 0, i32 1
  %ey = load i32, i32* %ev
  %di = fptosi double %d to i64
  %a64 = sext i32 %a to i64
  %c64 = sext i32 %cv to i64
  %e64 = sext i32 %ey to i64
  %s1 = add i64 %a64, %b
  %s2 = add i64 %s1, %c64
  %s3 = add i64 %s2, %di
  %s4 = add i64 %s3, %e64
  call void @llvm.va_end(i8* %p)
  ret i64 %s4
}
)";

TEST(PortableLowering, VaArgBecomesTheTargetsOwnReading) {
    struct {
        std::string_view arch;
        std::uint64_t list_size;  // of the target's va_list
        std::size_t branches;     // conditional branches of five va_args
    } const cases[] = {
        {"x86_64", 24, 5},    // register save area or overflow area
        {"aarch64", 32, 10},  // offsets spent, then the register or stack
        {"riscv64", 8, 0},    // a pointer bumped by 8-byte slots
    };
    // The function has no branch of its own, so every conditional branch counted below comes from
    // reading an argument: five reads make 5 on x86_64 with one branch each and 10 on aarch64 with
    // two.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arch);
        lowered l = lower(sum, target_named(c.arch));
        llvm::Function& f = l.fn("sum");
        EXPECT_EQ(l.errors, 0);
        EXPECT_TRUE(all<llvm::VAArgInst>(f).empty()) << l.text();
        EXPECT_EQ(started_list_size(f), c.list_size) << l.text();
        std::size_t branches = 0;
        for (auto* br : all<llvm::BranchInst>(f)) branches += br->isConditional();
        EXPECT_EQ(branches, c.branches);
        // The portable list holds the pointer to the target's, stored right
        // after va_start filled it.
        auto* start = all<llvm::VAStartInst>(f).at(0);
        // Casts may stand between va_start and the store, but nothing else may. Running off the
        // end of the block leaves a null, which dyn_cast_or_null accepts.
        llvm::Instruction* next = start->getNextNode();
        while (next && llvm::isa<llvm::CastInst>(next)) next = next->getNextNode();
        auto* store = llvm::dyn_cast_or_null<llvm::StoreInst>(next);
        ASSERT_NE(store, nullptr) << l.text();
        // The stored value must be the very pointer that va_start filled; a pointer to some other
        // list would make every later read go astray.
        EXPECT_EQ(store->getValueOperand(), start->getArgList());
        EXPECT_EQ(all<llvm::VAEndInst>(f).size(), 1u);
    }
}

TEST(PortableLowering, EachListVariableHasATargetListOfItsOwn) {
    // One variable copied into again and again in a loop, and an array of
    // three copied into once each.
    const std::string body = R"(
define void @f(i32 %n, ...) {
entry:
  %ap = alloca [4 x i32], align 4
  %one = alloca [4 x i32], align 4
  %three = alloca [3 x [4 x i32]], align 4
  %p = bitcast [4 x i32]* %ap to i8*
  %q = bitcast [4 x i32]* %one to i8*
  call void @llvm.va_start(i8* %p)
  br label %loop
loop:
  %i = phi i32 [ 0, %entry ], [ %j, %loop ]
  call void @llvm.va_copy(i8* %q, i8* %p)
  call void @llvm.va_end(i8* %q)
  %t = getelementptr [3 x [4 x i32]], [3 x [4 x i32]]* %three, i64 0, i32 %i
  %tp = bitcast [4 x i32]* %t to i8*
  call void @llvm.va_copy(i8* %tp, i8* %p)
  %j = add i32 %i, 1
  %done = icmp eq i32 %j, 3
  br i1 %done, label %out, label %loop
out:
  ret void
}
)";
    for (const host::target& t : host::targets) {
        SCOPED_TRACE(t.triple);
        lowered l = lower(body, t);
        std::vector<std::uint64_t> counts;
        // Relies on the name prefix that the lowering gives its own lists. The outer array count
        // is the number of lists in one variable: 1 for %ap, 1 for %one although the loop copies
        // into it three times, and 3 for %three. Sorting makes the order of the allocas
        // irrelevant.
        for (auto* a : all<llvm::AllocaInst>(l.fn("f")))
            if (a->getName().startswith("va.real"))
                counts.push_back(llvm::cast<llvm::ArrayType>(a->getAllocatedType())->getNumElements());
        std::sort(counts.begin(), counts.end());
        EXPECT_EQ(counts, (std::vector<std::uint64_t>{1, 1, 3})) << l.text();
        // The copies must be written out by the lowering, as the intrinsic would otherwise work on
        // the portable list instead of the target's.
        EXPECT_TRUE(all<llvm::VACopyInst>(l.fn("f")).empty());
    }
}

TEST(PortableLowering, AggregatesThroughEllipsisGoAsPointersToCopies) {
    const std::string body = R"(
declare i32 @variadic(%struct.P* byval(%struct.P) align 4, ...)
define i32 @g(%struct.P* %x) {
  %r = call i32 (%struct.P*, ...) @variadic(%struct.P* byval(%struct.P) align 4 %x, i32 1, %struct.P* byval(%struct.P) align 4 %x)
  ret i32 %r
}
)";
    for (const host::target& t : host::targets) {
        SCOPED_TRACE(t.triple);
        lowered l = lower(body, t);
        auto calls = all<llvm::CallInst>(l.fn("g"));
        llvm::CallInst* call = nullptr;
        // The copy before the call may be a call of an intrinsic, so the wanted call is found by
        // name. getCalledFunction is null for an indirect call, hence the first test.
        for (auto* c : calls)
            if (c->getCalledFunction() && c->getCalledFunction()->getName() == "variadic") call = c;
        ASSERT_NE(call, nullptr);
        // The fixed parameter travels in a register (as any small aggregate
        // does); the one through "..." is a copy, made just before the call.
        EXPECT_TRUE(call->getArgOperand(0)->getType()->isIntegerTy(64));
        // Argument 0 is the fixed aggregate, 1 the plain i32, and 2 the aggregate through the
        // ellipsis. Without byval, it is an ordinary pointer that va_arg can read as one.
        EXPECT_FALSE(call->paramHasAttr(2, llvm::Attribute::ByVal));
        auto* copy = llvm::dyn_cast<llvm::AllocaInst>(call->getArgOperand(2)->stripPointerCasts());
        ASSERT_NE(copy, nullptr) << l.text();
        bool copied = false;
        // Walks back from the call within its block until a memcpy into that very alloca turns up;
        // a copy made after the call, or into other storage, doesn't count.
        for (llvm::Instruction* i = call->getPrevNode(); i && !copied; i = i->getPrevNode())
            if (auto* memcpy = llvm::dyn_cast<llvm::MemCpyInst>(i))
                copied = memcpy->getRawDest()->stripPointerCasts() == copy;
        EXPECT_TRUE(copied) << l.text();
    }
}

TEST(PortableLowering, SmallAggregatesTravelInRegisters) {
    // 12 bytes in, 16 bytes out, 24 bytes in: the last stays in memory.
    const std::string body = R"(
%struct.T = type { i32, i32, i32 }
%struct.Q = type { i64, i64 }
%struct.L = type { i64, i64, i64 }
define void @make(%struct.Q* noalias sret(%struct.Q) align 8 %out, %struct.T* byval(%struct.T) align 4 %in, %struct.L* byval(%struct.L) align 8 %big) {
  %a = getelementptr %struct.T, %struct.T* %in, i32 0, i32 2
  %v = load i32, i32* %a
  %w = sext i32 %v to i64
  %o = getelementptr %struct.Q, %struct.Q* %out, i32 0, i32 1
  store i64 %w, i64* %o
  ret void
}
define i64 @use(%struct.T* %t, %struct.L* %l) {
  %q = alloca %struct.Q, align 8
  call void @make(%struct.Q* sret(%struct.Q) align 8 %q, %struct.T* byval(%struct.T) align 4 %t, %struct.L* byval(%struct.L) align 8 %l)
  %o = getelementptr %struct.Q, %struct.Q* %q, i32 0, i32 1
  %v = load i64, i64* %o
  ret i64 %v
}
)";
    struct {
        std::string_view arch;
        // The sret pointer is gone from all three, since the 16-byte struct.Q comes back as { i64,
        // i64 }. The 12 bytes of struct.T take two 8-byte registers, written as two parameters on
        // x86_64 and as one array on the others. The 24 bytes of struct.L exceed two registers and
        // stay a pointer.
        std::string_view type;  // of make, once lowered
    } const cases[] = {
        {"x86_64", "{ i64, i64 } (i64, i64, %struct.L*)"},
        {"aarch64", "{ i64, i64 } ([2 x i64], %struct.L*)"},
        {"riscv64", "{ i64, i64 } ([2 x i64], %struct.L*)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arch);
        lowered l = lower(body, target_named(c.arch));
        llvm::Function& make = l.fn("make");
        std::string type;
        llvm::raw_string_ostream os(type);
        make.getFunctionType()->print(os);
        EXPECT_EQ(os.str(), c.type);
        // The last parameter is struct.L in each case, at index 2 on x86_64 and 1 elsewhere,
        // because struct.T splits into a different number of parameters.
        EXPECT_TRUE(make.hasParamAttribute(static_cast<unsigned>(make.arg_size() - 1), llvm::Attribute::ByVal));
        auto calls = all<llvm::CallInst>(l.fn("use"));
        auto made = std::find_if(calls.begin(), calls.end(), [](llvm::CallInst* call) {
            // Looks through casts, so a call whose callee was cast to another function type is
            // still found, and the type comparison below can then fail on it.
            return call->getCalledOperand()->stripPointerCasts()->getName() == "make";
        });
        ASSERT_NE(made, calls.end()) << l.text();
        // Definition and call are rewritten separately; if their types differed, the arguments
        // would be passed where make doesn't look for them.
        EXPECT_EQ((*made)->getFunctionType(), make.getFunctionType());
    }
}

TEST(PortableLowering, ExtensionAttributesFollowTheTargetsABI) {
    const std::string body = R"(
declare i32 @library(i32, i8 signext)
define signext i8 @narrow(i8 signext %c, i16 zeroext %s, i32 %i) {
  %r = call i32 @library(i32 %i, i8 signext %c)
  ret i8 %c
}
define i32 @wide(i32 %x) {
  ret i32 %x
}
)";
    using llvm::Attribute;
    // The input marks i8 and i16 but no i32. So small_extended asks whether given attributes
    // survive, while int_sign asks whether signext is added to plain i32 values, as riscv64 needs.
    struct {
        std::string_view arch;
        bool small_extended;  // i8 and i16 keep signext and zeroext
        bool int_sign;        // i32 is signext
    } const cases[] = {{"x86_64", true, false}, {"aarch64", false, false}, {"riscv64", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arch);
        lowered l = lower(body, target_named(c.arch));
        llvm::Function& narrow = l.fn("narrow");
        EXPECT_EQ(narrow.hasRetAttribute(Attribute::SExt), c.small_extended);
        EXPECT_EQ(narrow.hasParamAttribute(0, Attribute::SExt), c.small_extended);
        EXPECT_EQ(narrow.hasParamAttribute(1, Attribute::ZExt), c.small_extended);
        EXPECT_EQ(narrow.hasParamAttribute(2, Attribute::SExt), c.int_sign);
        EXPECT_EQ(l.fn("wide").hasRetAttribute(Attribute::SExt), c.int_sign);
        // Declarations, definitions and call sites must all agree, because one side extends the
        // value and the other relies on it. The checks from here on cover a function without a
        // body and then the call to it.
        EXPECT_EQ(l.fn("library").hasParamAttribute(0, Attribute::SExt), c.int_sign);
        auto* call = all<llvm::CallInst>(narrow).at(0);
        EXPECT_EQ(call->paramHasAttr(0, Attribute::SExt), c.int_sign);
        EXPECT_EQ(call->paramHasAttr(1, Attribute::SExt), c.small_extended);
        EXPECT_EQ(call->hasRetAttr(Attribute::SExt), c.int_sign);
    }
}

TEST(PortableLowering, FunctionsTakeTheTargetsProcessorAndFramePointer) {
    const std::string body = R"(
define void @plain() #0 { ret void }
define void @profiled() #1 { ret void }
attributes #0 = { "frame-pointer"="none" }
attributes #1 = { "frame-pointer"="all" }
)";
    for (const host::target& t : host::targets) {
        SCOPED_TRACE(t.triple);
        lowered l = lower(body, t);
        llvm::Function& plain = l.fn("plain");
        EXPECT_EQ(plain.getFnAttribute("target-cpu").getValueAsString(), llvm::StringRef(t.cpu));
        EXPECT_EQ(plain.getFnAttribute("target-features").getValueAsString(), llvm::StringRef(t.features));
        // "none" in the portable code gives way to the target's own setting, but the "all" of
        // profiled below is a demand that must outlast the lowering.
        EXPECT_EQ(plain.getFnAttribute("frame-pointer").getValueAsString(), llvm::StringRef(t.frame_pointer));
        EXPECT_EQ(l.fn("profiled").getFnAttribute("frame-pointer").getValueAsString(), "all");
        // The same question was answered with true inside lower(), between retargeting and
        // lowering; now nothing portable may be left.
        EXPECT_FALSE(xlat386::has_portable_code(*l.m));
        EXPECT_EQ(l.m->getTargetTriple(), std::string(t.triple));
        // A module without the flag reads as an empty name, which is what a target with no ABI
        // name in the table must give.
        auto* abi = llvm::dyn_cast_or_null<llvm::MDString>(l.m->getModuleFlag("target-abi"));
        EXPECT_EQ(abi ? abi->getString() : "", llvm::StringRef(t.abi));
    }
}

TEST(PortableLowering, CodeFromTheTargetItselfIsLeftAlone) {
    // A binding, compiled for the target: it starts a list of the target's
    // own, which is no portable list.
    const std::string body = R"(
define void @portable() { ret void }
)";
    // Serves to supply a context, triple and data layout that are the target's; its own function
    // plays no further part.
    lowered l = lower(body, target_named("x86_64"));
    llvm::SMDiagnostic err;
    auto binding = llvm::parseAssemblyString(R"(
define void @binding(i32 %n, ...) {
  %ap = alloca [24 x i8], align 8
  %p = getelementptr [24 x i8], [24 x i8]* %ap, i64 0, i64 0
  call void @llvm.va_start(i8* %p)
  ret void
}
declare void @llvm.va_start(i8*)
)",
                                             err, *l.ctx);
    ASSERT_TRUE(binding);
    // With the target's triple and layout, the binding looks on the surface just like a retargeted
    // portable module. has_portable_code must still tell them apart, as it answered true for the
    // other one after retargeting.
    binding->setTargetTriple(l.m->getTargetTriple());
    binding->setDataLayout(l.m->getDataLayout());
    EXPECT_FALSE(xlat386::has_portable_code(*binding));
    xlat386::lower_portable(*binding, target_named("x86_64"), "b.t");
    auto starts = all<llvm::VAStartInst>(*binding->getFunction("binding"));
    ASSERT_EQ(starts.size(), 1u);
    // Still the original %p: had the list been replaced, va_start would take a pointer with
    // another name.
    EXPECT_EQ(starts[0]->getArgList()->getName(), "p");
}

TEST(PortableLowering, ArgumentsNoTargetPassesThroughEllipsisAreRefused) {
    const std::string body = R"(
define void @f(i32 %n, ...) {
  %ap = alloca [4 x i32], align 4
  %p = bitcast [4 x i32]* %ap to i8*
  call void @llvm.va_start(i8* %p)
  %l = getelementptr [4 x i32], [4 x i32]* %ap, i64 0, i64 0
  %v = va_arg i32* %l, <4 x float>
  ret void
}
)";
    for (const host::target& t : host::targets) {
        SCOPED_TRACE(t.triple);
        // One error for the one va_arg of a vector, on every target. lower() has also verified the
        // module by then.
        EXPECT_EQ(lower(body, t).errors, 1);
    }
}

TEST(Retarget, RefusesAStructThatTheTargetLaysOutOtherwise) {
    // A capsule produced under clang's own layout of the portable target,
    // where a 128-bit integer is 4-byte aligned: on aarch64 and riscv64 (16)
    // its offsets would not hold.
    const std::string text = "target datalayout = \"e-m:e-v128:32-v16:16-v32:32-v96:32-n8:16:32:64-S128\"\n"
                             "target triple = \"le64-unknown-unknown\"\n"
                             "%struct.W = type { i64, i128 }\n@w = global %struct.W zeroinitializer\n";
    // In this layout the i128 sits at offset 8 and the struct takes 24 bytes, and x86_64 agrees.
    // With 16-byte alignment the i128 moves to offset 16 and the size grows to 32, so the
    // retargeting must refuse.
    struct {
        std::string_view arch;
        bool ok;
    } const cases[] = {{"x86_64", true}, {"aarch64", false}, {"riscv64", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arch);
        llvm::LLVMContext ctx;
        llvm::SMDiagnostic err;
        auto m = llvm::parseAssemblyString(text, err, ctx);
        ASSERT_TRUE(m);
        int before = host::error_count();
        EXPECT_EQ(host::retarget(*m, target_named(c.arch), "w.j"), c.ok);
        EXPECT_EQ(host::error_count() - before, c.ok ? 0 : 1);
        // A refused module keeps its portable triple, so it can't be mistaken for one that is
        // ready for the target.
        EXPECT_EQ(host::is_portable(m->getTargetTriple()), !c.ok);
    }
}

TEST(Retarget, TheProducersLayoutsOfStructsHoldOnEveryTarget) {
    // Structs as the producer writes them under its own layout
    // (portable_datalayout) for C structs of bit-fields: storage of a run
    // clipped to bytes, packed where a target would align it otherwise,
    // wide integers where each target puts them. Only x86-64's 8-byte
    // alignment of integers over 64 bits still moves a member, or the end,
    // of a struct aligned on 16 bytes that holds one.
    struct {
        // Take { i64, i128 }: the producer's layout puts the i128 at 16 and ends at 32, x86_64
        // puts it at 8 and ends at 24. In { i128, i64 } no member moves, but the size is 32
        // against 24. The packed <{ i64, i128 }> has its i128 at 8 everywhere and so passes.
        const char* type;
        const char* c;  // the C struct clang gives this type
        bool x86_64;    // aarch64 and riscv64 lay out every case alike
    } const cases[] = {
        {"{ [12 x i8], i8, [3 x i8] }", "unsigned a:20, b:12, c:32, d:32; char e;", true},
        {"{ [20 x i8] }", "ten of unsigned a:20, b:12", true},
        {"{ i104, i64, i64 }", "long a:40, b:24, c:40; long g, h;", true},
        {"<{ i64, i128 }>", "long x; unsigned a:32, b:32, c:32, d:32;", true},
        {"<{ [3 x i8], i56, [5 x i8] }>", "char s[3]; long x:40; int y:12;", true},
        {"{ i16, [6 x i8], i48 }", "short h; unsigned long v:44, u:44;", true},
        {"{ i40, [8 x i8] }", "a union of the last two and long z:33", true},
        {"<{ i32, i64, [12 x i8], i8 }>", "the same under #pragma pack(1)", true},
        {"{ i64, i128 }", "long a; __int128 b;", false},
        {"{ i128, i64 }", "__int128 a; long b;", false},
        {"{ i96, i64, [8 x i8], i8 }", "unsigned a:32, b:32, c:32; long x; _Alignas(16) char z;", false},
    };
    for (const auto& c : cases)
        for (const host::target& t : host::targets) {
            SCOPED_TRACE(std::string(c.c) + " on " + std::string(t.triple));
            const bool ok = t.triple.substr(0, 6) != "x86_64" || c.x86_64;
            llvm::LLVMContext ctx;
            llvm::SMDiagnostic err;
            // The global puts the struct to use. In an array the place of the second element
            // depends on the struct's whole size, tail padding included.
            auto m = llvm::parseAssemblyString(layout_and_triple + "%struct.S = type " + c.type +
                                                   "\n@s = global [2 x %struct.S] zeroinitializer\n",
                                               err, ctx);
            ASSERT_TRUE(m) << err.getMessage().str();
            int before = host::error_count();
            // The message is read from stderr. Only one capture can be open at a time, so nothing
            // may leave the loop body between here and GetCapturedStderr; the check in between is
            // an EXPECT for that reason as well.
            testing::internal::CaptureStderr();
            EXPECT_EQ(host::retarget(*m, t, "s.j"), ok);
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(host::error_count() - before, ok ? 0 : 1);
            if (!ok) {
                EXPECT_NE(said.find("s.j: struct.S is laid out otherwise on " + std::string(t.triple)),
                          std::string::npos)
                    << said;
            }
        }
}

TEST(Retarget, TheProducersLayoutAlignsIntegersAsTheTargetsDo) {
    // Of every integer width a run of bit-fields or an integer type can
    // take: aarch64's and riscv64's alignment for all, x86-64's up to 64
    // bits (above, LLVM's x86-64 layout aligns on 8 bytes where the C ABI
    // says 16).
    const llvm::DataLayout portable(llvm::StringRef(host::portable_datalayout));
    for (const host::target& t : host::targets) {
        SCOPED_TRACE(t.triple);
        const llvm::DataLayout to(llvm::StringRef(t.datalayout));
        // Beyond 64 bits x86_64 parts from the producer's layout: an i65 is aligned on 8 bytes
        // there and on 16 here. The other targets are compared far past 128 bits, up to 512.
        const unsigned widest = t.triple.substr(0, 6) == "x86_64" ? 64 : 512;
        llvm::LLVMContext ctx;
        for (unsigned bits = 1; bits <= widest; ++bits) {
            llvm::Type* i = llvm::IntegerType::get(ctx, bits);
            EXPECT_EQ(portable.getABITypeAlign(i).value(), to.getABITypeAlign(i).value()) << "i" << bits;
            // The size counts padding up to the alignment, so an i40 stores 5 bytes but takes 8.
            // Both numbers must match for the members after it to keep their offsets.
            EXPECT_EQ(portable.getTypeAllocSize(i), to.getTypeAllocSize(i)) << "i" << bits;
        }
        // Types that aren't integers are compared on all targets, x86_64 included, with no
        // exception for width.
        llvm::Type* const others[] = {llvm::Type::getInt8PtrTy(ctx), llvm::Type::getFloatTy(ctx),
                                      llvm::Type::getDoubleTy(ctx),
                                      llvm::FixedVectorType::get(llvm::Type::getInt32Ty(ctx), 4)};
        for (llvm::Type* other : others)
            EXPECT_EQ(portable.getABITypeAlign(other).value(), to.getABITypeAlign(other).value());
    }
}

TEST(Targets, FactsAreLLVMsOwn) {
    // Each target has to be registered before the lookup by triple can find it, and its machine
    // and MC parts before a TargetMachine can be made from it.
    LLVMInitializeX86TargetInfo();
    LLVMInitializeX86Target();
    LLVMInitializeX86TargetMC();
    LLVMInitializeAArch64TargetInfo();
    LLVMInitializeAArch64Target();
    LLVMInitializeAArch64TargetMC();
    LLVMInitializeRISCVTargetInfo();
    LLVMInitializeRISCVTarget();
    LLVMInitializeRISCVTargetMC();
    for (const host::target& t : host::targets) {
        SCOPED_TRACE(t.triple);
        std::string err;
        const llvm::Target* target = llvm::TargetRegistry::lookupTarget(std::string(t.triple), err);
        ASSERT_NE(target, nullptr) << err;
        llvm::TargetOptions options;
        // The ABI name has no parameter of its own in createTargetMachine; it travels in the
        // options.
        options.MCOptions.ABIName = std::string(t.abi);
        std::unique_ptr<llvm::TargetMachine> tm(target->createTargetMachine(
            std::string(t.triple), std::string(t.cpu), std::string(t.features), options, llvm::None));
        ASSERT_NE(tm, nullptr);
        // Compared as text, so even a different spelling of an equal layout fails. This ties the
        // table to the LLVM that the tests are linked with.
        EXPECT_EQ(tm->createDataLayout().getStringRepresentation(), std::string(t.datalayout));
        // Compares addresses: find_target must return the table's own entry, not a copy, and a
        // null for a triple that isn't in the table, as the last line checks.
        EXPECT_EQ(host::find_target(t.triple), &t);
        EXPECT_FALSE(host::is_portable(t.triple));
    }
    EXPECT_TRUE(host::is_portable(host::portable_triple));
    EXPECT_EQ(host::find_target("mips-unknown-linux-gnu"), nullptr);
}

}  // namespace

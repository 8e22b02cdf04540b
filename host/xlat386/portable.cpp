/*
 * Rewrites functions that carry the portable mark so that their code follows the conventions of
 * one concrete target. lower_portable drives it: each marked function first gets the target's
 * subtarget attributes, then its variadic byval arguments become pointers to copies, then its
 * va_list operations are redirected to lists in the target's own layout, and last its mark goes.
 * After that two steps run over the whole module, marked or not: small aggregates, then the
 * extension attributes of functions and calls. Nothing is returned, so a type that cannot be read
 * from a list shows only as a reported error.
 */
#include "xlat386/portable.h"

#include <llvm/Analysis/ValueTracking.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/InstIterator.h>
#include <llvm/IR/Instructions.h>
#include <llvm/IR/IntrinsicInst.h>
#include <llvm/IR/Module.h>
#include <llvm/Support/raw_ostream.h>

#include <map>
#include <vector>

#include "common/message.h"
#include "common/targets.h"
#include "xlat386/aggregates.h"
#include "xlat386/va_abi.h"

namespace xlat386 {
namespace {

// The portable va_list: [4 x i32], of which the first 8 bytes hold the
// pointer to the target's list.
constexpr std::uint64_t portable_list_size = 16;

bool marked(const llvm::Function& f) { return f.hasFnAttribute(llvm::StringRef(host::portable_mark)); }

// An empty value takes the attribute off instead of storing an empty string, so the function then
// says nothing on the matter. Otherwise the new value replaces the one that was there.
void set_or_remove(llvm::Function& f, llvm::StringRef name, std::string_view value) {
    if (value.empty())
        f.removeFnAttr(name);
    else
        f.addFnAttr(name, llvm::StringRef(value));
}

// The choices a C compiler makes for the target outside the C text. A
// frame pointer that the producer was asked to keep (profiling) stays.
void set_subtarget(llvm::Function& f, const host::target& t) {
    set_or_remove(f, "target-cpu", t.cpu);
    set_or_remove(f, "tune-cpu", t.tune_cpu);
    set_or_remove(f, "target-features", t.features);
    // A missing attribute reads as empty, so absent, empty and "none" all take the target's
    // choice, while "all" or "non-leaf" stays even where the target asks for less.
    llvm::StringRef fp = f.getFnAttribute("frame-pointer").getValueAsString();
    if (fp.empty() || fp == "none") set_or_remove(f, "frame-pointer", t.frame_pointer);
}

std::string type_text(llvm::Type* type) {
    std::string text;
    llvm::raw_string_ostream os(text);
    type->print(os);
    return os.str();
}

// The lowering of one function's variable argument lists.
class lists {
public:
    lists(llvm::Function& f, const host::target& t, const std::string& path)
        : f_(f), t_(t), path_(path), va_(va_lowering_for(t.va)), dl_(f.getParent()->getDataLayout()) {}

    void lower() {
        // The instructions are gathered before any is changed. Lowering erases them, which would
        // break a walk in progress, and lower_start and lower_end emit the same intrinsics again
        // on the target's list, which a walk could meet and lower a second time.
        std::vector<llvm::Instruction*> work;
        for (llvm::Instruction& i : llvm::instructions(f_))
            if (llvm::isa<llvm::VAArgInst>(i) || llvm::isa<llvm::VAStartInst>(i) || llvm::isa<llvm::VACopyInst>(i) ||
                llvm::isa<llvm::VAEndInst>(i))
                work.push_back(&i);
        for (llvm::Instruction* i : work) {
            if (auto* arg = llvm::dyn_cast<llvm::VAArgInst>(i))
                lower_arg(arg);
            else if (auto* start = llvm::dyn_cast<llvm::VAStartInst>(i))
                lower_start(start);
            else if (auto* copy = llvm::dyn_cast<llvm::VACopyInst>(i))
                lower_copy(copy);
            else
                lower_end(llvm::cast<llvm::VAEndInst>(i));
        }
    }

private:
    // Allocas made here sit at the head of the entry block, so they dominate every use in the
    // function and are part of the fixed frame. One made for a va_start inside a loop is a single
    // slot, not a new one for each turn.
    llvm::IRBuilder<> entry_builder() {
        llvm::BasicBlock& entry = f_.getEntryBlock();
        return llvm::IRBuilder<>(&entry, entry.getFirstInsertionPt());
    }

    static llvm::Value* pointer_cell(llvm::IRBuilder<>& b, llvm::Value* portable) {
        return b.CreateBitCast(portable, b.getInt8PtrTy()->getPointerTo());
    }

    // The target's list that a portable list points to.
    static llvm::Value* load_real(llvm::IRBuilder<>& b, llvm::Value* portable) {
        return b.CreateAlignedLoad(b.getInt8PtrTy(), pointer_cell(b, portable), llvm::Align(4));
    }

    // The lists lie end to end as plain bytes, list i at i * va_.size. Only the first is aligned
    // by the alloca itself, so the later ones rely on va_.size being a multiple of va_.align.
    llvm::AllocaInst* new_lists(std::uint64_t count) {
        llvm::IRBuilder<> b = entry_builder();
        auto* type = llvm::ArrayType::get(llvm::ArrayType::get(b.getInt8Ty(), va_.size), count);
        llvm::AllocaInst* a = b.CreateAlloca(type, nullptr, "va.real");
        a->setAlignment(llvm::Align(va_.align));
        return a;
    }

    // Where the target's list of a portable list lives. A portable list in
    // a variable of this function (alone, in an array or in a struct) has
    // one of its own beside that variable, for as long as the variable
    // lives; any other (one reached through a pointer) gets one for the
    // place of the va_start or va_copy that fills it.
    llvm::Value* real_for(llvm::IRBuilder<>& b, llvm::Value* portable) {
        // getUnderlyingObject looks through casts and offsets to the variable. Only an alloca of
        // fixed size in the entry block qualifies, as the number of lists beside it must be known
        // here.
        auto* base = llvm::dyn_cast<llvm::AllocaInst>(llvm::getUnderlyingObject(portable));
        if (!base || base->getFunction() != &f_ || !base->isStaticAlloca()) {
            llvm::Value* one = new_lists(1);
            return b.CreateBitCast(one, b.getInt8PtrTy());
        }
        llvm::AllocaInst*& beside = beside_[base];
        if (!beside) {
            auto bits = base->getAllocationSizeInBits(dl_);
            // A variable of 40 bytes gets 40 / 16 = 2 lists. The maximum with 1 covers a size that
            // is unknown or below 16.
            std::uint64_t size = bits ? bits->getFixedSize() / 8 : 0;
            beside = new_lists(std::max<std::uint64_t>(1, size / portable_list_size));
            if (base->getAlign() < llvm::Align(8)) base->setAlignment(llvm::Align(8));
        }
        llvm::Value* from = b.CreatePtrToInt(base, b.getInt64Ty());
        llvm::Value* to = b.CreatePtrToInt(portable, b.getInt64Ty());
        // The offset in the variable picks the list, so va_start and va_copy on the same portable
        // list share storage. In a struct with lists at bytes 8 and 24, the indexes are 8 / 16 = 0
        // and 24 / 16 = 1. A list that fits in the variable starts at most at size - 16, so its
        // index stays below size / 16, and two lists that don't overlap never get the same one.
        llvm::Value* index = b.CreateUDiv(b.CreateSub(to, from), b.getInt64(portable_list_size));
        llvm::Value* at =
            b.CreateInBoundsGEP(beside->getAllocatedType(), beside, {b.getInt64(0), index, b.getInt64(0)});
        return at;
    }

    void lower_start(llvm::VAStartInst* start) {
        llvm::IRBuilder<> b(start);
        llvm::Value* portable = start->getArgList();
        llvm::Value* real = real_for(b, portable);
        b.CreateCall(start->getCalledFunction(), {real});
        // The portable list must hold this pointer before any va_arg, va_copy or va_end on it,
        // since each of those begins by loading it.
        b.CreateAlignedStore(real, pointer_cell(b, portable), llvm::Align(4));
        start->eraseFromParent();
    }

    void lower_copy(llvm::VACopyInst* copy) {
        llvm::IRBuilder<> b(copy);
        llvm::Value* from = load_real(b, copy->getSrc());
        llvm::Value* to = real_for(b, copy->getDest());
        // The target's list itself is copied, not just the pointer to it. With a shared pointer,
        // reading arguments through one list would move the other along too.
        b.CreateMemCpy(to, llvm::Align(va_.align), from, llvm::Align(va_.align), va_.size);
        b.CreateAlignedStore(to, pointer_cell(b, copy->getDest()), llvm::Align(4));
        copy->eraseFromParent();
    }

    static void lower_end(llvm::VAEndInst* end) {
        llvm::IRBuilder<> b(end);
        b.CreateCall(end->getCalledFunction(), {load_real(b, end->getArgList())});
        end->eraseFromParent();
    }

    void lower_arg(llvm::VAArgInst* arg) {
        llvm::Type* type = arg->getType();
        auto c = classify(type);
        // The va_arg is left as it was and the work goes on, so one run can report several such
        // types.
        if (!c) {
            host::error("%s: %s takes a %s from a variable argument list, which is not portable to %s", path_.c_str(),
                        f_.getName().str().c_str(), type_text(type).c_str(), t_.triple.data());
            return;
        }
        llvm::IRBuilder<> b(arg);
        llvm::Value* real = load_real(b, arg->getPointerOperand());
        llvm::Value* at = va_.next(b, real, *c);
        // The load claims at most 8 bytes of alignment: a type aligned to 16 is read as aligned to
        // 8, a type aligned to 4 as aligned to 4.
        llvm::Align align(std::min<std::uint64_t>(8, dl_.getABITypeAlign(type).value()));
        llvm::Value* value = b.CreateAlignedLoad(type, b.CreateBitCast(at, type->getPointerTo()), align);
        arg->replaceAllUsesWith(value);
        arg->eraseFromParent();
    }

    llvm::Function& f_;
    const host::target& t_;
    const std::string& path_;
    const va_lowering& va_;
    const llvm::DataLayout& dl_;
    // Keyed by the variable that holds portable lists, valued by the target's lists made for it.
    // It serves one function, and lowering erases no alloca, so the keys stay valid.
    std::map<llvm::AllocaInst*, llvm::AllocaInst*> beside_;
};

// An aggregate given through "...": the portable target passes it byval,
// its va_arg reads a pointer. The call passes a pointer to a copy.
void pass_aggregates_by_pointer(llvm::Function& f) {
    const llvm::DataLayout& dl = f.getParent()->getDataLayout();
    std::vector<llvm::CallBase*> calls;
    for (llvm::Instruction& i : llvm::instructions(f))
        if (auto* call = llvm::dyn_cast<llvm::CallBase>(&i); call && call->getFunctionType()->isVarArg())
            calls.push_back(call);
    // Only arguments past the fixed parameters are looked at; a fixed byval parameter keeps its
    // attribute here.
    for (llvm::CallBase* call : calls)
        for (unsigned i = call->getFunctionType()->getNumParams(); i < call->arg_size(); ++i) {
            if (!call->paramHasAttr(i, llvm::Attribute::ByVal)) continue;
            llvm::Type* type = call->getParamByValType(i);
            // Without an align attribute the source is taken to be aligned to 1 only, while the
            // copy gets at least the type's ABI alignment.
            llvm::Align align = call->getParamAlign(i).valueOrOne();
            llvm::BasicBlock& entry = f.getEntryBlock();
            llvm::IRBuilder<> at_entry(&entry, entry.getFirstInsertionPt());
            llvm::AllocaInst* copy = at_entry.CreateAlloca(type, nullptr, "va.aggregate");
            copy->setAlignment(std::max(align, dl.getABITypeAlign(type)));
            llvm::IRBuilder<> b(call);
            // The copy is made right before the call, so it holds the value of that moment, and
            // the callee's writes cannot reach the caller's original, as byval had promised.
            b.CreateMemCpy(copy, copy->getAlign(), call->getArgOperand(i), align, dl.getTypeAllocSize(type));
            call->setArgOperand(i, b.CreateBitCast(copy, call->getArgOperand(i)->getType()));
            call->removeParamAttr(i, llvm::Attribute::ByVal);
            call->removeParamAttr(i, llvm::Attribute::Alignment);
        }
}

// The extension attributes of one signature (a function's or a call's) as
// the target's ABI wants them.
llvm::AttributeList extended(llvm::LLVMContext& ctx, llvm::AttributeList a, llvm::Type* ret,
                             const std::vector<llvm::Type*>& params, host::extension rule) {
    // With the rule none, i8, i16 and i32 lose their extension marks and i64 keeps its own. Any
    // other rule is taken as sign extension, so keep must be handled before the call, as extend
    // does.
    auto is_int = [](llvm::Type* t, unsigned bits) { return t->isIntegerTy() && t->getIntegerBitWidth() <= bits; };
    if (rule == host::extension::none) {
        if (is_int(ret, 32))
            a = a.removeRetAttribute(ctx, llvm::Attribute::SExt).removeRetAttribute(ctx, llvm::Attribute::ZExt);
        for (unsigned i = 0; i < params.size(); ++i)
            if (is_int(params[i], 32))
                a = a.removeParamAttribute(ctx, i, llvm::Attribute::SExt)
                        .removeParamAttribute(ctx, i, llvm::Attribute::ZExt);
        return a;
    }
    // Exactly 32 bits: an i32 with no mark gets signext, one already marked zeroext stays so, and
    // i8 or i16 are left alone.
    auto wants_sign = [](llvm::Type* t) { return t->isIntegerTy(32); };
    if (wants_sign(ret) && !a.hasRetAttr(llvm::Attribute::ZExt) && !a.hasRetAttr(llvm::Attribute::SExt))
        a = a.addRetAttribute(ctx, llvm::Attribute::SExt);
    for (unsigned i = 0; i < params.size(); ++i)
        if (wants_sign(params[i]) && !a.hasParamAttr(i, llvm::Attribute::ZExt) &&
            !a.hasParamAttr(i, llvm::Attribute::SExt))
            a = a.addParamAttribute(ctx, i, llvm::Attribute::SExt);
    return a;
}

void extend(llvm::Module& m, host::extension rule) {
    if (rule == host::extension::keep) return;
    llvm::LLVMContext& ctx = m.getContext();
    for (llvm::Function& f : m) {
        if (f.isIntrinsic()) continue;
        llvm::FunctionType* ft = f.getFunctionType();
        // Declarations are treated like definitions, so that a function and the calls to it follow
        // the same rule.
        f.setAttributes(extended(ctx, f.getAttributes(), ft->getReturnType(), ft->params().vec(), rule));
        for (llvm::Instruction& i : llvm::instructions(f)) {
            auto* call = llvm::dyn_cast<llvm::CallBase>(&i);
            if (!call || llvm::isa<llvm::IntrinsicInst>(call)) continue;
            std::vector<llvm::Type*> args;
            // The types come from the arguments, not from the function type, so that those passed
            // through "..." are covered too.
            for (const llvm::Use& arg : call->args()) args.push_back(arg->getType());
            call->setAttributes(extended(ctx, call->getAttributes(), call->getType(), args, rule));
        }
    }
}

}  // namespace

// To be asked before lower_portable, which takes the marks off.
bool has_portable_code(const llvm::Module& m) {
    for (const llvm::Function& f : m)
        if (marked(f)) return true;
    return false;
}

void lower_portable(llvm::Module& m, const host::target& t, const std::string& path) {
    for (llvm::Function& f : m) {
        if (!marked(f)) continue;
        set_subtarget(f, t);
        pass_aggregates_by_pointer(f);
        lists(f, t, path).lower();
        f.removeFnAttr(llvm::StringRef(host::portable_mark));
    }
    pass_small_aggregates_in_registers(m, t);
    // Comes last, so that it works on the signatures as the aggregate step leaves them.
    extend(m, t.ext);
}

}  // namespace xlat386

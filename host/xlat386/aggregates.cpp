/*
 * Rewrites a module's IR so that small structs and arrays travel as 64-bit integers instead of
 * behind byval and sret pointers. For each call, and then for each function, plan() derives a new
 * signature from the old type and attributes, or none when nothing changes. A rewritten call
 * spills the aggregate to a stack slot and loads the integers from it; a rewritten function stores
 * its integers into a slot that the old body goes on using through a pointer. Caller and callee
 * agree only because both go through the same plan().
 */
#include "xlat386/aggregates.h"

#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/InstIterator.h>
#include <llvm/IR/Instructions.h>
#include <llvm/IR/IntrinsicInst.h>
#include <llvm/IR/Module.h>

#include <vector>

#include "common/targets.h"

namespace xlat386 {
namespace {

constexpr std::uint64_t most = 16;  // bytes, in two registers

// The aggregate a parameter or result carries in memory, when it is small.
llvm::Type* small(llvm::Type* t, const llvm::DataLayout& dl) {
    if (!t || !t->isAggregateType() || !t->isSized()) return nullptr;
    // The allocation size includes tail padding: { i64, i8 } takes 16 bytes and still fits, while
    // { i64, i64, i8 } takes 24 and stays in memory. An empty struct has size 0 and is left as it
    // is.
    std::uint64_t size = dl.getTypeAllocSize(t).getFixedSize();
    return size > 0 && size <= most && dl.getABITypeAlign(t).value() <= 8 ? t : nullptr;
}

// What a signature becomes.
struct signature {
    // Stays null when the signature holds no small aggregate; run() then leaves the call or
    // function alone.
    llvm::FunctionType* type = nullptr;
    llvm::AttributeList attributes;
    llvm::Type* result = nullptr;    // the aggregate of the sret parameter, now the result
    // Null marks a parameter that keeps its type. The variadic arguments of a call have no entry.
    std::vector<llvm::Type*> byval;  // for each old parameter, the aggregate now in registers
};

class rewriter {
public:
    rewriter(llvm::Module& m, const host::target& t)
        : m_(m), dl_(m.getDataLayout()), ctx_(m.getContext()), split_(t.pairs == host::pair::split) {}

    void run() {
        // Gathered before any rewriting, because rewrite_call() inserts and erases instructions in
        // the very blocks being walked. Intrinsics must keep the signatures LLVM defines for them.
        std::vector<llvm::CallInst*> calls;
        for (llvm::Function& f : m_)
            for (llvm::Instruction& i : llvm::instructions(f))
                if (auto* call = llvm::dyn_cast<llvm::CallInst>(&i); call && !llvm::isa<llvm::IntrinsicInst>(call))
                    calls.push_back(call);
        for (llvm::CallInst* call : calls) {
            signature s = plan(call->getFunctionType(), call->getAttributes());
            if (s.type) rewrite_call(call, s);
        }
        // Gathered first for the same reason: rewrite_function() adds the new function to the
        // module's list and erases the old one.
        std::vector<llvm::Function*> functions;
        for (llvm::Function& f : m_)
            if (!f.isIntrinsic()) functions.push_back(&f);
        for (llvm::Function* f : functions) {
            signature s = plan(f->getFunctionType(), f->getAttributes());
            if (s.type) rewrite_function(f, s);
        }
    }

private:
    llvm::Type* i64() { return llvm::Type::getInt64Ty(ctx_); }
    llvm::Type* memory() { return llvm::ArrayType::get(i64(), 2); }  // room for any small aggregate
    llvm::Type* returned(llvm::Type* agg) {
        return size(agg) <= 8 ? i64() : llvm::StructType::get(ctx_, {i64(), i64()});
    }
    std::uint64_t size(llvm::Type* agg) { return dl_.getTypeAllocSize(agg).getFixedSize(); }

    // The registers of an aggregate, as parameters.
    void pieces(llvm::Type* agg, std::vector<llvm::Type*>& out) {
        // A 12-byte aggregate becomes two i64 parameters when split_ is set and one [2 x i64]
        // otherwise. The number of parameters pushed here decides how far move_body() advances, so
        // the two have to match.
        if (size(agg) <= 8)
            out.push_back(i64());
        else if (split_)
            out.insert(out.end(), {i64(), i64()});
        else
            out.push_back(memory());
    }

    signature plan(llvm::FunctionType* ft, const llvm::AttributeList& a) {
        signature s;
        unsigned n = ft->getNumParams();
        s.byval.assign(n, nullptr);
        bool any = false;
        // Only a leading sret parameter of a void function can become the result. One too large
        // for registers gives null here and stays a plain pointer parameter, while byval
        // parameters after it may still change.
        if (n > 0 && ft->getReturnType()->isVoidTy() && a.hasParamAttr(0, llvm::Attribute::StructRet))
            s.result = small(a.getParamStructRetType(0), dl_);
        any = s.result != nullptr;
        for (unsigned i = s.result ? 1 : 0; i < n; ++i)
            if (a.hasParamAttr(i, llvm::Attribute::ByVal)) {
                s.byval[i] = small(a.getParamByValType(i), dl_);
                any = any || s.byval[i];
            }
        if (!any) return s;
        std::vector<llvm::Type*> params;
        std::vector<llvm::AttributeSet> attrs;
        for (unsigned i = s.result ? 1 : 0; i < n; ++i) {
            if (!s.byval[i]) {
                params.push_back(ft->getParamType(i));
                attrs.push_back(a.getParamAttrs(i));
                continue;
            }
            std::size_t before = params.size();
            pieces(s.byval[i], params);
            // Adds one empty attribute set for each integer just pushed. Byval does not apply to
            // an integer, and attrs has to stay in step with params.
            attrs.resize(attrs.size() + params.size() - before);
        }
        llvm::Type* ret = s.result ? returned(s.result) : ft->getReturnType();
        s.type = llvm::FunctionType::get(ret, params, ft->isVarArg());
        s.attributes =
            llvm::AttributeList::get(ctx_, a.getFnAttrs(), s.result ? llvm::AttributeSet() : a.getRetAttrs(), attrs);
        return s;
    }

    // The slot is 16 bytes even for a 3-byte aggregate, so that whole 8-byte loads and stores stay
    // inside it. At the head of the entry block it is a static alloca: a call in a loop reuses it
    // instead of growing the stack on each turn.
    llvm::AllocaInst* slot(llvm::Function& f, llvm::MaybeAlign align) {
        llvm::BasicBlock& entry = f.getEntryBlock();
        llvm::IRBuilder<> b(&entry, entry.getFirstInsertionPt());
        llvm::AllocaInst* a = b.CreateAlloca(memory(), nullptr, "agg");
        a->setAlignment(std::max(llvm::Align(8), align.valueOrOne()));
        return a;
    }

    llvm::Value* piece_at(llvm::IRBuilder<>& b, llvm::Value* at, unsigned k) {
        return b.CreateConstInBoundsGEP2_64(memory(), at, 0, k);
    }

    void rewrite_call(llvm::CallInst* call, const signature& s) {
        llvm::Function& f = *call->getFunction();
        llvm::IRBuilder<> b(call);
        std::vector<llvm::Value*> args;
        for (unsigned i = s.result ? 1 : 0; i < call->arg_size(); ++i) {
            llvm::Value* arg = call->getArgOperand(i);
            llvm::Type* agg = i < s.byval.size() ? s.byval[i] : nullptr;
            if (!agg) {
                args.push_back(arg);
                continue;
            }
            llvm::AllocaInst* copy = slot(f, call->getParamAlign(i));
            // The integers are not loaded straight from the argument, since it can be shorter than
            // they are: two i64 read from a 12-byte struct would run 4 bytes past its end.
            b.CreateMemCpy(copy, copy->getAlign(), arg, call->getParamAlign(i), size(agg));
            if (size(agg) <= 8) {
                args.push_back(b.CreateLoad(i64(), piece_at(b, copy, 0)));
            } else if (split_) {
                args.push_back(b.CreateLoad(i64(), piece_at(b, copy, 0)));
                args.push_back(b.CreateLoad(i64(), piece_at(b, copy, 1)));
            } else {
                args.push_back(b.CreateLoad(memory(), copy));
            }
        }
        // The callee still has its old type at this point, as functions are replaced after the
        // calls, so the pointer is cast to the planned type.
        llvm::Value* callee = b.CreateBitCast(call->getCalledOperand(), s.type->getPointerTo());
        llvm::SmallVector<llvm::OperandBundleDef, 1> bundles;
        call->getOperandBundlesAsDefs(bundles);
        llvm::CallInst* done = b.CreateCall(s.type, callee, args, bundles);
        done->setCallingConv(call->getCallingConv());
        done->setAttributes(s.attributes);
        done->setDebugLoc(call->getDebugLoc());
        if (s.result) {
            llvm::AllocaInst* back = slot(f, call->getParamAlign(0));
            b.CreateStore(done, b.CreateBitCast(back, done->getType()->getPointerTo()));
            // Copies just the aggregate's own size. For a 12-byte result, storing both integers
            // directly would overwrite the 4 bytes behind the caller's object.
            b.CreateMemCpy(call->getArgOperand(0), call->getParamAlign(0), back, back->getAlign(), size(s.result));
        } else {
            call->replaceAllUsesWith(done);
        }
        call->eraseFromParent();
    }

    void rewrite_function(llvm::Function* f, const signature& s) {
        llvm::Function* to = llvm::Function::Create(s.type, f->getLinkage(), f->getAddressSpace(), "", &m_);
        // Also copies the old attribute list, which is laid out for the old parameters, so the
        // planned list has to be set afterwards.
        to->copyAttributesFrom(f);
        to->setAttributes(s.attributes);
        to->takeName(f);
        to->setSubprogram(f->getSubprogram());
        if (!f->isDeclaration()) move_body(f, to, s);
        // Remaining users, such as tables of function pointers, still expect the old pointer type,
        // hence the cast.
        f->replaceAllUsesWith(llvm::ConstantExpr::getBitCast(to, f->getType()));
        f->eraseFromParent();
    }

    // Moves the blocks over without cloning them and gives each old parameter a replacement. i
    // counts the old parameters and arg the new ones: arg stands still for the result, moves by
    // two for a split pair and by one otherwise.
    void move_body(llvm::Function* f, llvm::Function* to, const signature& s) {
        to->getBasicBlockList().splice(to->begin(), f->getBasicBlockList());
        llvm::BasicBlock& entry = to->getEntryBlock();
        auto arg = to->arg_begin();
        llvm::AllocaInst* result = nullptr;
        for (unsigned i = 0; i < f->arg_size(); ++i) {
            llvm::Argument* old = f->getArg(i);
            if (i == 0 && s.result) {
                result = slot(*to, f->getParamAlign(0));
                llvm::IRBuilder<> b(result->getNextNode());
                old->replaceAllUsesWith(b.CreateBitCast(result, old->getType()));
                continue;
            }
            if (!s.byval[i]) {
                arg->takeName(old);
                old->replaceAllUsesWith(&*arg++);
                continue;
            }
            llvm::AllocaInst* in = slot(*to, f->getParamAlign(i));
            // Inserts right after the slot and so ahead of the moved body, which means the slot is
            // filled before the body first reads it.
            llvm::IRBuilder<> b(&entry, std::next(in->getIterator()));
            if (size(s.byval[i]) <= 8 || !split_) {
                llvm::Value* at = size(s.byval[i]) <= 8 ? piece_at(b, in, 0) : static_cast<llvm::Value*>(in);
                b.CreateStore(&*arg++, at);
            } else {
                b.CreateStore(&*arg++, piece_at(b, in, 0));
                b.CreateStore(&*arg++, piece_at(b, in, 1));
            }
            old->replaceAllUsesWith(b.CreateBitCast(in, old->getType()));
        }
        if (!result) return;
        // Each return gave back void while the body wrote through the sret pointer. Now it loads
        // the slot as the integer return type; the list is made first because replacing a return
        // changes the block's terminator.
        std::vector<llvm::ReturnInst*> returns;
        for (llvm::BasicBlock& block : *to)
            if (auto* r = llvm::dyn_cast<llvm::ReturnInst>(block.getTerminator())) returns.push_back(r);
        for (llvm::ReturnInst* r : returns) {
            llvm::IRBuilder<> b(r);
            llvm::Type* type = to->getReturnType();
            b.CreateRet(b.CreateLoad(type, b.CreateBitCast(result, type->getPointerTo())));
            r->eraseFromParent();
        }
    }

    llvm::Module& m_;
    const llvm::DataLayout& dl_;
    llvm::LLVMContext& ctx_;
    bool split_;
};

}  // namespace

void pass_small_aggregates_in_registers(llvm::Module& m, const host::target& t) { rewriter(m, t).run(); }

}  // namespace xlat386

/*
 * Two consumers that work on the syntax tree once Clang has parsed the whole unit, and do nothing
 * if an error has occurred. Both send a visitor through the code with walk_unit. own_consumer
 * reports discarded results, lossy casts and tags never completed, each at the severity that
 * checks gives for its place. spec_consumer first gathers uses and calls, then describes the
 * externals, the calls without a prototype and the layouts of the structs and unions reached, and
 * writes them as a spec file. The external records depend on the uses, so the walk must come
 * first.
 */
#include "nuvc/analysis.h"

#include <clang/AST/ASTConsumer.h>
#include <clang/AST/ASTContext.h>
#include <clang/AST/Attr.h>
#include <clang/AST/Decl.h>
#include <clang/AST/Expr.h>
#include <clang/AST/RecordLayout.h>
#include <clang/AST/Stmt.h>
#include <clang/Basic/SourceManager.h>
#include <clang/Frontend/CompilerInstance.h>

#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "common/spec_file.h"
#include "nuvc/diagnostics.h"
#include "nuvc/pragmas.h"

namespace nuvc {
namespace {

// Calls f on every statement and expression of the unit's code: function
// bodies and the initialisers of variables. (No RecursiveASTVisitor: its
// C++ half is dead weight for C and draws false warnings from GCC.)
template <class F>
void walk(clang::Stmt* s, F& f) {
    // Children can be null, such as the parts left out of for (;;).
    if (!s) return;
    f(s);
    for (clang::Stmt* child : s->children()) walk(child, f);
}

// Goes over the file-scope declarations only; the initialisers of local variables are reached as
// children of their declaration statements. A prototype is passed over, so a body is walked once,
// at the declaration that holds it.
template <class F>
void walk_unit(clang::TranslationUnitDecl* tu, F& f) {
    for (clang::Decl* d : tu->decls()) {
        if (auto* fn = llvm::dyn_cast<clang::FunctionDecl>(d); fn && fn->doesThisDeclarationHaveABody())
            walk(fn->getBody(), f);
        else if (auto* v = llvm::dyn_cast<clang::VarDecl>(d); v && v->getInit())
            walk(v->getInit(), f);
    }
}

// ---- The producer's own checks ----

class own_visitor final {
public:
    own_visitor(clang::ASTContext& ctx, clang::DiagnosticsEngine& diags, const checks& c)
        : ctx_(ctx), sm_(ctx.getSourceManager()), diags_(diags), checks_(c) {}

    // The statements whose value nobody takes.
    void operator()(clang::Stmt* s) {
        // Only the direct children are examined, since walk brings the nested statements here in
        // their turn. Conditions of if, while, do and for are not passed to statement, because
        // their value is used.
        if (auto* c = llvm::dyn_cast<clang::CompoundStmt>(s)) {
            for (clang::Stmt* child : c->body()) statement(child);
        } else if (auto* i = llvm::dyn_cast<clang::IfStmt>(s)) {
            statement(i->getThen());
            statement(i->getElse());
        } else if (auto* w = llvm::dyn_cast<clang::WhileStmt>(s)) {
            statement(w->getBody());
        } else if (auto* d = llvm::dyn_cast<clang::DoStmt>(s)) {
            statement(d->getBody());
        } else if (auto* f = llvm::dyn_cast<clang::ForStmt>(s)) {
            statement(f->getInit());
            statement(f->getInc());
            statement(f->getBody());
        } else if (auto* sc = llvm::dyn_cast<clang::SwitchCase>(s)) {
            // In "case 1: f();" the call is a child of the case and not of the enclosing block, so
            // the block's loop would miss it. The same goes for a label.
            statement(sc->getSubStmt());
        } else if (auto* l = llvm::dyn_cast<clang::LabelStmt>(s)) {
            statement(l->getSubStmt());
        } else if (auto* cast = llvm::dyn_cast<clang::CStyleCastExpr>(s)) {
            explicit_cast(cast);
        }
    }

    // Reports a cast between integer types that can change the value. The source type is the one
    // written, before any implicit conversion that Clang put under the cast.
    void explicit_cast(clang::CStyleCastExpr* e) {
        clang::QualType to = e->getType(), from = e->getSubExprAsWritten()->getType();
        // A conversion to a boolean type tests for zero instead of cutting bits, so it is left
        // out.
        if (!to->isIntegerType() || !from->isIntegerType() || to->isBooleanType()) return;
        if (from->isEnumeralType() || to->isEnumeralType()) return;
        uint64_t to_bits = ctx_.getTypeSize(to), from_bits = ctx_.getTypeSize(from);
        bool narrower = to_bits < from_bits;
        // A change of sign counts only at equal width. With a 32-bit int, (unsigned)i is reported,
        // but a cast of i to a 64-bit unsigned type is not, although a negative i changes there
        // too.
        bool sign = to_bits == from_bits && to->isSignedIntegerType() != from->isSignedIntegerType();
        if (!narrower && !sign) return;
        clang::Expr::EvalResult value;
        if (e->getSubExprAsWritten()->EvaluateAsInt(value, ctx_)) {
            // A constant that the type holds loses nothing: (char)0, (unsigned)1.
            llvm::APSInt v = value.Val.getInt();
            // Redoes the conversion: the bits are cut or extended by the old sign, then read with
            // the new one. The new sign has to be set, as extOrTrunc keeps the old. (unsigned)-1
            // becomes 4294967295, which is not -1, so it is reported.
            llvm::APSInt in = v.extOrTrunc(static_cast<unsigned>(to_bits));
            in.setIsSigned(to->isSignedIntegerType());
            if (llvm::APSInt::isSameValue(in, v)) return;
        }
        report(own_check::explicit_int, e->getBeginLoc(),
               "explicit conversion from '" + from.getAsString() + "' to '" + to.getAsString() +
                   "' may lose information");
    }

    // A struct or union whose definition the unit never gives.
    void incomplete_tags(clang::TranslationUnitDecl* tu) {
        for (clang::Decl* d : tu->decls()) {
            auto* r = llvm::dyn_cast<clang::RecordDecl>(d);
            // Looking only at a tag's first declaration gives one report however often "struct s;"
            // is repeated.
            if (!r || !r->isFirstDecl() || r->getDefinition() || !r->getIdentifier()) continue;
            if (sm_.isInSystemHeader(r->getLocation())) continue;
            report(own_check::complete_struct, r->getLocation(),
                   std::string(r->getKindName()) + " '" + r->getName().str() + "' is never completed in this unit");
        }
    }

private:
    // Takes null, as for an if without else, and ignores whatever is no expression.
    void statement(clang::Stmt* s) {
        auto* e = llvm::dyn_cast_or_null<clang::Expr>(s);
        if (!e) return;
        // Parentheses are looked through but casts are not, so (void)f() is a cast here and passes
        // without a report.
        auto* call = llvm::dyn_cast<clang::CallExpr>(e->IgnoreParens());
        if (!call || call->getType()->isVoidType() || call->getCallReturnType(ctx_)->isVoidType()) return;
        const clang::FunctionDecl* f = call->getDirectCallee();
        if (f && f->hasAttr<clang::WarnUnusedResultAttr>()) return;  // clang's own -Wunused-result
        // Library functions such as printf have a builtin ID as well, so the name is tested too;
        // otherwise their discarded results would go unreported.
        if (f && f->getBuiltinID() && f->getName().startswith("__builtin")) return;
        // There is no direct callee when the call goes through a function pointer.
        std::string name = f ? "'" + f->getName().str() + "'" : "a function";
        report(own_check::discard_return, call->getBeginLoc(),
               "the value that the call of " + name + " returns is discarded (cast it to void if meant)");
    }

    void report(own_check c, clang::SourceLocation loc, const std::string& text) {
        // Code from system headers, and code that their macros expand to, is not the user's to
        // change.
        if (loc.isInvalid() || sm_.isInSystemHeader(sm_.getExpansionLoc(loc)) || sm_.isInSystemMacro(loc)) return;
        severity s = checks_.severity_at(c, loc, sm_);
        if (s == severity::ignored) return;
        auto level = s == severity::error ? clang::DiagnosticsEngine::Error : own_warning_level(diags_);
        if (level == clang::DiagnosticsEngine::Ignored) return;
        // The text is passed as the argument of "%0", so that a percent sign in it is not read as
        // a format.
        diags_.Report(loc, diags_.getCustomDiagID(level, "%0")) << text;
    }

    clang::ASTContext& ctx_;
    clang::SourceManager& sm_;
    clang::DiagnosticsEngine& diags_;
    const checks& checks_;
};

class own_consumer final : public clang::ASTConsumer {
public:
    own_consumer(clang::DiagnosticsEngine& diags, const checks& c) : diags_(diags), checks_(c) {}

    void HandleTranslationUnit(clang::ASTContext& ctx) override {
        // A tree built after an error can have holes in it. The second test saves the walk when no
        // check is on.
        if (diags_.hasErrorOccurred() || !checks_.any_on()) return;
        own_visitor v(ctx, diags_, checks_);
        walk_unit(ctx.getTranslationUnitDecl(), v);
        // A separate pass, since walk_unit hands over statements and never declarations.
        v.incomplete_tags(ctx.getTranslationUnitDecl());
    }

private:
    clang::DiagnosticsEngine& diags_;
    const checks& checks_;
};

// ---- The C spec file ----

// The first use of each external, and the calls through no prototype.
class use_visitor final {
public:
    explicit use_visitor(clang::ASTContext& ctx) : ctx_(ctx) {}

    void operator()(clang::Stmt* s) {
        if (auto* e = llvm::dyn_cast<clang::DeclRefExpr>(s)) {
            // All redeclarations share the canonical declaration as key, and try_emplace keeps the
            // first place met. Locals and parameters land here too; they do no harm, because
            // external drops what has no external linkage. Enumeration constants are no
            // DeclaratorDecl and stay out.
            if (auto* d = llvm::dyn_cast<clang::DeclaratorDecl>(e->getDecl()))
                first_use.try_emplace(d->getCanonicalDecl(), e->getLocation());
        } else if (auto* call = llvm::dyn_cast<clang::CallExpr>(s)) {
            const clang::FunctionDecl* f = call->getDirectCallee();
            if (!f || !f->hasExternalFormalLinkage()) return;
            // The callee's type as the call sees it, before it decays.
            auto* callee = call->getCallee()->IgnoreParenImpCasts();
            if (!callee->getType()->getAs<clang::FunctionNoProtoType>()) return;
            std::vector<std::string> args;
            // These are the types after the default argument promotions, which C applies where
            // there is no prototype: a char argument is listed as int, a float as double.
            for (const clang::Expr* a : call->arguments()) args.push_back(type_text(ctx_, a->getType()));
            calls.push_back({f, call->getBeginLoc(), std::move(args)});
        }
    }

    // The canonical type drops typedefs, so two spellings of one type give the same text. Only
    // outermost qualifiers go: "const int" becomes "int", while "const char *" keeps its const.
    // Unnamed tags are printed without their file position.
    static std::string type_text(clang::ASTContext& ctx, clang::QualType t) {
        clang::PrintingPolicy p(ctx.getLangOpts());
        p.AnonymousTagLocations = false;
        return t.getCanonicalType().getUnqualifiedType().getAsString(p);
    }

    struct call_info {
        const clang::FunctionDecl* f;
        clang::SourceLocation where;
        std::vector<std::string> args;
    };
    std::map<const clang::Decl*, clang::SourceLocation> first_use;
    std::vector<call_info> calls;

private:
    clang::ASTContext& ctx_;
};

class spec_consumer final : public clang::ASTConsumer {
public:
    // *written is set only when the file has been written in full and is left untouched otherwise,
    // so the caller has to start it at false. It must outlive this consumer.
    spec_consumer(clang::DiagnosticsEngine& diags, std::string source, std::string path, bool* written)
        : diags_(diags), source_(std::move(source)), path_(std::move(path)), written_(written) {}

    void HandleTranslationUnit(clang::ASTContext& ctx) override {
        if (diags_.hasErrorOccurred()) return;
        // Set before anything else, because place, external and reach_tags use both pointers.
        ctx_ = &ctx;
        sm_ = &ctx.getSourceManager();
        use_visitor uses(ctx);
        walk_unit(ctx.getTranslationUnitDecl(), uses);
        unit_.source = source_;
        // The first loop takes the file-scope declarations in order. The second adds entities that
        // were used but are not among them, such as an extern declared inside a function. done
        // keeps an entity from being written twice.
        std::set<const clang::Decl*> done;
        for (clang::Decl* d : ctx.getTranslationUnitDecl()->decls()) external(d, uses, done);
        for (const auto& [d, loc] : uses.first_use) external(const_cast<clang::Decl*>(d), uses, done);
        for (const auto& c : uses.calls) unit_.calls.push_back({c.f->getName().str(), c.args, place(c.where)});
        std::string text = host::write_spec({unit_});
        std::FILE* f = std::fopen(path_.c_str(), "w");
        bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
        // fclose flushes what is still buffered, so a full disk may show only here.
        if (f && std::fclose(f) != 0) ok = false;
        if (!ok) {
            // Removes a partly written file, so that nobody takes it for a complete spec.
            std::remove(path_.c_str());
            diags_.Report(diags_.getCustomDiagID(clang::DiagnosticsEngine::Error, "cannot write the C spec file %0"))
                << path_;
            return;
        }
        *written_ = true;
    }

private:
    host::spec_place place(clang::SourceLocation loc) const {
        // A place inside a macro expansion is first brought back to the file; the presumed
        // location then honours #line directives.
        clang::PresumedLoc p = sm_->getPresumedLoc(sm_->getFileLoc(loc));
        if (p.isInvalid()) return {};
        return {p.getFilename(), p.getLine(), p.getColumn()};
    }

    void external(clang::Decl* d, const use_visitor& uses, std::set<const clang::Decl*>& done) {
        auto* named = llvm::dyn_cast<clang::DeclaratorDecl>(d);
        if (!named || !named->getIdentifier() || !named->hasExternalFormalLinkage()) return;
        auto* f = llvm::dyn_cast<clang::FunctionDecl>(named);
        auto* v = llvm::dyn_cast<clang::VarDecl>(named);
        if (!f && !v) return;
        const clang::Decl* canon = named->getCanonicalDecl();
        // Marks the entity by its canonical declaration before the later tests, so its other
        // declarations return here at once.
        if (!done.insert(canon).second) return;
        if (f && f->getBuiltinID() && f->getName().startswith("__builtin")) return;

        host::spec_external e;
        e.kind = f ? "function" : "object";
        e.name = named->getName().str();
        // The most recent declaration carries the type merged from all of them: after "extern int
        // a[]; int a[3];" it is int[3].
        auto* latest = llvm::cast<clang::DeclaratorDecl>(named->getMostRecentDecl());
        clang::QualType type = latest->getType();
        e.type = use_visitor::type_text(*ctx_, type);
        bool system = sm_->isInSystemHeader(canon->getLocation());
        const clang::Decl* definition = nullptr;
        if (f) {
            e.result = use_visitor::type_text(*ctx_, f->getReturnType());
            if (!type->getAs<clang::FunctionProtoType>()) e.flags.emplace_back("noproto");
            const clang::FunctionDecl* body = nullptr;
            // A C99 inline definition that is not externally visible gives other units nothing to
            // link to, so it does not count as a definition. Nor does a weak one, here or for
            // objects below.
            if (f->hasBody(body) && body->isInlineDefinitionExternallyVisible() && !body->isWeak()) definition = body;
        } else {
            // getActingDefinition answers for a tentative definition, such as "int x;", when the
            // unit has no full one; getDefinition finds a full one, such as "int x = 1;".
            clang::VarDecl* def = v->getActingDefinition();
            if (!def) def = v->getDefinition();
            if (def && !def->isWeak()) {
                definition = def;
                if (v->hasDefinition(*ctx_) == clang::VarDecl::TentativeDefinition) e.flags.emplace_back("tentative");
            }
        }
        auto use = uses.first_use.find(canon);
        // A definition outranks a use, and a use outranks a bare declaration; the place recorded
        // belongs to whichever was chosen.
        if (definition) {
            e.what = "define";
            e.place = place(definition->getLocation());
        } else if (use != uses.first_use.end()) {
            e.what = "use";
            e.place = place(use->second);
        } else {
            if (system) return;  // the headers' declarations that the unit leaves alone
            e.what = "declare";
            e.place = place(named->getLocation());
        }
        if (system) e.flags.emplace_back("system");
        unit_.externals.push_back(std::move(e));
        // Reached only for externals that are written, so tags that only unused system
        // declarations mention stay out of the file.
        reach_tags(type);
    }

    // The structs and unions that an external's type reaches, with their
    // layouts.
    void reach_tags(clang::QualType t) {
        // Peels pointers, arrays and function types until a struct or union is left. Any other
        // type ends the recursion without a record.
        t = t.getCanonicalType();
        if (auto* p = t->getAs<clang::PointerType>()) return reach_tags(p->getPointeeType());
        if (auto* a = llvm::dyn_cast<clang::ArrayType>(t.getTypePtr())) return reach_tags(a->getElementType());
        if (auto* fn = t->getAs<clang::FunctionType>()) {
            reach_tags(fn->getReturnType());
            if (auto* proto = llvm::dyn_cast<clang::FunctionProtoType>(fn))
                for (clang::QualType param : proto->getParamTypes()) reach_tags(param);
            return;
        }
        auto* rt = t->getAs<clang::RecordType>();
        if (!rt) return;
        const clang::RecordDecl* r = rt->getDecl()->getDefinition();
        // The record is entered in tags_ before its fields are followed, which ends the recursion
        // for a struct that points to itself. An unnamed record is dropped together with whatever
        // its fields reach.
        if (!r || !r->getIdentifier() || !tags_.insert(r).second) return;
        const clang::ASTRecordLayout& layout = ctx_->getASTRecordLayout(r);
        std::string text = "size " + std::to_string(layout.getSize().getQuantity()) + " align " +
                           std::to_string(layout.getAlignment().getQuantity());
        for (const clang::FieldDecl* field : r->fields()) {
            // The offset is in bits. With a 4-byte int, struct { char c; int n; } gives "size 8
            // align 4; c:char@0; n:int@4", and a bit-field that starts at bit 10 is written
            // "@1.2".
            uint64_t bits = layout.getFieldOffset(field->getFieldIndex());
            text += "; " + field->getName().str() + ":" + use_visitor::type_text(*ctx_, field->getType()) + "@" +
                    std::to_string(bits / 8);
            if (field->isBitField()) text += "." + std::to_string(bits % 8);
        }
        unit_.tags.push_back({use_visitor::type_text(*ctx_, t), text, place(r->getLocation())});
        for (const clang::FieldDecl* field : r->fields()) reach_tags(field->getType());
    }

    clang::DiagnosticsEngine& diags_;
    std::string source_, path_;
    bool* written_;
    clang::ASTContext* ctx_ = nullptr;
    clang::SourceManager* sm_ = nullptr;
    host::spec_unit unit_;
    std::set<const clang::RecordDecl*> tags_;
};

}  // namespace

// The consumer keeps c by reference, so c must live until the unit has been handled.
std::unique_ptr<clang::ASTConsumer> own_checks(clang::CompilerInstance& ci, const checks& c) {
    return std::make_unique<own_consumer>(ci.getDiagnostics(), c);
}

std::unique_ptr<clang::ASTConsumer> spec_writer(clang::CompilerInstance& ci, std::string source, std::string path,
                                                bool* written) {
    return std::make_unique<spec_consumer>(ci.getDiagnostics(), std::move(source), std::move(path), written);
}

}  // namespace nuvc

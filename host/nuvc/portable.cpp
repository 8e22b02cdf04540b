#include "nuvc/portable.h"

#include <clang/AST/ASTConsumer.h>
#include <clang/AST/ASTContext.h>
#include <clang/AST/Decl.h>
#include <clang/AST/Expr.h>
#include <clang/AST/Stmt.h>
#include <clang/Basic/DiagnosticLex.h>
#include <clang/Basic/TargetInfo.h>
#include <clang/Frontend/CompilerInstance.h>

#include <algorithm>
#include <set>
#include <string_view>

#include "common/targets.h"

namespace nuvc {
namespace {

// Words of the compiler for this machine that name it, with the value each
// takes.
constexpr std::string_view machine_words[] = {"-target-cpu", "-tune-cpu", "-target-feature", "-internal-isystem",
                                              "-internal-externc-isystem"};

// Whether a type is long double or is made of it (a pointer to it, an
// array or complex of it, a function taking or giving it).
bool has_long_double(clang::QualType t) {
    if (t.isNull()) return false;
    const clang::Type* c = t.getCanonicalType().getTypePtr();
    if (c->isSpecificBuiltinType(clang::BuiltinType::LongDouble)) return true;
    if (const auto* p = c->getAs<clang::PointerType>()) return has_long_double(p->getPointeeType());
    if (const auto* a = llvm::dyn_cast<clang::ArrayType>(c)) return has_long_double(a->getElementType());
    if (const auto* x = c->getAs<clang::ComplexType>()) return has_long_double(x->getElementType());
    if (const auto* f = c->getAs<clang::FunctionType>()) {
        if (has_long_double(f->getReturnType())) return true;
        if (const auto* proto = llvm::dyn_cast<clang::FunctionProtoType>(f))
            for (clang::QualType param : proto->param_types())
                if (has_long_double(param)) return true;
    }
    return false;
}

// Walks the unit's declarations and code for what cannot be portable. (No
// RecursiveASTVisitor: its C++ half is dead weight for C and draws false
// warnings from GCC.)
class refusals final {
public:
    explicit refusals(clang::DiagnosticsEngine& diags)
        : diags_(diags), id_(diags.getCustomDiagID(clang::DiagnosticsEngine::Error, "%0 is not portable")) {}

    void decl(clang::Decl* d) {
        if (d->isImplicit()) return;  // the compiler's own (a builtin's declaration)
        if (auto* a = llvm::dyn_cast<clang::FileScopeAsmDecl>(d)) refuse(a->getAsmLoc(), "inline assembly");
        if (auto* dd = llvm::dyn_cast<clang::DeclaratorDecl>(d)) type(dd->getType(), dd->getTypeSpecStartLoc());
        if (auto* td = llvm::dyn_cast<clang::TypedefNameDecl>(d)) type(td->getUnderlyingType(), td->getBeginLoc());
        if (auto* v = llvm::dyn_cast<clang::VarDecl>(d); v && v->getInit()) stmt(v->getInit());
        if (auto* f = llvm::dyn_cast<clang::FunctionDecl>(d); f && f->doesThisDeclarationHaveABody())
            stmt(f->getBody());
        if (auto* r = llvm::dyn_cast<clang::RecordDecl>(d))
            for (clang::Decl* member : r->decls()) decl(member);
    }

private:
    void stmt(clang::Stmt* s) {
        if (!s) return;
        if (llvm::isa<clang::AsmStmt>(s)) refuse(s->getBeginLoc(), "inline assembly");
        if (auto* ds = llvm::dyn_cast<clang::DeclStmt>(s))
            for (clang::Decl* d : ds->decls()) decl(d);
        if (auto* call = llvm::dyn_cast<clang::CallExpr>(s)) builtin(call);
        if (auto* f = llvm::dyn_cast<clang::FloatingLiteral>(s)) type(f->getType(), f->getLocation());
        if (auto* c = llvm::dyn_cast<clang::ExplicitCastExpr>(s)) type(c->getTypeAsWritten(), c->getBeginLoc());
        if (auto* u = llvm::dyn_cast<clang::UnaryExprOrTypeTraitExpr>(s); u && u->isArgumentType())
            type(u->getArgumentType(), u->getBeginLoc());
        if (auto* l = llvm::dyn_cast<clang::CompoundLiteralExpr>(s)) type(l->getType(), l->getBeginLoc());
        for (clang::Stmt* child : s->children()) stmt(child);
    }

    // A builtin of a processor is, to the portable target, a function of
    // that name that nothing defines.
    void builtin(clang::CallExpr* call) {
        const clang::FunctionDecl* f = call->getDirectCallee();
        if (!f || !f->getIdentifier()) return;
        if (f->getName().startswith("__builtin") && f->getBuiltinID() == 0)
            refuse(call->getBeginLoc(), "'" + f->getName().str() + "', a builtin of a processor,");
        else if (f->getBuiltinID() != 0)
            type(call->getType(), call->getBeginLoc());
    }

    void type(clang::QualType t, clang::SourceLocation at) {
        if (has_long_double(t)) refuse(at, "long double");
    }

    void refuse(clang::SourceLocation at, const std::string& what) {
        if (seen_.insert(at.getRawEncoding()).second) diags_.Report(at, id_) << what;
    }

    clang::DiagnosticsEngine& diags_;
    unsigned id_;
    std::set<unsigned> seen_;  // one refusal a place
};

class refusal_consumer final : public clang::ASTConsumer {
public:
    void HandleTranslationUnit(clang::ASTContext& ctx) override {
        refusals r(ctx.getDiagnostics());
        for (clang::Decl* d : ctx.getTranslationUnitDecl()->decls()) r.decl(d);
    }
};

}  // namespace

void make_portable(std::vector<std::string>& words) {
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string_view w = words[i];
        if (std::find(std::begin(machine_words), std::end(machine_words), w) != std::end(machine_words)) {
            ++i;
            continue;
        }
        kept.push_back(words[i]);
        if (w == "-triple" && i + 1 < words.size()) {
            kept.emplace_back(host::portable_triple);
            ++i;
        }
    }
    kept.insert(kept.end(), {"-nostdsysteminc", "-nobuiltininc", std::string("-D") + portable_macro + "=1"});
    words = std::move(kept);
}

void give_portable_layout(clang::TargetInfo& target) {
    // resetDataLayout is for the targets themselves; reached here through
    // a member pointer taken in a class derived from TargetInfo.
    struct layout_setter : clang::TargetInfo {
        static void set(clang::TargetInfo& t, llvm::StringRef layout) {
            (t.*&layout_setter::resetDataLayout)(layout, "");
        }
    };
    layout_setter::set(target, llvm::StringRef(host::portable_datalayout));
}

std::unique_ptr<clang::ASTConsumer> portability_refusals(clang::CompilerInstance&) {
    return std::make_unique<refusal_consumer>();
}

std::string portable_message(const clang::Diagnostic& info, std::string message) {
    if (info.getID() == clang::diag::err_pp_file_not_found && info.getNumArgs() > 0 &&
        info.getArgKind(0) == clang::DiagnosticsEngine::ak_std_string)
        return "'" + info.getArgStdStr(0) + "' is not in the ansi API: it is not portable";
    return message;
}

}  // namespace nuvc

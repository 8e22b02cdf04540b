#include "nuvc/diagnostics.h"
#include "nuvc/portable.h"
#include "common/message.h"

#include <cstring>

#include <clang/AST/ASTConsumer.h>
#include <clang/AST/Decl.h>
#include <clang/AST/DeclGroup.h>
#include <clang/Basic/DiagnosticIDs.h>
#include <clang/Basic/SourceManager.h>
#include <clang/Lex/Lexer.h>
#include <clang/Lex/MacroInfo.h>
#include <clang/Lex/PPCallbacks.h>
#include <clang/Lex/Preprocessor.h>
#include <llvm/ADT/SmallString.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <vector>

#include "common/error_file.h"

namespace nuvc {
namespace {

std::string_view severity_word(clang::DiagnosticsEngine::Level level) {
    switch (level) {
    case clang::DiagnosticsEngine::Note: return "note";
    case clang::DiagnosticsEngine::Remark: return "remark";
    case clang::DiagnosticsEngine::Warning: return "warning";
    case clang::DiagnosticsEngine::Error: return "error";
    case clang::DiagnosticsEngine::Fatal: return "fatal";
    case clang::DiagnosticsEngine::Ignored: break;
    }
    return "note";
}

// A place in a real file: not clang's predefines nor the command line.
bool in_file(const clang::SourceManager& sm, clang::SourceLocation loc) {
    return loc.isValid() && sm.getFileEntryForID(sm.getFileID(sm.getFileLoc(loc))) != nullptr;
}

// The include stack of loc, innermost first, leaving out the steps through
// clang's own buffers (the start-up files are included from there).
void write_include_stack(const clang::SourceManager& sm, clang::SourceLocation loc) {
    for (auto at = sm.getPresumedLoc(loc).getIncludeLoc(); in_file(sm, at);
         at = sm.getPresumedLoc(at).getIncludeLoc()) {
        clang::PresumedLoc p = sm.getPresumedLoc(at);
        write_line(host::error_record(host::record_included, {p.getFilename(), std::to_string(p.getLine())}));
    }
}

// The line of buffer that holds offset; start is where it begins.
std::string_view line_around(std::string_view buffer, std::size_t offset, std::size_t& start) {
    auto newline = offset == 0 ? std::string_view::npos : buffer.rfind('\n', offset - 1);
    start = newline == std::string_view::npos ? 0 : newline + 1;
    auto end = buffer.find_first_of("\r\n", offset);
    return buffer.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

}  // namespace

void write_line(std::string line) {
    line += '\n';
    std::string_view rest = line;
    while (!rest.empty()) {
        ssize_t n = ::write(2, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Said once, where the user still sees it.
            static bool said = false;
            if (!said) host::fallback_error("cannot write the error file: %s", std::strerror(n < 0 ? errno : ENOSPC));
            said = true;
            return;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

void report_unplaced(std::string_view tool, std::string_view severity, std::string_view message) {
    write_line(host::error_record(host::record_diagnostic, {severity, tool, "0", "0", message}));
}

void record_consumer::BeginSourceFile(const clang::LangOptions& lang, const clang::Preprocessor*) {
    lang_ = &lang;
}

void record_consumer::HandleDiagnostic(clang::DiagnosticsEngine::Level level, const clang::Diagnostic& info) {
    DiagnosticConsumer::HandleDiagnostic(level, info);
    llvm::SmallString<256> text;
    info.FormatDiagnostic(text);
    std::string message(text.str());
    if (portable) message = portable_message(info, std::move(message));
    auto option = clang::DiagnosticIDs::getWarningOptionForDiag(info.getID());
    if (!option.empty() && level != clang::DiagnosticsEngine::Note && level != clang::DiagnosticsEngine::Fatal)
        message += " [-W" + option.str() + "]";
    std::string_view severity = severity_word(level);

    if (!info.hasSourceManager() || !in_file(info.getSourceManager(), info.getLocation())) {
        report_unplaced(tool, severity, message);
        return;
    }
    const clang::SourceManager& sm = info.getSourceManager();
    clang::SourceLocation loc = sm.getFileLoc(info.getLocation());
    clang::PresumedLoc p = sm.getPresumedLoc(loc);
    if (p.isInvalid()) {
        report_unplaced(tool, severity, message);
        return;
    }
    clang::SourceLocation includer = p.getIncludeLoc();
    if (includer != last_include_) {
        last_include_ = includer;
        if (level != clang::DiagnosticsEngine::Note) write_include_stack(sm, loc);
    }
    write_line(host::error_record(host::record_diagnostic,
                                  {severity, p.getFilename(), std::to_string(p.getLine()),
                                   std::to_string(p.getColumn()), message}));

    auto [file, offset] = sm.getDecomposedLoc(loc);
    bool invalid = false;
    llvm::StringRef data = sm.getBufferData(file, &invalid);
    if (invalid) return;
    std::string_view buffer(data.data(), data.size());
    std::size_t start = 0;
    std::string_view line = line_around(buffer, offset, start);
    write_line(host::error_record(host::record_source, {line}));

    // Underline the ranges that lie on the caret's line.
    std::string ranges;
    for (const clang::CharSourceRange& r : info.getRanges()) {
        if (r.isInvalid()) continue;
        auto b = sm.getDecomposedLoc(sm.getFileLoc(r.getBegin()));
        auto e = sm.getDecomposedLoc(sm.getFileLoc(r.getEnd()));
        if (b.first != file || e.first != file || b.second < start || e.second < b.second) continue;
        std::size_t last = e.second;
        if (r.isTokenRange() && lang_) {
            unsigned length = clang::Lexer::MeasureTokenLength(sm.getFileLoc(r.getEnd()), sm, *lang_);
            if (length > 0) last += length - 1;
        } else if (last > b.second) {
            --last;
        }
        if (b.second > start + line.size()) continue;
        last = std::min(last, start + line.size() - (line.empty() ? 0 : 1));
        if (!ranges.empty()) ranges += ' ';
        ranges += std::to_string(b.second - start + 1) + '-' + std::to_string(last - start + 1);
    }
    write_line(host::error_record(host::record_marks, {std::to_string(offset - start + 1), ranges}));
}

namespace {

class preprocessor_watch final : public clang::PPCallbacks {
public:
    preprocessor_watch(clang::Preprocessor& pp, bool list_headers, const bounds& b)
        : pp_(pp), sm_(pp.getSourceManager()), list_(list_headers), bounds_(b) {
        auto& diags = pp.getDiagnostics();
        deep_ = diags.getCustomDiagID(clang::DiagnosticsEngine::Warning,
                                      "#include nested %0 deep, beyond the portable bound of %1");
        params_ = diags.getCustomDiagID(clang::DiagnosticsEngine::Warning,
                                        "macro %0 has %1 parameters, beyond the portable bound of %2");
    }

    void FileChanged(clang::SourceLocation loc, FileChangeReason reason, clang::SrcMgr::CharacteristicKind,
                     clang::FileID) override {
        if (reason != EnterFile) return;
        clang::FileID entered = sm_.getFileID(loc);
        const clang::FileEntry* file = sm_.getFileEntryForID(entered);
        clang::SourceLocation includer = sm_.getIncludeLoc(entered);
        if (!file || !in_file(sm_, includer)) return;
        unsigned depth = 0;
        for (auto at = includer; in_file(sm_, at); at = sm_.getIncludeLoc(sm_.getFileID(at))) ++depth;
        if (list_)
            write_line(host::error_record(host::record_header, {std::to_string(depth), file->getName()}));
        if (bounds_.include_nesting && depth > bounds_.include_nesting && !warned_deep_) {
            warned_deep_ = true;
            pp_.getDiagnostics().Report(includer, deep_) << depth << bounds_.include_nesting;
        }
    }

    void MacroDefined(const clang::Token& name, const clang::MacroDirective* md) override {
        const clang::MacroInfo* mi = md->getMacroInfo();
        if (!bounds_.macro_parameters || !mi->isFunctionLike() || mi->getNumParams() <= bounds_.macro_parameters)
            return;
        pp_.getDiagnostics().Report(name.getLocation(), params_)
            << name.getIdentifierInfo() << mi->getNumParams() << bounds_.macro_parameters;
    }

private:
    clang::Preprocessor& pp_;
    const clang::SourceManager& sm_;
    bool list_;
    bounds bounds_;
    unsigned deep_ = 0, params_ = 0;
    bool warned_deep_ = false;
};

class external_names final : public clang::ASTConsumer {
public:
    external_names(clang::DiagnosticsEngine& diags, unsigned significance)
        : diags_(diags), significance_(significance) {
        clash_ = diags.getCustomDiagID(clang::DiagnosticsEngine::Warning,
                                       "external name %0 is not told apart from '%1' within the portable "
                                       "bound of %2 initial characters");
    }

    bool HandleTopLevelDecl(clang::DeclGroupRef group) override {
        for (clang::Decl* d : group) {
            auto* named = llvm::dyn_cast<clang::DeclaratorDecl>(d);
            if (!named || !named->getIdentifier() || !named->hasExternalFormalLinkage()) continue;
            if (!llvm::isa<clang::FunctionDecl>(named) && !llvm::isa<clang::VarDecl>(named)) continue;
            llvm::StringRef name = named->getName();
            if (name.size() <= significance_) continue;
            auto [it, fresh] = seen_.try_emplace(name.substr(0, significance_).str(), name.str());
            if (!fresh && it->second != name)
                diags_.Report(named->getLocation(), clash_) << named << it->second << significance_;
        }
        return true;
    }

private:
    clang::DiagnosticsEngine& diags_;
    unsigned significance_;
    unsigned clash_ = 0;
    std::map<std::string, std::string> seen_;  // first characters -> the first name with them
};

}  // namespace

void watch_preprocessor(clang::Preprocessor& pp, bool list_headers, const bounds& b) {
    if (list_headers || b.include_nesting || b.macro_parameters)
        pp.addPPCallbacks(std::make_unique<preprocessor_watch>(pp, list_headers, b));
}

std::unique_ptr<clang::ASTConsumer> external_name_checker(clang::DiagnosticsEngine& diags, const bounds& b) {
    if (!b.external_significance) return nullptr;
    return std::make_unique<external_names>(diags, b.external_significance);
}

}  // namespace nuvc

// The producer's side of the error file (common/error_file.h): clang's
// diagnostics, the -H list and the portability checks, all written as
// records for zel_o. The error file stands in for standard error (the tool
// puts it on descriptor 2), so that even a crash report lands there.
#pragma once

#include <clang/Basic/Diagnostic.h>
#include <clang/Basic/DiagnosticOptions.h>

#include <memory>
#include <string>
#include <string_view>

#include "nuvc/portability.h"

namespace clang {
class ASTConsumer;
class Preprocessor;
class SourceManager;
}  // namespace clang

namespace nuvc {

// Writes one line to the error file at once: a crash a moment later loses
// nothing written before it.
void write_line(std::string line);

// A diagnostic with no place in the source ("unknown option -zap").
void report_unplaced(std::string_view tool, std::string_view severity, std::string_view message);

// Whether loc lies in a text of the unit that has a name of its own: a file,
// or a start-up or end-up text (texts.h); not one of clang's own buffers
// (the predefined text, the scratch space) nor a token's declaration.
bool in_named_text(const clang::SourceManager& sm, clang::SourceLocation loc);

// The level of one of the producer's own warnings where the diagnostics
// stand now: clang's -w silences it (Ignored) and -Werror makes it an error,
// as for clang's own warnings.
clang::DiagnosticsEngine::Level own_warning_level(const clang::DiagnosticsEngine& diags);

// Writes every diagnostic clang reports as records, in the form clang's
// own printer gives it: the option that controls it ("[-Werror,-Wfoo]"),
// the source line, the caret and ranges, the fix-it's insertion line, the
// notes of the macro expansions it stands in and the include stack.
class record_consumer final : public clang::DiagnosticConsumer {
public:
    void BeginSourceFile(const clang::LangOptions& lang, const clang::Preprocessor* pp) override;
    void HandleDiagnostic(clang::DiagnosticsEngine::Level level, const clang::Diagnostic& info) override;

    std::string tool;                                   // named by diagnostics without a place
    const clang::DiagnosticOptions* options = nullptr;  // the compiler's, once it has them
    bool portable = false;                              // worded as the portable mode words them (portable.h)

private:
    void emit(clang::DiagnosticsEngine::Level level, const clang::SourceManager& sm, clang::SourceLocation unexpanded,
              const std::string& message, llvm::ArrayRef<clang::CharSourceRange> ranges,
              llvm::ArrayRef<clang::FixItHint> hints);
    void macro_notes(const clang::SourceManager& sm, clang::SourceLocation loc,
                     llvm::ArrayRef<clang::CharSourceRange> ranges);

    const clang::LangOptions* lang_ = nullptr;
    clang::SourceLocation last_include_;  // the include stack shown last
    clang::SourceLocation last_loc_;      // where the last diagnostic was
    clang::DiagnosticsEngine::Level last_level_ = clang::DiagnosticsEngine::Ignored;
};

// Watches the preprocessor for -H and for the portability bounds.
void watch_preprocessor(clang::Preprocessor& pp, bool list_headers, const bounds& b);

// Checks the external names of the translation unit against the bounds; the
// system's headers are the implementation's, whose names it leaves alone.
std::unique_ptr<clang::ASTConsumer> external_name_checker(clang::DiagnosticsEngine& diags, const bounds& b);

}  // namespace nuvc

// The producer's side of the error file (common/error_file.h): clang's
// diagnostics, the -H list and the portability checks, all written as
// records for zel_o. The error file stands in for standard error (the tool
// puts it on descriptor 2), so that even a crash report lands there.
#pragma once

#include <clang/Basic/Diagnostic.h>

#include <memory>
#include <string>
#include <string_view>

#include "nuvc/portability.h"

namespace clang {
class ASTConsumer;
class Preprocessor;
}  // namespace clang

namespace nuvc {

// Writes one line to the error file at once: a crash a moment later loses
// nothing written before it.
void write_line(std::string line);

// A diagnostic with no place in the source ("unknown option -zap").
void report_unplaced(std::string_view tool, std::string_view severity, std::string_view message);

// Writes every diagnostic clang reports as records.
class record_consumer final : public clang::DiagnosticConsumer {
public:
    void BeginSourceFile(const clang::LangOptions& lang, const clang::Preprocessor* pp) override;
    void HandleDiagnostic(clang::DiagnosticsEngine::Level level, const clang::Diagnostic& info) override;

    std::string tool;       // named by diagnostics without a place
    bool portable = false;  // worded as the portable mode words them (portable.h)

private:
    const clang::LangOptions* lang_ = nullptr;
    clang::SourceLocation last_include_;  // the include stack shown last
};

// Watches the preprocessor for -H and for the portability bounds.
void watch_preprocessor(clang::Preprocessor& pp, bool list_headers, const bounds& b);

// Checks the external names of the translation unit against the bounds.
std::unique_ptr<clang::ASTConsumer> external_name_checker(clang::DiagnosticsEngine& diags,
                                                          const bounds& b);

}  // namespace nuvc

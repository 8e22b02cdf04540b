#include "nuvc/texts.h"

#include <clang/Basic/Diagnostic.h>
#include <clang/Basic/SourceManager.h>
#include <clang/Lex/Pragma.h>
#include <clang/Lex/Preprocessor.h>
#include <llvm/Support/MemoryBuffer.h>

#include <charconv>
#include <cstdint>
#include <tuple>

namespace nuvc {
namespace {

// "#pragma <name> <n>" reads the n-th text of its list here. The names are
// reserved identifiers: no source uses them.
constexpr const char* startup_pragma = "__wyc_startup";
constexpr const char* endup_pragma = "__wyc_endup";

// The buffer name of a start-up or end-up text: its path, or the name of the
// command line's text where the text begins by naming it so.
std::string buffer_name(const std::string& path, std::string_view text) {
    std::string marker = "#line 1 \"" + std::string(command_line_text) + "\"\n";
    return text.substr(0, marker.size()) == marker ? std::string(command_line_text) : path;
}

// Reads the n-th start-up or end-up text where the pragma stands.
class text_handler final : public clang::PragmaHandler {
public:
    text_handler(const char* name, bool startup, unit_texts& t) : PragmaHandler(name), startup_(startup), texts_(t) {}

    void HandlePragma(clang::Preprocessor& pp, clang::PragmaIntroducer introducer, clang::Token&) override {
        std::string number;
        clang::Token tok;
        for (pp.LexUnexpandedToken(tok); tok.isNot(clang::tok::eod); pp.LexUnexpandedToken(tok))
            number += pp.getSpelling(tok);
        std::size_t n = SIZE_MAX;
        std::from_chars(number.data(), number.data() + number.size(), n);
        std::string path, text;
        if (startup_ && n < texts_.startups.size()) {
            std::tie(path, text) = texts_.startups[n];
        } else if (!startup_ && n < texts_.endups.size()) {
            path = texts_.endups[n];
            auto file = llvm::MemoryBuffer::getFile(path, /*IsText=*/true);
            if (!file) {
                auto& diags = pp.getDiagnostics();
                diags.Report(introducer.Loc,
                             diags.getCustomDiagID(clang::DiagnosticsEngine::Error, "cannot read end-up file %0: %1"))
                    << path << file.getError().message();
                return;
            }
            text = (*file)->getBuffer();
            path = buffer_name(path, text);
            if (texts_.apply) texts_.apply(text);
        } else {
            return;
        }
        auto& sm = pp.getSourceManager();
        clang::FileID id = sm.createFileID(llvm::MemoryBuffer::getMemBufferCopy(text, path), clang::SrcMgr::C_User, 0,
                                           0, introducer.Loc);
        pp.EnterSourceFile(id, nullptr, introducer.Loc);
    }

private:
    bool startup_;
    unit_texts& texts_;
};

std::string lines(const char* pragma, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += "#pragma " + std::string(pragma) + " " + std::to_string(i) + "\n";
    return text;
}

}  // namespace

bool read_startups(unit_texts& t, const std::vector<std::string>& paths, std::string& problem) {
    for (const auto& path : paths) {
        auto file = llvm::MemoryBuffer::getFile(path, /*IsText=*/true);
        if (!file) {
            problem = "cannot read start-up file " + path + ": " + file.getError().message();
            return false;
        }
        std::string text((*file)->getBuffer());
        if (t.apply) t.apply(text);
        t.startups.emplace_back(buffer_name(path, text), std::move(text));
    }
    return true;
}

void read_texts(clang::Preprocessor& pp, unit_texts& t) {
    pp.AddPragmaHandler(new text_handler(startup_pragma, true, t));
    pp.AddPragmaHandler(new text_handler(endup_pragma, false, t));
    // clang's own forms for -imacros and -include, after the start-up files.
    std::string tail = lines(startup_pragma, t.startups.size());
    for (const auto& file : t.macro_includes) tail += "#__include_macros \"" + file + "\"\n##\n";
    for (const auto& file : t.includes) tail += "#include \"" + file + "\"\n";
    pp.setPredefines(pp.getPredefines() + tail);
}

std::string end_lines(const unit_texts& t) { return lines(endup_pragma, t.endups.size()); }

}  // namespace nuvc

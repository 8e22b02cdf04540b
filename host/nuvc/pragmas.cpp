#include "nuvc/pragmas.h"

#include <clang/Lex/Pragma.h>
#include <clang/Lex/Preprocessor.h>

#include <string>
#include <string_view>

namespace nuvc {
namespace {

// The words of a pragma after its name, as written (one blank between
// tokens), and where it stands.
struct pragma_line {
    std::string_view name;
    std::string text;
    clang::SourceLocation where;
};

// Where the checking modes and the tokens will take effect. The pragma has
// been read whole; nothing is done with it yet.
void on_pragma(clang::Preprocessor&, const pragma_line&) {}

class line_handler final : public clang::PragmaHandler {
public:
    explicit line_handler(std::string_view name) : PragmaHandler(name) {}

    void HandlePragma(clang::Preprocessor& pp, clang::PragmaIntroducer introducer,
                      clang::Token&) override {
        pragma_line line{getName(), {}, introducer.Loc};
        clang::Token tok;
        for (pp.LexUnexpandedToken(tok); tok.isNot(clang::tok::eod); pp.LexUnexpandedToken(tok)) {
            if (!line.text.empty() && tok.hasLeadingSpace()) line.text += ' ';
            line.text += pp.getSpelling(tok);
        }
        on_pragma(pp, line);
    }
};

}  // namespace

void add_pragma_handlers(clang::Preprocessor& pp) {
    for (std::string_view name : {"Ombrel", "token", "interface", "accept"})
        pp.AddPragmaHandler(new line_handler(name));
}

}  // namespace nuvc

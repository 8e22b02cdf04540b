#include "nuvc/pragmas.h"

#include <clang/Basic/Diagnostic.h>
#include <clang/Basic/DiagnosticIDs.h>
#include <clang/Basic/DiagnosticOptions.h>
#include <clang/Basic/SourceManager.h>
#include <clang/Lex/MacroInfo.h>
#include <clang/Lex/PPCallbacks.h>
#include <clang/Lex/Pragma.h>
#include <clang/Lex/Preprocessor.h>
#include <llvm/Support/MemoryBuffer.h>

#include <algorithm>
#include <string_view>

#include "nuvc/diagnostics.h"
#include "nuvc/tokens.h"

namespace nuvc {

severity checks::severity_at(own_check c, clang::SourceLocation loc, const clang::SourceManager& sm) const {
    const auto& list = changes_[static_cast<std::size_t>(c)];
    loc = sm.getExpansionLoc(loc);
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->first == loc || sm.isBeforeInTranslationUnit(it->first, loc)) return it->second;
    return severity::ignored;
}

bool checks::any_on() const {
    for (const auto& list : changes_)
        for (const auto& change : list)
            if (change.second != severity::ignored) return true;
    return false;
}

void checks::set(own_check c, severity s, clang::SourceLocation loc) {
    auto i = static_cast<std::size_t>(c);
    now_[i] = s;
    changes_[i].emplace_back(loc, s);
}

void checks::begin() { scopes_.push_back(now_); }

bool checks::end(clang::SourceLocation loc) {
    if (scopes_.empty()) return false;
    states was = scopes_.back();
    scopes_.pop_back();
    for (std::size_t i = 0; i < was.size(); ++i)
        if (was[i] != now_[i]) set(static_cast<own_check>(i), was[i], loc);
    return true;
}

namespace {

// The words of a pragma after its name, as written (one blank between
// tokens), and where it stands.
struct pragma_line {
    std::string_view name;
    std::string text;
    clang::SourceLocation where;
};

clang::diag::Severity clang_severity(severity s) {
    switch (s) {
    case severity::error: return clang::diag::Severity::Error;
    case severity::warning: return clang::diag::Severity::Warning;
    case severity::ignored: break;
    }
    return clang::diag::Severity::Ignored;
}

void report(clang::Preprocessor& pp, clang::SourceLocation at, clang::DiagnosticsEngine::Level level,
            const std::string& text) {
    auto& diags = pp.getDiagnostics();
    if (level == clang::DiagnosticsEngine::Warning) level = own_warning_level(diags);
    if (level == clang::DiagnosticsEngine::Ignored) return;
    diags.Report(at, diags.getCustomDiagID(level, "%0")) << text;
}

// An invalid place changes the current state where it stands.
void set_groups(clang::DiagnosticsEngine& diags, std::string_view groups, severity s, clang::SourceLocation at) {
    while (!groups.empty()) {
        auto blank = groups.find(' ');
        std::string_view group = groups.substr(0, blank);
        // clang never lowers an error to a warning (-Werror stays): the
        // group is silenced first, so that "warning" after "on" warns.
        if (s == severity::warning)
            diags.setSeverityForGroup(clang::diag::Flavor::WarningOrError, group, clang::diag::Severity::Ignored, at);
        diags.setSeverityForGroup(clang::diag::Flavor::WarningOrError, group, clang_severity(s), at);
        groups = blank == std::string_view::npos ? std::string_view{} : groups.substr(blank + 1);
    }
}

// Sets the groups from where a line stands, keeping what the start-up texts
// set for where the source begins.
void change_groups(checks& c, clang::DiagnosticsEngine& diags, std::string_view groups, severity s,
                   clang::SourceLocation at) {
    set_groups(diags, groups, s, at);
    if (c.in_startup) c.startup_changes.push_back({groups, s});
}

// clang keeps a line's exemption from -Werror on every later mapping of a
// diagnostic it set, whatever to; groups is no longer exempt.
void forget_werror_exemption(clang::DiagnosticsEngine& diags, std::string_view groups) {
    while (!groups.empty()) {
        auto blank = groups.find(' ');
        llvm::SmallVector<clang::diag::kind, 16> ids;
        diags.getDiagnosticIDs()->getDiagnosticsInGroup(clang::diag::Flavor::WarningOrError, groups.substr(0, blank),
                                                        ids);
        // The mappings are those of the state just made where the source
        // begins, which nothing else shares.
        for (const auto& [id, mapping] : diags.getDiagnosticMappings())
            if (std::find(ids.begin(), ids.end(), id) != ids.end())
                const_cast<clang::DiagnosticMapping&>(mapping).setNoWarningAsError(false);
        groups = blank == std::string_view::npos ? std::string_view{} : groups.substr(blank + 1);
    }
}

// Where the source begins, the command line's warning options come after
// what the start-up texts set, as if those were options given before them:
// a fresh state there (the last change once more), where what the modes
// set is no longer exempt from -Werror (their warnings, and what the
// command line turns on that they had silenced), then the command line.
// The modes' errors stay the lines' own, so that they are not taken for
// -Werror's (diagnostics.h).
void settle_command_line(checks& c, clang::DiagnosticsEngine& diags, const clang::DiagnosticOptions& command_line,
                         clang::SourceLocation source) {
    c.in_startup = false;
    if (c.startup_changes.empty()) return;
    set_groups(diags, c.startup_changes.back().groups, c.startup_changes.back().s, source);
    for (const auto& change : c.startup_changes) forget_werror_exemption(diags, change.groups);
    clang::ProcessWarningOptions(diags, command_line, /*ReportDiags=*/false);
}

void on_mode(clang::Preprocessor& pp, checks& c, const pragma_line& line) {
    auto& diags = pp.getDiagnostics();
    mode_line m = read_mode_line(line.text);
    switch (m.what) {
    case mode_line::begin:
        diags.pushMappings(line.where);
        c.begin();
        return;
    case mode_line::end:
        if (!diags.popMappings(line.where) || !c.end(line.where))
            report(pp, line.where, clang::DiagnosticsEngine::Warning, "'#pragma Ombrel end' closes no scope");
        return;
    case mode_line::unknown:
        report(pp, line.where, clang::DiagnosticsEngine::Warning,
               "unknown checking mode '#pragma Ombrel " + line.text + "' ignored");
        return;
    case mode_line::check: break;
    }
    change_groups(c, diags, m.row->groups, m.severity, line.where);
    if (m.row->own != own_check::none) c.set(m.row->own, m.severity, line.where);
}

void on_token(clang::Preprocessor& pp, checks& c, const pragma_line& line) {
    token_decl t = read_token_line(line.text);
    if (!t.problem.empty()) {
        report(pp, line.where, clang::DiagnosticsEngine::Error, "#pragma token: " + t.problem);
        return;
    }
    c.tokens.insert(t.name);
    // Read as a system header's text: the asm label is no extension of the
    // user's, whatever mode checks extensions.
    auto& sm = pp.getSourceManager();
    auto text = llvm::MemoryBuffer::getMemBufferCopy(token_text(t), "<token " + t.name + ">");
    clang::FileID id = sm.createFileID(std::move(text), clang::SrcMgr::C_System, 0, 0, line.where);
    pp.EnterSourceFile(id, nullptr, line.where);
}

void on_interface(clang::Preprocessor& pp, checks& c, const pragma_line& line) {
    std::string_view names = line.text;
    while (!names.empty()) {
        auto blank = names.find(' ');
        std::string name(names.substr(0, blank));
        if (!c.tokens.contains(name))
            report(pp, line.where, clang::DiagnosticsEngine::Warning,
                   "#pragma interface names '" + name + "', which is not a declared token");
        names = blank == std::string_view::npos ? std::string_view{} : names.substr(blank + 1);
    }
}

class line_handler final : public clang::PragmaHandler {
public:
    line_handler(std::string_view name, checks& c) : PragmaHandler(name), checks_(c) {}

    void HandlePragma(clang::Preprocessor& pp, clang::PragmaIntroducer introducer, clang::Token&) override {
        pragma_line line{getName(), {}, introducer.Loc};
        clang::Token tok;
        for (pp.LexUnexpandedToken(tok); tok.isNot(clang::tok::eod); pp.LexUnexpandedToken(tok)) {
            if (!line.text.empty() && tok.hasLeadingSpace()) line.text += ' ';
            line.text += pp.getSpelling(tok);
        }
        if (line.name == "Ombrel")
            on_mode(pp, checks_, line);
        else if (line.name == "token")
            on_token(pp, checks_, line);
        else if (line.name == "interface")
            on_interface(pp, checks_, line);
    }

private:
    checks& checks_;
};

// printf=dont defines the macro, printf=check and =warn take it away: the
// format checks follow it from where it changes.
//
// clang decides once, from the command line, whether to look for
// unreachable code at all: the producer asks for it there (producer.cpp)
// and silences it here, where the compiler's predefined text starts (the
// start-up files are read from there), so that only the checking modes
// make it speak. Not at the start of the source itself: a state set there
// would hide every later change made by the start-up files.
//
// The source begins where the predefined text ends, or, in a .i file,
// where its line markers first come back to the top file.
class state_watch final : public clang::PPCallbacks {
public:
    state_watch(clang::Preprocessor& pp, checks& c, const clang::DiagnosticOptions& command_line, bool preprocessed)
        : pp_(pp), diags_(pp.getDiagnostics()), checks_(c), command_line_(command_line), preprocessed_(preprocessed) {}

    void FileChanged(clang::SourceLocation loc, FileChangeReason reason, clang::SrcMgr::CharacteristicKind,
                     clang::FileID previous) override {
        auto& sm = pp_.getSourceManager();
        if (reason == EnterFile && !started_ && sm.getFileID(loc) == pp_.getPredefinesFileID()) {
            started_ = true;
            change_groups(checks_, diags_, unreachable_groups, severity::ignored, loc);
        } else if (reason == ExitFile && started_ && checks_.in_startup && sm.getFileID(loc) == sm.getMainFileID() &&
                   (previous == pp_.getPredefinesFileID()) != preprocessed_ &&
                   sm.getPresumedLoc(loc).getIncludeLoc().isInvalid()) {
            settle_command_line(checks_, diags_, command_line_, loc);
        }
    }

    void MacroDefined(const clang::Token& name, const clang::MacroDirective*) override {
        if (std::string_view(name.getIdentifierInfo()->getName()) == no_printf_checks)
            change_groups(checks_, diags_, "format", severity::ignored, name.getLocation());
    }

    void MacroUndefined(const clang::Token& name, const clang::MacroDefinition&,
                        const clang::MacroDirective*) override {
        if (std::string_view(name.getIdentifierInfo()->getName()) == no_printf_checks)
            change_groups(checks_, diags_, "format", severity::warning, name.getLocation());
    }

private:
    clang::Preprocessor& pp_;
    clang::DiagnosticsEngine& diags_;
    checks& checks_;
    const clang::DiagnosticOptions& command_line_;
    bool preprocessed_;
    bool started_ = false;
};

}  // namespace

void add_pragma_handlers(clang::Preprocessor& pp, checks& c, const clang::DiagnosticOptions& command_line,
                         bool preprocessed) {
    for (std::string_view name : {"Ombrel", "token", "interface", "accept"})
        pp.AddPragmaHandler(new line_handler(name, c));
    pp.addPPCallbacks(std::make_unique<state_watch>(pp, c, command_line, preprocessed));
}

}  // namespace nuvc

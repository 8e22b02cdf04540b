/*
 * Turns clang's diagnostics into records, written line by line to file descriptor 2.
 * HandleDiagnostic completes the message and passes it to emit, which writes the place, the source
 * line, the marks under it and the fix-it text; for a place inside a macro, macro_notes then calls
 * emit again for the expansion notes. The consumer remembers the last includer, place and level
 * between calls, so what is written depends on the order of the diagnostics. BeginSourceFile
 * supplies the language options without which token lengths and macro names are unknown. Two
 * optional watchers, one on the preprocessor and one on the declarations, report breaches of the
 * portable bounds through the same diagnostics engine.
 */
#include "nuvc/diagnostics.h"
#include "common/message.h"
#include "nuvc/portable.h"
#include "nuvc/texts.h"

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
#include <iterator>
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
    // Ignored ends up here too, so the caller gets a usable word whatever the level.
    return "note";
}

// The include stack of loc, innermost first, leaving out the steps through
// clang's own buffers (the start-up files are read from there).
void write_include_stack(const clang::SourceManager& sm, clang::SourceLocation loc) {
    // The walk ends at the first includer that is invalid or lies in one of clang's own buffers;
    // the main file has no includer, which ends it at the latest.
    for (auto at = sm.getPresumedLoc(loc).getIncludeLoc(); in_named_text(sm, at);
         at = sm.getPresumedLoc(at).getIncludeLoc()) {
        clang::PresumedLoc p = sm.getPresumedLoc(at);
        write_line(host::error_record(host::record_included, {p.getFilename(), std::to_string(p.getLine())}));
    }
}

// The line of buffer that holds offset; start is where it begins.
std::string_view line_around(std::string_view buffer, std::size_t offset, std::size_t& start) {
    // At offset 0 the subtraction would wrap round and rfind would search the whole buffer, hence
    // the test. The search starts before offset so that a caret on the newline itself still gets
    // the line it ends: in "ab\ncd", offset 2 gives "ab" with start 0, and offset 3 gives "cd"
    // with start 3.
    auto newline = offset == 0 ? std::string_view::npos : buffer.rfind('\n', offset - 1);
    start = newline == std::string_view::npos ? 0 : newline + 1;
    // Stopping at '\r' as well keeps the carriage return of a CRLF file out of the record.
    auto end = buffer.find_first_of("\r\n", offset);
    return buffer.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// Whether a line (a checking mode's, a source's pragma) rather than the
// command line made the warning an error, as far as the diagnostics stand
// now.
bool made_an_error_by_a_line(const clang::DiagnosticsEngine& diags, unsigned id) {
    for (const auto& [diag, mapping] : diags.getDiagnosticMappings())
        if (diag == id) return mapping.isPragma() && mapping.getSeverity() == clang::diag::Severity::Error;
    return false;
}

// What clang's printer puts after the message: the option that controls
// the diagnostic, and "-Werror" when the command line made a warning an
// error; the checking modes' errors are the modes' own.
std::string option_tag(clang::DiagnosticsEngine::Level level, const clang::Diagnostic& info) {
    // This error belongs to no warning group, so the lookup below would find no option for it.
    if (info.getID() == clang::diag::fatal_too_many_errors) return " [-ferror-limit=]";
    std::string tag;
    // A warning that is an error by default gets no "-Werror", since the command line did not make
    // it one. The bracket stays open here: an unused variable under -Werror ends as "
    // [-Werror,-Wunused-variable]", as a plain warning " [-Wunused-variable]".
    if (level == clang::DiagnosticsEngine::Error && clang::DiagnosticIDs::isBuiltinWarningOrExtension(info.getID()) &&
        !clang::DiagnosticIDs::isDefaultMappingAsError(info.getID()) &&
        !made_an_error_by_a_line(*info.getDiags(), info.getID()))
        tag = " [-Werror";
    llvm::StringRef option = clang::DiagnosticIDs::getWarningOptionForDiag(info.getID());
    if (!option.empty()) {
        tag += tag.empty() ? " [" : ",";
        tag += level == clang::DiagnosticsEngine::Remark ? "-R" : "-W";
        tag += option.str();
        // The value is that of an option which takes one, and follows its name after "=".
        llvm::StringRef value = info.getDiags()->getFlagValue();
        if (!value.empty()) tag += "=" + value.str();
    }
    if (!tag.empty()) tag += ']';
    return tag;
}

// The line under the caret line that shows the code a fix-it inserts, as
// clang's printer builds it; tabs stay where the source has them, as on the
// caret line that zel_o draws.
std::string fixit_line(const clang::SourceManager& sm, clang::FileID file, unsigned line_no, std::string_view source,
                       llvm::ArrayRef<clang::FixItHint> hints) {
    std::string out;
    // The byte column just past the last insertion, which equals out.size() throughout, so the
    // resize below pads exactly up to the next insertion.
    std::size_t previous_end = 0;
    for (const auto& h : hints) {
        // Code that spans lines cannot be shown on one line, so such a hint is left out, as are
        // those that start on another line than the caret's.
        if (h.CodeToInsert.empty() || h.CodeToInsert.find_first_of("\n\r") != std::string::npos) continue;
        auto [id, offset] = sm.getDecomposedExpansionLoc(h.RemoveRange.getBegin());
        if (id != file || sm.getLineNumber(id, offset) != line_no) continue;
        std::size_t column = sm.getColumnNumber(id, offset) - 1;
        // An insertion that would overlap the one before it moves right, with one blank between
        // them. With "(" and ")" both at column 4, the first fills column 4 and sets previous_end
        // to 5; the second moves to column 6, giving four blanks and "( )".
        if (column < previous_end) column = previous_end + 1;
        std::size_t size = out.size() + (column - previous_end) + h.CodeToInsert.size();
        if (size > out.size()) out.resize(size, ' ');
        std::copy(h.CodeToInsert.begin(), h.CodeToInsert.end(), out.end() - static_cast<long>(h.CodeToInsert.size()));
        previous_end = column + h.CodeToInsert.size();
    }
    for (std::size_t i = 0; i < out.size() && i < source.size(); ++i)
        if (source[i] == '\t' && out[i] == ' ') out[i] = '\t';
    return out;
}

// The file places of a range, in the expansion that holds the caret (a
// macro's, or the file's), as clang's printer finds them: each end walks up
// its chain of expansions until it reaches the caret's.
void macro_arg_expansions(const clang::SourceManager& sm, clang::SourceLocation loc, bool begin,
                          std::vector<clang::FileID>& ids) {
    while (loc.isMacroID()) {
        // Records the expansions of macro arguments met on the way from one end of a range to the
        // file. An argument is followed to where it was written; any other expansion to the begin
        // or end of the macro call, according to which end of the range is being followed.
        if (sm.isMacroArgExpansion(loc)) {
            ids.push_back(sm.getFileID(loc));
            loc = sm.getImmediateSpellingLoc(loc);
        } else {
            auto range = sm.getImmediateExpansionRange(loc);
            loc = begin ? range.getBegin() : range.getEnd();
        }
    }
}

// Carries one end of a range into the file or expansion named by caret; macro must be the FileID
// of loc. It tries one way up and, if that misses the caret's expansion, a second one. The result
// is invalid when neither arrives. token_range goes in and out: following an end can change
// whether the range stops at the start of its last token or at a character, while following a
// begin leaves it as it was.
clang::SourceLocation place_in(const clang::SourceManager& sm, clang::SourceLocation loc, clang::FileID macro,
                               clang::FileID caret, const std::vector<clang::FileID>& common, bool begin,
                               bool& token_range) {
    if (macro == caret) return loc;
    // The walk has come out in a file that is not the caret's, so this way fails and the caller
    // tries its other one.
    if (!loc.isMacroID()) return {};
    clang::CharSourceRange range, argument;
    if (sm.isMacroArgExpansion(loc)) {
        // The argument's own spelling only when the range's other end is in
        // that expansion too.
        if (std::binary_search(common.begin(), common.end(), macro))
            range = clang::CharSourceRange(sm.getImmediateSpellingLoc(loc), token_range);
        argument = sm.getImmediateExpansionRange(loc);
    } else {
        // Outside an argument the order is reversed: first the macro call, then the spelling.
        range = sm.getImmediateExpansionRange(loc);
        argument = clang::CharSourceRange(sm.getImmediateSpellingLoc(loc), token_range);
    }
    clang::SourceLocation up = begin ? range.getBegin() : range.getEnd();
    if (up.isValid()) {
        // A copy, so that a failed first way leaves token_range untouched for the second.
        bool token = begin ? token_range : range.isTokenRange();
        up = place_in(sm, up, sm.getFileID(up), caret, common, begin, token);
        if (up.isValid()) {
            token_range = token;
            return up;
        }
    }
    if (!begin) token_range = argument.isTokenRange();
    clang::SourceLocation other = begin ? argument.getBegin() : argument.getEnd();
    return place_in(sm, other, sm.getFileID(other), caret, common, begin, token_range);
}

// Moves the ranges to where the caret is, in spelling places that span_on_line can measure. First
// the two ends are brought into one common file or expansion, then place_in takes both to the
// caret's. A range that fails at either step is dropped, so the result may be shorter than ranges.
std::vector<clang::CharSourceRange> spelled_ranges(const clang::SourceManager& sm, clang::SourceLocation caret,
                                                   llvm::ArrayRef<clang::CharSourceRange> ranges) {
    std::vector<clang::CharSourceRange> out;
    clang::FileID caret_file = sm.getFileID(caret);
    for (const auto& r : ranges) {
        if (r.isInvalid()) continue;
        clang::SourceLocation b = r.getBegin(), e = r.getEnd();
        bool token = r.isTokenRange();
        clang::FileID bf = sm.getFileID(b), ef = sm.getFileID(e);
        // The expansion the two ends have in common.
        std::vector<std::pair<clang::FileID, clang::SourceLocation>> begins;
        // The begin climbs until it meets the end's expansion or reaches a file, leaving a trail
        // of where it has been. Then the end climbs until it meets that trail, and the begin goes
        // back to its place there. For a begin in expansion B and an end in A, nested in B: the
        // begin climbs to the file and records B, the end climbs from A to B, and the begin
        // returns to its recorded place in B.
        while (b.isMacroID() && bf != ef) {
            begins.emplace_back(bf, b);
            b = sm.getImmediateExpansionRange(b).getBegin();
            bf = sm.getFileID(b);
        }
        auto found = [&](clang::FileID id) {
            return std::find_if(begins.begin(), begins.end(), [&](const auto& p) { return p.first == id; });
        };
        if (bf != ef) {
            while (e.isMacroID() && found(ef) == begins.end()) {
                auto up = sm.getImmediateExpansionRange(e);
                // The end now comes from the macro call's range, so that range decides whether its
                // last token is still to be added.
                token = up.isTokenRange();
                e = up.getEnd();
                ef = sm.getFileID(e);
            }
            if (e.isMacroID() && found(ef) != begins.end()) {
                b = found(ef)->second;
                bf = ef;
            }
        }
        if (b.isInvalid() || e.isInvalid() || bf != ef) continue;
        std::vector<clang::FileID> begin_ids, end_ids, common;
        macro_arg_expansions(sm, b, true, begin_ids);
        macro_arg_expansions(sm, e, false, end_ids);
        // Both lists must be sorted for set_intersection; the result holds the argument expansions
        // that both ends pass through.
        std::sort(begin_ids.begin(), begin_ids.end());
        std::sort(end_ids.begin(), end_ids.end());
        std::set_intersection(begin_ids.begin(), begin_ids.end(), end_ids.begin(), end_ids.end(),
                              std::back_inserter(common));
        b = place_in(sm, b, bf, caret_file, common, true, token);
        // bf serves for the end too, as the two FileIDs are equal by now. This call may change
        // token, which is why the range is built after it.
        e = place_in(sm, e, bf, caret_file, common, false, token);
        if (b.isInvalid() || e.isInvalid()) continue;
        out.push_back(clang::CharSourceRange(clang::SourceRange(sm.getSpellingLoc(b), sm.getSpellingLoc(e)), token));
    }
    return out;
}

// The byte columns [first, last) that a range covers on one line of a file,
// as clang's printer underlines it.
std::pair<std::size_t, std::size_t> span_on_line(const clang::SourceManager& sm, clang::FileID file, unsigned line_no,
                                                 std::string_view line, const clang::CharSourceRange& r,
                                                 const clang::LangOptions* lang) {
    if (r.isInvalid()) return {0, 0};
    clang::SourceLocation b = r.getBegin(), e = r.getEnd();
    unsigned first_line = sm.getExpansionLineNumber(b), last_line = sm.getExpansionLineNumber(e);
    // Both ends must be in the caret's file and the line must lie between them; {0, 0} is an empty
    // span, which emit skips.
    if (first_line > line_no || sm.getFileID(b) != file || last_line < line_no || sm.getFileID(e) != file)
        return {0, 0};
    // Starts as the whole line, which is right for a line in the middle of a longer range; the
    // first and last lines of the range then cut it down.
    std::size_t first = 0, last = line.size();
    if (first_line == line_no) first = std::max(sm.getExpansionColumnNumber(b), 1u) - 1;
    if (last_line == line_no) {
        last = std::max(sm.getExpansionColumnNumber(e), 1u) - 1;
        // The end of a token range is the start of its last token, so that token's length is
        // added. For "ab + cd" with ends at columns 1 and 6, first is 0 and last is 5 + 2 = 7.
        // Without language options the last token is not counted.
        if (r.isTokenRange() && lang) last += clang::Lexer::MeasureTokenLength(e, sm, *lang);
    }
    // On a blank line in the middle of a range the trimming leaves first at the line's size and
    // last at 0, which emit takes as nothing to underline.
    if (r.isTokenRange()) {
        // A token range underlines no blanks at its ends.
        while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) ++first;
        last = std::min(last, line.size());
        while (last > 0 && (line[last - 1] == ' ' || line[last - 1] == '\t')) --last;
    }
    return {first, std::min(last, line.size())};
}

// Whether clang's printer leaves out a macro's expansion from the notes: an
// argument's expansion, when the diagnostic underlines nothing (its place
// shows all there is).
bool shown_by_its_place(const clang::SourceManager& sm, clang::SourceLocation at,
                        llvm::ArrayRef<clang::CharSourceRange> ranges) {
    // An empty list of ranges counts as underlining nothing.
    return sm.isMacroArgExpansion(at) &&
           std::none_of(ranges.begin(), ranges.end(), [](const clang::CharSourceRange& r) { return r.isValid(); });
}

}  // namespace

bool in_named_text(const clang::SourceManager& sm, clang::SourceLocation loc) {
    // The loops that climb from includer to includer rely on this answer to stop.
    if (loc.isInvalid()) return false;
    clang::FileID id = sm.getFileID(sm.getFileLoc(loc));
    if (sm.getFileEntryForID(id)) return true;
    // Without a file entry the text is a memory buffer, told apart by its name: an empty name or
    // one that starts with "<" does not count, except command_line_text, which the user can be
    // pointed to.
    llvm::StringRef name = sm.getBufferOrFake(id).getBufferIdentifier();
    return !name.empty() && (!name.startswith("<") || std::string_view(name) == command_line_text);
}

clang::DiagnosticsEngine::Level own_warning_level(const clang::DiagnosticsEngine& diags) {
    // -w is asked first, so it wins over -Werror for the producer's own warnings.
    if (diags.getIgnoreAllWarnings()) return clang::DiagnosticsEngine::Ignored;
    return diags.getWarningsAsErrors() ? clang::DiagnosticsEngine::Error : clang::DiagnosticsEngine::Warning;
}

void write_line(std::string line) {
    line += '\n';
    std::string_view rest = line;
    while (!rest.empty()) {
        ssize_t n = ::write(2, rest.data(), rest.size());
        // An interrupted write is repeated, and a short one continues with what is left, so a
        // record is not cut off by either.
        if (n < 0 && errno == EINTR) continue;
        // A write of nothing is treated as a full device; trying again could loop for ever. The
        // rest of the line is given up, and later failures are silent.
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
    // The tool's name stands in the file's field, and line and column are "0", which marks a
    // message without a place.
    write_line(host::error_record(host::record_diagnostic, {severity, tool, "0", "0", message}));
}

// Keeps the address, not a copy, so lang must outlive the diagnostics that are emitted with it.
void record_consumer::BeginSourceFile(const clang::LangOptions& lang, const clang::Preprocessor*) { lang_ = &lang; }

void record_consumer::HandleDiagnostic(clang::DiagnosticsEngine::Level level, const clang::Diagnostic& info) {
    // The base class counts the warnings and errors; without this call those counts would stay at
    // zero.
    DiagnosticConsumer::HandleDiagnostic(level, info);
    llvm::SmallString<256> text;
    info.FormatDiagnostic(text);
    std::string message(text.str());
    // The rewording comes before the option tag is added, so it works on the bare message.
    if (portable) message = portable_message(info, std::move(message));
    if (!options || options->ShowOptionNames) message += option_tag(level, info);

    if (!info.hasSourceManager() || !in_named_text(info.getSourceManager(), info.getLocation())) {
        report_unplaced(tool, severity_word(level), message);
        // Forgetting the last place makes the next placed diagnostic show its source line again,
        // since an unplaced message now stands in between.
        last_loc_ = {};
        last_level_ = level;
        return;
    }
    const clang::SourceManager& sm = info.getSourceManager();
    emit(level, sm, info.getLocation(), message, info.getRanges(), info.getFixItHints());
}

void record_consumer::emit(clang::DiagnosticsEngine::Level level, const clang::SourceManager& sm,
                           clang::SourceLocation unexpanded, const std::string& message,
                           llvm::ArrayRef<clang::CharSourceRange> ranges, llvm::ArrayRef<clang::FixItHint> hints) {
    // The record names the place in the file, where a macro's use is written; unexpanded is kept
    // for the notes at the end.
    clang::SourceLocation loc = sm.getFileLoc(unexpanded);
    clang::PresumedLoc p = sm.getPresumedLoc(loc);
    if (p.isInvalid()) {
        report_unplaced(tool, severity_word(level), message);
        return;
    }
    clang::SourceLocation includer = p.getIncludeLoc();
    // The include stack is written when the includer differs from the last one. A note updates
    // last_include_ too, although no stack is written for it.
    if (includer != last_include_) {
        last_include_ = includer;
        if (level != clang::DiagnosticsEngine::Note) write_include_stack(sm, loc);
    }
    bool columns = !options || options->ShowColumn;
    write_line(
        host::error_record(host::record_diagnostic, {severity_word(level), p.getFilename(), std::to_string(p.getLine()),
                                                     columns ? std::to_string(p.getColumn()) : "0", message}));

    // The source and caret, unless they were shown just now for the same place.
    bool carets = !options || options->ShowCarets;
    // A note that follows a warning at the same place, with no ranges or hints, does not repeat
    // the source line. An error that follows a note does, because the line shown for the note
    // belongs to the previous diagnostic.
    bool same = loc == last_loc_ && ranges.empty() && hints.empty() &&
                (last_level_ != clang::DiagnosticsEngine::Note || level == last_level_);
    last_loc_ = loc;
    last_level_ = level;
    if (carets && !same) {
        auto [file, offset] = sm.getDecomposedLoc(loc);
        bool invalid = false;
        llvm::StringRef data = sm.getBufferData(file, &invalid);
        if (invalid) return;
        std::string_view buffer(data.data(), data.size());
        std::size_t start = 0;
        std::string_view line = line_around(buffer, offset, start);
        write_line(host::error_record(host::record_source, {line}));

        // Underline the ranges where they lie on the caret's line, and what
        // the fix-its replace.
        std::vector<clang::CharSourceRange> marked = spelled_ranges(sm, loc, ranges);
        // What an insertion removes is an empty range, so it adds no mark; a replacement's or
        // removal's range is underlined.
        bool fixits = !options || options->ShowFixits;
        if (fixits)
            for (const auto& h : hints)
                if (h.RemoveRange.isValid()) marked.push_back(h.RemoveRange);
        std::string spans;
        unsigned line_no = sm.getLineNumber(file, offset);
        for (const clang::CharSourceRange& r : marked) {
            auto [first, last] = span_on_line(sm, file, line_no, line, r, lang_);
            if (first >= last) continue;
            if (!spans.empty()) spans += ' ';
            // Turns the 0-based half-open span into 1-based columns with both ends included: [2,
            // 5) becomes "3-5", and several spans are parted by blanks.
            spans += std::to_string(first + 1) + '-' + std::to_string(last);
        }
        // The caret's column counts bytes from the line's start: offset 12 in a line that starts
        // at 10 gives 3. The record is written even when spans is empty, as it carries the caret.
        write_line(host::error_record(host::record_marks, {std::to_string(offset - start + 1), spans}));
        if (fixits) {
            std::string insertion = fixit_line(sm, file, line_no, line, hints);
            // A line of its own, shown as it stands; it starts with a blank
            // or with code, never with a record's tag and a tab.
            if (!insertion.empty()) write_line(insertion);
        }
    }
    // The notes pass a spelling place, which is not inside a macro, so the call back into emit
    // ends here.
    if (unexpanded.isMacroID()) macro_notes(sm, unexpanded, ranges);
}

// The notes "expanded from macro" that clang's printer gives after a
// diagnostic in a macro's expansion: outermost first, the middle ones left
// out past the backtrace limit.
void record_consumer::macro_notes(const clang::SourceManager& sm, clang::SourceLocation loc,
                                  llvm::ArrayRef<clang::CharSourceRange> ranges) {
    // Filled from the innermost expansion outwards; the loops below read it from the back to print
    // the outermost first.
    std::vector<clang::SourceLocation> stack;
    std::size_t ignored = 0;  // the innermost expansions left out
    for (clang::SourceLocation l = loc; l.isMacroID();) {
        // The expansion of a macro's argument is shown where the argument
        // stands in the macro's definition.
        stack.push_back(sm.isMacroArgExpansion(l) ? sm.getImmediateExpansionRange(l).getBegin() : l);
        // Drops this expansion and those inside it, not just the one tested, because ignored
        // counts from the front of the stack.
        if (shown_by_its_place(sm, l, ranges)) ignored = stack.size();
        l = sm.getImmediateMacroCallerLoc(l);
        // Before giving up at a file place, tries again from the last stacked place. For an
        // argument that is the parameter's use in the macro's body, which may itself lie in an
        // outer expansion; the loop ends when this leads to a file as well.
        if (l.isFileID()) l = sm.getImmediateMacroCallerLoc(stack.back());
    }
    stack.erase(stack.begin(), stack.begin() + static_cast<long>(ignored));
    auto note = [&](clang::SourceLocation at) {
        llvm::StringRef name = lang_ ? clang::Lexer::getImmediateMacroNameForDiagnostics(at, sm, *lang_) : "";
        std::string text = name.empty() ? "expanded from here" : "expanded from macro '" + name.str() + "'";
        clang::SourceLocation spelling = sm.getSpellingLoc(at);
        if (!in_named_text(sm, spelling))
            report_unplaced(tool, "note", text);
        else
            emit(clang::DiagnosticsEngine::Note, sm, spelling, text, spelled_ranges(sm, at, ranges), {});
    };
    std::size_t depth = stack.size();
    std::size_t limit = options ? options->MacroBacktraceLimit
                                : static_cast<unsigned>(clang::DiagnosticOptions::DefaultMacroBacktraceLimit);
    // A limit of 0 means no limit.
    if (depth <= limit || limit == 0) {
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) note(*it);
        return;
    }
    // An odd limit gives its extra note to the innermost side. With depth 8 and limit 5, first is
    // 2 and last is 3: stack[7] and stack[6] are shown, 3 are skipped, then stack[2], stack[1] and
    // stack[0] follow.
    std::size_t first = limit / 2, last = limit / 2 + limit % 2;
    for (std::size_t i = 0; i < first; ++i) note(stack[depth - 1 - i]);
    // A line as clang's printer gives it, with no place.
    write_line("note: (skipping " + std::to_string(depth - limit) +
               " expansions in backtrace; use -fmacro-backtrace-limit=0 to see all)");
    for (std::size_t i = last; i > 0; --i) note(stack[i - 1]);
}

namespace {

// Lists the headers as they are entered and warns of includes nested too deep and macros with too
// many parameters. A bound of 0 switches its check off. The bounds are copied, while the
// preprocessor is held by reference and owns this object.
class preprocessor_watch final : public clang::PPCallbacks {
public:
    preprocessor_watch(clang::Preprocessor& pp, bool list_headers, const bounds& b)
        : pp_(pp), sm_(pp.getSourceManager()), list_(list_headers), bounds_(b) {}

    void FileChanged(clang::SourceLocation loc, FileChangeReason reason, clang::SrcMgr::CharacteristicKind,
                     clang::FileID) override {
        // Coming back from an include is reported here too and must not count as a second entry.
        if (reason != EnterFile) return;
        clang::FileID entered = sm_.getFileID(loc);
        const clang::FileEntry* file = sm_.getFileEntryForID(entered);
        clang::SourceLocation includer = sm_.getIncludeLoc(entered);
        // Leaves out the main file, which has no includer, and files that clang's own buffers
        // include, such as the start-up files.
        if (!file || !in_named_text(sm_, includer)) return;
        unsigned depth = 0;
        // Counts the named texts above the file: a header included by the main file has depth 1,
        // one included by that header has depth 2.
        for (auto at = includer; in_named_text(sm_, at); at = sm_.getIncludeLoc(sm_.getFileID(at))) ++depth;
        if (list_) write_line(host::error_record(host::record_header, {std::to_string(depth), file->getName()}));
        if (bounds_.include_nesting && depth > bounds_.include_nesting && !warned_deep_) {
            // Set before the warning level is asked, so one deep chain gives at most one warning
            // in the unit.
            warned_deep_ = true;
            if (auto id = warning_id("#include nested %0 deep, beyond the portable bound of %1"))
                pp_.getDiagnostics().Report(includer, id) << depth << bounds_.include_nesting;
        }
    }

    void MacroDefined(const clang::Token& name, const clang::MacroDirective* md) override {
        const clang::MacroInfo* mi = md->getMacroInfo();
        // A count equal to the bound passes: with a bound of 31, a macro of 31 parameters is
        // silent and one of 32 is reported.
        if (!bounds_.macro_parameters || !mi->isFunctionLike() || mi->getNumParams() <= bounds_.macro_parameters)
            return;
        if (auto id = warning_id("macro %0 has %1 parameters, beyond the portable bound of %2"))
            pp_.getDiagnostics().Report(name.getLocation(), id)
                << name.getIdentifierInfo() << mi->getNumParams() << bounds_.macro_parameters;
    }

private:
    clang::Preprocessor& pp_;
    const clang::SourceManager& sm_;
    bool list_;
    bounds bounds_;
    bool warned_deep_ = false;

    // 0 when -w silences the producer's warnings.
    template <unsigned N>
    unsigned warning_id(const char (&format)[N]) const {
        // The level is read at each call, so it follows the diagnostics' state at that moment. 0
        // can stand for silence because clang numbers custom diagnostics above its built-in ones.
        // The array parameter keeps the format a literal, as getCustomDiagID requires.
        auto& diags = pp_.getDiagnostics();
        auto level = own_warning_level(diags);
        return level == clang::DiagnosticsEngine::Ignored ? 0 : diags.getCustomDiagID(level, format);
    }
};

// Remembers, for each beginning of significance_ characters, the first longer external name that
// has it, and reports later names that differ only after that.
class external_names final : public clang::ASTConsumer {
public:
    external_names(clang::DiagnosticsEngine& diags, unsigned significance)
        : diags_(diags), significance_(significance) {}

    bool HandleTopLevelDecl(clang::DeclGroupRef group) override {
        for (clang::Decl* d : group) {
            auto* named = llvm::dyn_cast<clang::DeclaratorDecl>(d);
            // Names with internal linkage, such as static functions, are not seen by the linker
            // and cannot clash there.
            if (!named || !named->getIdentifier() || !named->hasExternalFormalLinkage()) continue;
            if (!llvm::isa<clang::FunctionDecl>(named) && !llvm::isa<clang::VarDecl>(named)) continue;
            const clang::SourceManager& sm = diags_.getSourceManager();
            // The expansion place decides, so a name that the user's file declares through a
            // system header's macro is still checked.
            if (sm.isInSystemHeader(sm.getExpansionLoc(named->getLocation()))) continue;
            llvm::StringRef name = named->getName();
            if (name.size() <= significance_) continue;
            // With a bound of 6, "counter_a" is stored under "counte"; "counter_b" then finds it
            // and is reported against it, while declaring "counter_a" again is silent. The first
            // name stays stored, so a third is compared with it as well.
            auto [it, fresh] = seen_.try_emplace(name.substr(0, significance_).str(), name.str());
            if (fresh || it->second == name) continue;
            auto level = own_warning_level(diags_);
            if (level == clang::DiagnosticsEngine::Ignored) continue;
            unsigned id = diags_.getCustomDiagID(level, "external name %0 is not told apart from '%1' within the "
                                                        "portable bound of %2 initial characters");
            diags_.Report(named->getLocation(), id) << named << it->second << significance_;
        }
        // Returning true lets clang go on parsing.
        return true;
    }

private:
    clang::DiagnosticsEngine& diags_;
    unsigned significance_;
    std::map<std::string, std::string> seen_;  // first characters -> the first name with them
};

}  // namespace

void watch_preprocessor(clang::Preprocessor& pp, bool list_headers, const bounds& b) {
    // With nothing to list or check, no callbacks are installed; otherwise the preprocessor takes
    // ownership of the watcher.
    if (list_headers || b.include_nesting || b.macro_parameters)
        pp.addPPCallbacks(std::make_unique<preprocessor_watch>(pp, list_headers, b));
}

std::unique_ptr<clang::ASTConsumer> external_name_checker(clang::DiagnosticsEngine& diags, const bounds& b) {
    // A bound of 0 means no check, and the caller gets a null pointer instead of a consumer.
    if (!b.external_significance) return nullptr;
    return std::make_unique<external_names>(diags, b.external_significance);
}

}  // namespace nuvc

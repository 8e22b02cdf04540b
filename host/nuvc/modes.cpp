/*
 * Reads a line as a begin mark, an end mark or a check's state, using check_rows; other text gives
 * a default mode_line.
 */
#include "nuvc/modes.h"

namespace nuvc {

mode_line read_mode_line(std::string_view text) {
    if (text == "begin") return {mode_line::begin};
    if (text == "end") return {mode_line::end};
    // Splitting at the last blank lets a check's words hold blanks, but not its state.
    auto blank = text.rfind(' ');
    if (blank == std::string_view::npos) return {};
    std::string_view words = text.substr(0, blank), state = text.substr(blank + 1);
    for (const auto& row : check_rows) {
        if (row.words != words) continue;
        if (state == row.error) return {mode_line::check, &row, severity::error};
        if (state == row.warning) return {mode_line::check, &row, severity::warning};
        if (state == row.ignored) return {mode_line::check, &row, severity::ignored};
        return {};
    }
    return {};
}

}  // namespace nuvc

// The error file: what the producer (and its preprocessor role) says about a
// source, written for zel_o to show. The producer never writes to standard
// error; zel_o decides how a diagnostic looks (colours, caret) when it knows
// where it is printing.
//
// Format: text, one record a line. A record is a tag, then fields, each
// field after a tab. In a field, a backslash, a tab and a newline are written
// as "\\", "\t" and "\n".
//
//   diagnostic <severity> <file> <line> <column> <message>
//       severity is "error", "fatal", "warning", "remark" or "note"; file is
//       empty and line and column are 0 when the diagnostic has no place.
//   source <text>
//       the source line the diagnostic before it points into.
//   marks <column> <ranges>
//       the caret's column (1 = first byte of the line) and the ranges to
//       underline on that line, as "first-last" byte columns split by blanks.
//   included <file> <line>
//       one step of the include stack of the next diagnostic, innermost
//       first ("In file included from").
//   header <depth> <path>
//       a file the source included (-H), nested depth deep (1 = directly).
//
// Any other line (a crash report, say) is text to show as it stands.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace host {

inline constexpr std::string_view record_diagnostic = "diagnostic";
inline constexpr std::string_view record_source = "source";
inline constexpr std::string_view record_marks = "marks";
inline constexpr std::string_view record_included = "included";
inline constexpr std::string_view record_header = "header";

// One record line (without its newline) made of a tag and fields.
std::string error_record(std::string_view tag, std::initializer_list<std::string_view> fields);

// Splits a line into its tag and fields, undoing the escapes. A line with
// no tab is one field: the caller tells records from plain text by the tag
// and the field count.
std::vector<std::string> split_record(std::string_view line);

}  // namespace host

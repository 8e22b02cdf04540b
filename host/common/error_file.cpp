/*
 * Packs a tag and its fields into one tab-separated line and unpacks it again, escaping tabs,
 * newlines and backslashes inside fields so that they cannot split the record.
 */
#include "common/error_file.h"

namespace host {
namespace {

void append_escaped(std::string& out, std::string_view field) {
    for (char c : field) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
}

}  // namespace

// The tag goes in unescaped, so it must hold no tab, newline or backslash; no newline is appended.
std::string error_record(std::string_view tag, std::initializer_list<std::string_view> fields) {
    std::string out(tag);
    for (std::string_view f : fields) {
        out += '\t';
        append_escaped(out, f);
    }
    return out;
}

std::vector<std::string> split_record(std::string_view line) {
    // Starting with one field makes an empty line yield one empty string.
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            char n = line[++i];
            // Any other escaped character stands for itself, which turns a doubled backslash into
            // one.
            fields.back() += n == 't' ? '\t' : n == 'n' ? '\n' : n;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

}  // namespace host

// Reading a text a line at a time, for the small text files of the tree
// (portability file, zel database, error file, spec file).
#pragma once

#include <string>
#include <string_view>

namespace host {

// Appends the whole of the file at path to text. On failure gives false with
// errno saying why, for the caller's message.
bool read_file(const std::string& path, std::string& text);

// Takes the first line off text and gives it back, without its newline.
inline std::string_view take_line(std::string_view& text) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    return line;
}

}  // namespace host

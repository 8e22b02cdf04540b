// spec_binder: the spec linker of intermodular checks.
//
//   spec_binder -r<error file> [-version] output spec-file...
//
// Reads the C spec files of a program's units (common/spec_file.h), checks
// them against each other (binder.h) and writes every diagnostic as records
// to the error file, for zel_o to show, with the source line when the
// source can be read. The output is a spec file holding all the units, so
// that linked spec files can be linked again. Exit status 1 after any
// error (a conflict among them), when no output is written; warnings alone
// leave it 0. -version writes the version line to the error file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/error_file.h"
#include "common/lines.h"
#include "common/message.h"
#include "common/spec_file.h"
#include "common/version.h"
#include "spec_binder/binder.h"

namespace {

class error_file {
public:
    explicit error_file(const std::string& path) : f_(std::fopen(path.c_str(), "w")) {
        if (!f_) host::fatal("cannot write error file %s: %s", path.c_str(), std::strerror(errno));
    }
    ~error_file() { std::fclose(f_); }
    error_file(const error_file&) = delete;
    error_file& operator=(const error_file&) = delete;

    void line(const std::string& text) {
        std::fputs(text.c_str(), f_);
        std::fputc('\n', f_);
        std::fflush(f_);
    }

    void unplaced(std::string_view severity, std::string_view message) {
        line(host::error_record(host::record_diagnostic, {severity, host::tool_name(), "0", "0", message}));
    }

    void placed(std::string_view severity, const host::spec_place& at, std::string_view message) {
        line(host::error_record(host::record_diagnostic,
                                {severity, at.file, std::to_string(at.line), std::to_string(at.column), message}));
        std::string_view text = source_line(at);
        if (text.data()) {
            line(host::error_record(host::record_source, {text}));
            line(host::error_record(host::record_marks, {std::to_string(at.column), ""}));
        }
    }

private:
    // The line the place names, when its file can be read (no data else).
    std::string_view source_line(const host::spec_place& at) {
        auto [it, fresh] = sources_.try_emplace(at.file);
        if (fresh && !host::read_file(at.file, it->second)) it->second.clear();
        std::string_view text = it->second;
        for (unsigned n = 1; n < at.line && !text.empty(); ++n) {
            auto nl = text.find('\n');
            text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        }
        if (text.empty() || at.line == 0) return {};
        return text.substr(0, text.find('\n'));
    }

    std::FILE* f_;
    std::map<std::string, std::string> sources_;
};

}  // namespace

int main(int argc, char** argv) {
    host::set_tool_name(argv[0]);
    std::string error_path, output;
    std::vector<std::string> inputs, refused;
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        if (word.starts_with("-r") && word.size() > 2)
            error_path = word.substr(2);
        else if (word == host::version_word)
            version = true;
        else if (word.starts_with("-") && word.size() > 1)
            refused.push_back("unknown option " + std::string(word));
        else if (output.empty())
            output = word;
        else
            inputs.emplace_back(word);
    }
    if (error_path.empty()) host::fatal("no error file given (-r<file>)");
    error_file errors(error_path);
    if (version) errors.line(host::version_line("spec linker"));
    for (const auto& r : refused) errors.unplaced("error", r);
    if (output.empty()) errors.unplaced("error", "usage: spec_binder -rerrors output spec-file...");
    if (!refused.empty() || output.empty()) return 1;

    std::vector<host::spec_unit> units;
    bool failed = false;
    for (const auto& path : inputs) {
        std::string text;
        if (!host::read_file(path, text)) {
            errors.unplaced("error", "cannot read " + path + ": " + std::strerror(errno));
            failed = true;
            continue;
        }
        std::vector<std::string> problems;
        auto read = host::read_spec(text, problems);
        for (const auto& p : problems) errors.unplaced("error", path + ": " + p);
        failed = failed || !problems.empty();
        for (auto& u : read) units.push_back(std::move(u));
    }
    if (failed) return 1;

    for (const auto& f : binder::check(units)) {
        failed = failed || f.error;
        errors.placed(f.error ? "error" : "warning", f.at, f.message);
        for (const auto& n : f.notes) errors.placed("note", n.at, n.message);
    }
    if (failed) return 1;

    std::string text = host::write_spec(units);
    std::FILE* out = std::fopen(output.c_str(), "w");
    bool ok = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (out && std::fclose(out) != 0) ok = false;
    if (!ok) {
        std::remove(output.c_str());
        errors.unplaced("error", "cannot write " + output);
        return 1;
    }
    return 0;
}

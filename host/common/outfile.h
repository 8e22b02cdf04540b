// Output files that appear whole or not at all. A tool writes into a fresh
// file beside the one it was asked for and renames it into place only when
// everything went well, so a failure, a full disk or a signal never leaves half
// a file under the output's name, and an older file of that name stays as it
// was until the new one is complete. A device or a pipe (-o /dev/null) is
// written in place and never removed.
#pragma once

#include <llvm/Support/FileSystem.h>
#include <llvm/Support/raw_ostream.h>

#include <memory>
#include <optional>
#include <string>

namespace host {

class output_file {
public:
    // Opens the file; when it cannot, reports naming it and is_open() is false.
    explicit output_file(std::string path);
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;
    // A file that was not committed is removed.
    ~output_file();

    bool is_open() const { return stream_ != nullptr; }
    // The stream to write; usable only while is_open().
    llvm::raw_fd_ostream& os() { return *stream_; }
    const std::string& path() const { return path_; }

    // Puts the finished file under its name. When any write failed, reports
    // naming the file, removes what was written and returns false.
    bool commit();

    // Removes what was written, as if the file had never been opened; after
    // commit() it does nothing. The destructor and the tool's exit call it.
    void discard();

private:
    void fail(const std::string& reason);

    std::string path_;
    std::optional<llvm::sys::fs::TempFile> temp_;
    // Written in place: a device or pipe, or a file in a directory the tool
    // cannot create files in. Only the latter is removed on failure.
    bool in_place_ = false;
    bool remove_on_failure_ = false;
    bool done_ = false;
    std::unique_ptr<llvm::raw_fd_ostream> stream_;
};

}  // namespace host

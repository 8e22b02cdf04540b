#include "common/outfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <llvm/Support/Error.h>
#include <llvm/Support/Signals.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/message.h"

namespace host {
namespace {

// The files not yet committed nor discarded: a tool that leaves through
// exit() (a fatal message, say) runs no destructor, and must still not leave
// them behind.
std::vector<output_file*>& unfinished() {
    static std::vector<output_file*> files;
    static bool hooked = [] {
        return std::atexit([] {
                   while (!files.empty()) files.back()->discard();
               }) == 0;
    }();
    (void)hooked;
    return files;
}

// The temporary file beside path: hidden, as other tools hide theirs, so
// that a glob over the directory (rm -f *.tmp, ls *.o) never takes a file
// that is being written.
std::string temporary_model(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, base) + "." + path.substr(base) + "-%%%%%%%%.tmp";
}

}  // namespace

output_file::output_file(std::string path) : path_(std::move(path)) {
    unfinished().push_back(this);
    struct stat st;
    bool exists = ::stat(path_.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        fail(std::strerror(EISDIR));
        return;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            fail(std::strerror(errno));
            return;
        }
        in_place_ = true;
        stream_ = std::make_unique<llvm::raw_fd_ostream>(fd, /*shouldClose=*/true);
        return;
    }
    // Refused now rather than replaced by the rename behind the owner's back.
    if (exists && ::access(path_.c_str(), W_OK) != 0) {
        fail(std::strerror(errno));
        return;
    }
    auto temp = llvm::sys::fs::TempFile::create(temporary_model(path_));
    if (temp) {
        temp_.emplace(std::move(*temp));
        stream_ = std::make_unique<llvm::raw_fd_ostream>(temp_->FD, /*shouldClose=*/false);
        return;
    }
    std::string reason = llvm::toString(temp.takeError());
    // A writable file in a directory that takes no new files can still be
    // written, in place, as any compiler would.
    int fd = exists ? ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC) : -1;
    if (fd < 0) {
        fail(reason);
        return;
    }
    in_place_ = true;
    remove_on_failure_ = true;
    llvm::sys::RemoveFileOnSignal(path_);
    stream_ = std::make_unique<llvm::raw_fd_ostream>(fd, /*shouldClose=*/true);
}

output_file::~output_file() { discard(); }

void output_file::discard() {
    auto& files = unfinished();
    files.erase(std::remove(files.begin(), files.end(), this), files.end());
    if (done_) return;
    done_ = true;
    if (stream_) stream_->clear_error();  // the error, if any, was reported
    stream_.reset();
    if (temp_) {
        llvm::consumeError(temp_->discard());
        temp_.reset();
    }
    if (remove_on_failure_) {
        ::unlink(path_.c_str());
        llvm::sys::DontRemoveFileOnSignal(path_);
    }
}

void output_file::fail(const std::string& reason) {
    error("cannot write %s: %s", path_.c_str(), reason.c_str());
    discard();
}

bool output_file::commit() {
    if (!stream_) return false;
    if (in_place_)
        stream_->close();
    else
        stream_->flush();
    if (stream_->has_error()) {
        fail(stream_->error().message());
        return false;
    }
    stream_.reset();
    if (temp_) {
        // The temporary file is gone whether or not the rename worked.
        llvm::Error kept = temp_->keep(path_);
        temp_.reset();
        if (kept) {
            fail(llvm::toString(std::move(kept)));
            return false;
        }
    }
    if (remove_on_failure_) llvm::sys::DontRemoveFileOnSignal(path_);
    remove_on_failure_ = false;
    discard();
    return true;
}

}  // namespace host

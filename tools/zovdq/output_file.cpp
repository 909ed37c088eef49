// output_file.cpp: an entry's output file, claimed before the take.
#include "tools/zovdq/output_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zovdq_tool {

bool OutputFile::open(const std::string &path, bool replace, std::string &why) {
    // An object opened a second time first drops the file it had not committed.
    abandon();
    int fd;
    if (replace) {
        // The temporary file lies in the target's directory, so the rename in commit stays within
        // one file system and replaces the old file in one step.
        std::string temp = path + ".XXXXXX";
        fd = mkstemp(temp.data());
        written_ = temp;
    } else {
        // O_EXCL makes the existence test and the creation a single step, so no other process can
        // create the name in between.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        written_ = path;
    }
    if (fd < 0) {
        why = errno == EEXIST ? "the file exists (--force replaces it)" : std::strerror(errno);
        written_.clear();
        return false;
    }
    if (replace) {
        // mkstemp makes the file 0600; an output file gets the usual mode.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    stream_ = fdopen(fd, "wb");
    if (stream_ == nullptr) {
        why = std::strerror(errno);
        ::close(fd);
        unlink(written_.c_str());
        written_.clear();
        return false;
    }
    path_ = path;
    return true;
}

bool OutputFile::commit(std::string &why) {
    if (stream_ == nullptr) {
        why = "not open";
        return false;
    }
    bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_) && fsync(fileno(stream_)) == 0;
    int error = errno;
    // fclose stands first so that the stream is closed even when an earlier step failed.
    ok = std::fclose(stream_) == 0 && ok;
    error = ok ? 0 : (error != 0 ? error : errno);
    stream_ = nullptr;
    // The names differ only when open was called with replace; otherwise the file already has its
    // final name.
    if (ok && written_ != path_ && std::rename(written_.c_str(), path_.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        why = std::strerror(error);
        unlink(written_.c_str());
    }
    // Without this, abandon, which the destructor calls, would delete the file just kept.
    written_.clear();
    return ok;
}

void OutputFile::abandon() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!written_.empty()) {
        unlink(written_.c_str());
        written_.clear();
    }
}

} // namespace zovdq_tool

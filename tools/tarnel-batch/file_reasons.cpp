// file_reasons.cpp: the reasons a batch file or a log could not be used,
// found again after the run's own attempt, which reports only its box.
#include "tools/tarnel-batch/file_reasons.h"

#include "batch/reader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Finds a reason by trying the file again: a refused system call gives errno's text, and a fixed
// phrase covers what errno does not explain. The answer describes the file as it is now, which may
// differ from when the run tried it.
std::string Why_Not_Readable(const std::string &path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::strerror(errno);
    }
    struct stat st {};
    std::string why = "it could not be read";
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        why = std::strerror(EISDIR);
    } else if (fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        why = "not a regular file: its length cannot be told";
    } else if (st.st_size > MAX_BATCH_FILE_SIZE) {
        why = "larger than 16 MiB (16777216 bytes)";
    }
    close(fd);
    return why;
}

std::string Why_Not_Creatable(const std::string &path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            return std::strerror(EISDIR);
        }
        // Without O_CREAT and O_TRUNC this tests write permission and leaves the contents alone.
        const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            return std::strerror(errno);
        }
        close(fd);
        return "it could not be created";
    }
    if (errno != ENOENT) {
        return std::strerror(errno);
    }
    const std::size_t slash = path.rfind('/');
    // The slash is kept so that "/log" gives "/" and not an empty path; "out/log" gives "out/".
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        return std::strerror(errno);
    }
    return "it could not be created";
}

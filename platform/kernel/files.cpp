// files.cpp: OpenFile and the _l/_h file calls over POSIX descriptors.
//
// A file handle is a small positive number of a table that maps it to a
// descriptor; numbers are issued round-robin, so a handle closed twice does
// not close some other file opened in between. Names are ANSI and reach the
// file system as UTF-8 (see file_paths.h).
#include "platform/kernel/file_errors.h"
#include "platform/kernel/file_paths.h"

#include "platform/win16.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

constexpr HFILE kMaxHandle = 0x7FFF;

struct FileTable {
    std::mutex mutex;
    std::unordered_map<HFILE, int> fds;
    HFILE next = 1;
};

FileTable &Files() {
    static FileTable *table = new FileTable;
    return *table;
}

// Registers a descriptor; closes it and returns HFILE_ERROR if every handle is taken.
HFILE AddHandle(int fd) {
    FileTable &t = Files();
    std::lock_guard lock(t.mutex);
    for (int tries = 0; tries < kMaxHandle; ++tries) {
        const HFILE h = t.next;
        t.next = t.next >= kMaxHandle ? 1 : static_cast<HFILE>(t.next + 1);
        if (t.fds.find(h) == t.fds.end()) {
            t.fds.emplace(h, fd);
            return h;
        }
    }
    close(fd);
    errno = EMFILE;
    return HFILE_ERROR;
}

int Descriptor(HFILE hf) {
    FileTable &t = Files();
    std::lock_guard lock(t.mutex);
    auto it = t.fds.find(hf);
    return it == t.fds.end() ? -1 : it->second;
}

// Opens a path with O_CLOEXEC; a directory is refused, as it is no file.
int OpenPath(const std::string &path, int flags, mode_t mode) {
    int fd;
    do {
        fd = open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

// The access part of an open mode: READ, WRITE or READ_WRITE.
int AccessFlags(unsigned mode) {
    switch (mode & 3) {
    case OF_READ: return O_RDONLY;
    case OF_WRITE: return O_WRONLY;
    case OF_READWRITE: return O_RDWR;
    default: return -1;
    }
}

// A missing file in a missing directory is "path not found".
unsigned MissingFileError(const std::string &path) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
    struct stat st {};
    return stat(dir.c_str(), &st) == 0 ? win16::kDosFileNotFound : win16::kDosPathNotFound;
}

HFILE Fail(OFSTRUCT *of, unsigned code) {
    of->nErrCode = static_cast<UINT>(code);
    return HFILE_ERROR;
}

HFILE FailErrno(OFSTRUCT *of, const std::string &path, int err) {
    return Fail(of, err == ENOENT ? MissingFileError(path) : win16::DosErrorFromErrno(err));
}

long ReadAll(int fd, void *buf, size_t count) {
    auto *p = static_cast<char *>(buf);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = read(fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return done > 0 ? static_cast<long>(done) : -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
}

long WriteAll(int fd, const void *buf, size_t count) {
    const auto *p = static_cast<const char *>(buf);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = write(fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return done > 0 ? static_cast<long>(done) : -1;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
}

// A write of nothing sets the file's end at the current position, cutting
// or extending it, as the original calls do.
long TruncateHere(int fd) {
    const off_t pos = lseek(fd, 0, SEEK_CUR);
    if (pos < 0 || ftruncate(fd, pos) != 0) {
        return -1;
    }
    return 0;
}

long ReadFile(HFILE hf, void *buf, long count) {
    const int fd = Descriptor(hf);
    if (fd < 0 || count < 0 || (buf == nullptr && count > 0)) {
        return -1;
    }
    return count == 0 ? 0 : ReadAll(fd, buf, static_cast<size_t>(count));
}

long WriteFile(HFILE hf, const void *buf, long count) {
    const int fd = Descriptor(hf);
    if (fd < 0 || count < 0 || (buf == nullptr && count > 0)) {
        return -1;
    }
    return count == 0 ? TruncateHere(fd) : WriteAll(fd, buf, static_cast<size_t>(count));
}

} // namespace

HFILE OpenFile(LPCSTR lpszFileName, OFSTRUCT *lpOpenBuff, UINT fuMode) {
    if (lpOpenBuff == nullptr) {
        return HFILE_ERROR;
    }
    OFSTRUCT *of = lpOpenBuff;
    std::string path;
    if (fuMode & OF_REOPEN) {
        path = win16::PathOfAnsiName(
            std::string_view(of->szPathName, strnlen(of->szPathName, OFS_MAXPATHNAME)));
    } else if (lpszFileName != nullptr) {
        path = win16::ResolveFileName(lpszFileName);
    }
    of->cBytes = static_cast<BYTE>(std::min<size_t>(sizeof(OFSTRUCT), 0xFF));
    of->fFixedDisk = 1;
    of->nErrCode = 0;
    if (path.empty()) {
        return Fail(of, win16::kDosFileNotFound);
    }
    const std::string ansiPath = win16::AnsiPathName(path);
    if (ansiPath.size() >= OFS_MAXPATHNAME) {
        return Fail(of, win16::kDosPathNotFound);
    }
    std::memcpy(of->szPathName, ansiPath.c_str(), ansiPath.size() + 1);

    if (fuMode & OF_PARSE) {
        return 0;
    }
    if (fuMode & OF_DELETE) {
        if (unlink(path.c_str()) != 0) {
            return FailErrno(of, path, errno);
        }
        return 1;
    }
    int flags = AccessFlags(fuMode);
    if (flags < 0) {
        return Fail(of, win16::kDosInvalidAccess);
    }
    if (fuMode & OF_CREATE) {
        // A new file is opened for writing even when only reading was asked.
        flags = (flags == O_RDONLY ? O_RDWR : flags) | O_CREAT | O_TRUNC;
    }
    const int fd = OpenPath(path, flags, 0666);
    if (fd < 0) {
        return FailErrno(of, path, errno);
    }
    if (fuMode & OF_EXIST) {
        close(fd);
        return 1;
    }
    const HFILE hf = AddHandle(fd);
    if (hf == HFILE_ERROR) {
        return Fail(of, win16::kDosTooManyOpenFiles);
    }
    return hf;
}

HFILE _lopen(LPCSTR lpszFileName, int16_t fnOpenMode) {
    if (lpszFileName == nullptr) {
        return HFILE_ERROR;
    }
    const int flags = AccessFlags(static_cast<unsigned>(fnOpenMode));
    const std::string path = win16::ResolveFileName(lpszFileName);
    if (flags < 0 || path.empty()) {
        return HFILE_ERROR;
    }
    const int fd = OpenPath(path, flags, 0);
    return fd < 0 ? HFILE_ERROR : AddHandle(fd);
}

HFILE _lcreat(LPCSTR lpszFileName, int16_t fnAttribute) {
    if (lpszFileName == nullptr) {
        return HFILE_ERROR;
    }
    const std::string path = win16::ResolveFileName(lpszFileName);
    if (path.empty()) {
        return HFILE_ERROR;
    }
    // Attribute bit 0 makes a read-only file; the handle may still write it.
    const mode_t mode = (fnAttribute & 1) ? 0444 : 0666;
    const int fd = OpenPath(path, O_RDWR | O_CREAT | O_TRUNC, mode);
    return fd < 0 ? HFILE_ERROR : AddHandle(fd);
}

UINT _lread(HFILE hf, void *hpvBuffer, UINT cbBuffer) {
    const long n = ReadFile(hf, hpvBuffer, cbBuffer);
    return n < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(n);
}

UINT _lwrite(HFILE hf, const void *hpvBuffer, UINT cbBuffer) {
    const long n = WriteFile(hf, hpvBuffer, cbBuffer);
    return n < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(n);
}

long _hread(HFILE hf, void *hpvBuffer, long cbBuffer) {
    return ReadFile(hf, hpvBuffer, cbBuffer);
}

long _hwrite(HFILE hf, const void *hpvBuffer, long cbBuffer) {
    return WriteFile(hf, hpvBuffer, cbBuffer);
}

LONG _llseek(HFILE hf, LONG lOffset, int16_t nOrigin) {
    const int fd = Descriptor(hf);
    int whence;
    switch (nOrigin) {
    case FILE_BEGIN: whence = SEEK_SET; break;
    case FILE_CURRENT: whence = SEEK_CUR; break;
    case FILE_END: whence = SEEK_END; break;
    default: return -1;
    }
    if (fd < 0) {
        return -1;
    }
    const off_t old = lseek(fd, 0, SEEK_CUR);
    const off_t pos = lseek(fd, lOffset, whence);
    if (pos < 0) {
        return -1;
    }
    if (pos > INT32_MAX) {
        // The position cannot be told in 32 bits: stay where we were.
        lseek(fd, old, SEEK_SET);
        return -1;
    }
    return static_cast<LONG>(pos);
}

HFILE _lclose(HFILE hf) {
    int fd;
    {
        FileTable &t = Files();
        std::lock_guard lock(t.mutex);
        auto it = t.fds.find(hf);
        if (it == t.fds.end()) {
            return HFILE_ERROR;
        }
        fd = it->second;
        t.fds.erase(it);
    }
    // The descriptor is released even when close reports an error; EINTR
    // is not an error here, as Linux has closed the descriptor by then.
    if (close(fd) != 0 && errno != EINTR) {
        return HFILE_ERROR;
    }
    return 0;
}

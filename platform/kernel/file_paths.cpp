// file_paths.cpp: ANSI file names to file system paths and back.
#include "platform/kernel/file_paths.h"

#include "platform/kernel/codepage.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace win16 {

namespace {

// ANSI forms that lost characters, with the real path they stand for.
struct LossyPaths {
    std::mutex mutex;
    std::map<std::string, std::string> realPath;
};

LossyPaths &Lossy() {
    static LossyPaths *paths = new LossyPaths;
    return *paths;
}

// The most ANSI forms remembered; an old one dropped only makes a reopen of
// a path with unrepresentable characters fail, nothing else.
constexpr size_t kMaxLossyPaths = 1024;

std::string CurrentDirectory() {
    std::vector<char> buf(4096);
    while (getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE || buf.size() > (1u << 20)) {
            return {};
        }
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

// Drops "." components and empty ones (repeated slashes) of an absolute path.
std::string Tidy(std::string_view path) {
    std::string out;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string_view::npos) {
            j = path.size();
        }
        const std::string_view part = path.substr(i, j - i);
        if (!part.empty() && part != ".") {
            out += '/';
            out += part;
        }
        i = j + 1;
    }
    return out.empty() ? "/" : out;
}

} // namespace

std::string ResolveFileName(std::string_view ansiName) {
    if (ansiName.empty()) {
        return {};
    }
    const std::string name = AnsiToUtf8(ansiName);
    if (name.front() == '/') {
        return Tidy(name);
    }
    const std::string cwd = CurrentDirectory();
    if (cwd.empty()) {
        return {};
    }
    return Tidy(cwd + "/" + name);
}

std::string AnsiPathName(const std::string &path) {
    std::string ansi = Utf8ToAnsi(path);
    if (AnsiToUtf8(ansi) != path) {
        LossyPaths &lossy = Lossy();
        std::lock_guard lock(lossy.mutex);
        if (lossy.realPath.size() >= kMaxLossyPaths) {
            lossy.realPath.clear();
        }
        lossy.realPath[ansi] = path;
    }
    return ansi;
}

std::string PathOfAnsiName(std::string_view ansiPath) {
    {
        LossyPaths &lossy = Lossy();
        std::lock_guard lock(lossy.mutex);
        if (auto it = lossy.realPath.find(std::string(ansiPath)); it != lossy.realPath.end()) {
            return it->second;
        }
    }
    return ResolveFileName(ansiPath);
}

bool SameFile(std::string_view ansiName1, std::string_view ansiName2) {
    const std::string path1 = ResolveFileName(ansiName1), path2 = ResolveFileName(ansiName2);
    struct stat st1 {
    }, st2{};
    return !path1.empty() && !path2.empty() && stat(path1.c_str(), &st1) == 0 &&
           stat(path2.c_str(), &st2) == 0 && st1.st_dev == st2.st_dev && st1.st_ino == st2.st_ino;
}

} // namespace win16

// dir_list.cpp: DlgDirList and DlgDirSelect on a Linux file system.
//
// '/' separates directories and there are no drives (DDL_DRIVES adds
// nothing). Subdirectories are listed as "[name]", the parent as "[..]"
// (except at /). Every subdirectory is listed whatever the pattern, so that
// the user can always move on. Patterns match as the original system's do:
// "*.*" matches every name, also one without a dot, '?' one character, and
// case does not matter. Names starting with '.' are hidden files, listed
// only with DDL_HIDDEN. Names are UTF-8 on disk and ANSI in the list.
#include "platform/kernel/codepage.h"
#include "platform/user/controls.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace win16u {

namespace {

// Room the callers of DlgDirList and DlgDirSelect have, as the original
// calls assumed.
constexpr size_t kSelectRoom = 128;

bool isDirectory(const std::string &utf8) {
    struct stat st;
    return !utf8.empty() && stat(utf8.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool hasWildcard(const std::string &s) {
    return s.find_first_of("*?") != std::string::npos;
}

bool patternMatches(const std::string &pattern, const std::string &name) {
    if (pattern == "*.*" || pattern == "*")
        return true;
    if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
        return true;
    // "name.*" also matches "name" without an extension.
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
        name.find('.') == std::string::npos)
        return fnmatch(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str(), FNM_CASEFOLD) ==
               0;
    return false;
}

std::string currentDirectory() {
    std::vector<char> buf(4096);
    if (!getcwd(buf.data(), buf.size()))
        return {};
    return buf.data();
}

} // namespace

} // namespace win16u

using namespace win16u;

int16_t DlgDirList(HWND hDlg, LPSTR lpszPath, int16_t nIDListBox, int16_t nIDStaticPath,
                   UINT uFileType) {
    std::string path = lpszPath ? win16::AnsiToUtf8(lpszPath) : std::string();
    std::string dir, spec;
    size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        dir = path.substr(0, slash + 1);
        spec = path.substr(slash + 1);
    } else {
        spec = path;
    }
    // A path that names a directory lists that directory.
    if (!hasWildcard(spec) && !spec.empty() && isDirectory(path)) {
        dir = path;
        spec.clear();
    }
    if (spec.empty())
        spec = "*.*";
    if (!dir.empty()) {
        if (!isDirectory(dir) || chdir(dir.c_str()) != 0)
            return FALSE;
    }

    std::vector<std::string> files, dirs;
    if (DIR *d = opendir(".")) {
        while (struct dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            if (name[0] == '.' && !(uFileType & DDL_HIDDEN))
                continue;
            if (isDirectory(name)) {
                if (uFileType & DDL_DIRECTORY)
                    dirs.push_back(name);
            } else if (!(uFileType & DDL_EXCLUSIVE) && patternMatches(spec, name)) {
                files.push_back(name);
            }
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    std::sort(dirs.begin(), dirs.end());
    std::string cwd = currentDirectory();

    if (nIDListBox) {
        Wnd *list = GetWnd(GetDlgItem(hDlg, nIDListBox));
        if (!list)
            return FALSE;
        ListReset(list);
        for (const std::string &f : files)
            ListAddString(list, win16::Utf8ToAnsi(f));
        if ((uFileType & DDL_DIRECTORY) && cwd != "/")
            ListAddString(list, "[..]");
        for (const std::string &d : dirs)
            ListAddString(list, "[" + win16::Utf8ToAnsi(d) + "]");
    }
    if (nIDStaticPath) {
        if (Wnd *label = GetWnd(GetDlgItem(hDlg, nIDStaticPath)))
            label->showsPath = true;
        SetDlgItemText(hDlg, nIDStaticPath, win16::Utf8ToAnsi(cwd).c_str());
    }
    if (lpszPath) {
        // The path keeps only the file specification: a part of what it
        // held, or "*.*" (the original call assumed room for that as well).
        std::snprintf(lpszPath, kSelectRoom, "%s", win16::Utf8ToAnsi(spec).c_str());
    }
    return TRUE;
}

BOOL DlgDirSelect(HWND hDlg, LPSTR lpszPath, int16_t nIDListBox) {
    if (!lpszPath)
        return FALSE;
    lpszPath[0] = 0;
    Wnd *list = GetWnd(GetDlgItem(hDlg, nIDListBox));
    int sel = list ? ListCurSel(list) : LB_ERR;
    if (sel < 0)
        return FALSE;
    std::string entry = ListText(list, sel);
    BOOL isDir = FALSE;
    if (entry.size() >= 2 && entry.front() == '[' && entry.back() == ']') {
        entry = entry.substr(1, entry.size() - 2) + "/";
        isDir = TRUE;
    }
    std::snprintf(lpszPath, kSelectRoom, "%s", entry.c_str());
    return isDir;
}

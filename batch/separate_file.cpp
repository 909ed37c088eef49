// separate_file.cpp: splitting a typed name into its directory and file parts.
//
// Directories are separated by '/'. A ':' is an ordinary character of a
// file name here (there are no drives), so it does not split.
#include "batch/file_dialog.h"

#include <cstring>

void SeparateFile(LPSTR lpDestPath, LPSTR lpDestFileName, LPSTR lpSrcFileName) {
    LPSTR p = lpSrcFileName + std::strlen(lpSrcFileName);
    while (p > lpSrcFileName) {
        p = AnsiPrev(lpSrcFileName, p);
        if (*p == '/') {
            break;
        }
    }
    if (*p == '/') {
        const size_t dirLength = static_cast<size_t>(p - lpSrcFileName) + 1;
        std::memmove(lpDestFileName, p + 1, std::strlen(p + 1) + 1);
        std::memmove(lpDestPath, lpSrcFileName, dirLength);
        lpDestPath[dirLength] = '\0';
    } else {
        std::memmove(lpDestFileName, lpSrcFileName, std::strlen(lpSrcFileName) + 1);
        lpDestPath[0] = '\0';
    }
}

// file_paths.h: file names of the API (Windows-1252) and paths of the file system (UTF-8).
#pragma once

#include <string>
#include <string_view>

namespace win16 {

// The absolute file system path of an ANSI file name: the name converted to
// UTF-8, relative names taken against the process's current directory, "."
// components and repeated slashes removed. ".." stays, since it must be
// resolved by the file system where links are involved. Empty on failure
// (an empty name, or no current directory).
std::string ResolveFileName(std::string_view ansiName);

// The ANSI form of an absolute path, as OpenFile reports it in its record.
// When the path holds characters that 1252 cannot represent, the ANSI form
// is remembered so that PathOfAnsiName gives back the real path.
std::string AnsiPathName(const std::string &path);

// The file system path of a full ANSI path that AnsiPathName gave (or any
// other ANSI path, converted).
std::string PathOfAnsiName(std::string_view ansiPath);

// Whether two ANSI file names name one existing file as OpenFile resolves
// them: the same name, another spelling of it, a symbolic or a hard link to
// it (the same device and inode). A name that names no file yet is no other
// file's name, so false.
bool SameFile(std::string_view ansiName1, std::string_view ansiName2);

} // namespace win16

// output_file.h: a file that a received entry is written to (receive --out).
#pragma once

#include <cstdio>
#include <string>

namespace zovdq_tool {

// Made before the entry is taken, so that a take never meets a file it
// cannot write. Without `replace` the name is claimed at once (an existing
// file is refused, never overwritten); with it a temporary file beside the
// name takes the bytes and replaces the old file only once it is written
// and on disk. Whatever open made and commit did not keep is removed.
class OutputFile {
  public:
    OutputFile() = default;
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;
    ~OutputFile() { abandon(); }

    // false, with why, when the file cannot be made (or exists and
    // `replace` is off).
    bool open(const std::string &path, bool replace, std::string &why);
    std::FILE *stream() const { return stream_; }
    // Writes out what the stream holds, syncs it and gives it its name;
    // false, with why, when that fails (the file is then removed).
    bool commit(std::string &why);
    // Removes what open made.
    void abandon();

  private:
    std::string path_, written_; // the name, and the file actually written
    std::FILE *stream_ = nullptr;
};

} // namespace zovdq_tool

// read_file.h: the whole of a file as bytes, or as its lines, for a test to
// compare.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The bytes of the file at `path`; empty when it cannot be opened.
inline std::string Read_File(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of the file at `path`, without their line feeds; none when it
// cannot be opened.
inline std::vector<std::string> Read_Lines(const std::string &path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The lines of the file at `path` that end in a line feed: a process killed
// in the middle of writing a line (a write across a page can stop at the
// page's end) leaves a part of it last, which is not a line it logged.
inline std::vector<std::string> Read_Whole_Lines(const std::string &path) {
    std::string text = Read_File(path);
    std::vector<std::string> out;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1)
        out.push_back(text.substr(start, end - start));
    return out;
}

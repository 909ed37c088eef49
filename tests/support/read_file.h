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

// read_file.h: the whole of a file as bytes, for a test to compare.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

// The bytes of the file at `path`; empty when it cannot be opened.
inline std::string Read_File(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

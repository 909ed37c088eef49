// one_file_store.h: a store of one file made as the library made every
// store before shards, for the tests that such stores keep working.
#pragma once

#include <string>

// Makes the store at path as one file with queue QGPL/<queue> of the login
// profile holding one entry: an empty string, or the reason it failed.
std::string Make_One_File_Store(const std::string &path, const std::string &queue,
                                const std::string &entry);

// file_reasons.h: why a batch run's file could not be used, for the line
// that tarnel-batch writes on standard error (the run's box says only
// "File processing error.").
#pragma once

#include <string>

// Why the file cannot be read as a batch file ("No such file or directory",
// "Is a directory", ...).
std::string Why_Not_Readable(const std::string &path);
// Why the file cannot be created or written ("Permission denied", ...).
std::string Why_Not_Creatable(const std::string &path);

// ebcdic.h: conversion between Windows-1252 and EBCDIC code page 37.
#pragma once

#include <string>

namespace zovdq {

// Converts in place; false (and the text unchanged) when a byte has no
// counterpart in the other code page or the tables are not available.
bool toEbcdic(std::string &bytes);
bool fromEbcdic(std::string &bytes);

} // namespace zovdq

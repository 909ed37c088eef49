// fixture_path.h: the fixture files of the batch tests.
#pragma once

#include "tests/support/read_file.h"
#include "tests/support/temp_dir.h"

#include <string>

inline std::string Fixture(const std::string &name) {
    return Read_File(std::string(TARNEL_BATCH_FIXTURES) + "/" + name);
}

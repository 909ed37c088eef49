// process.h: running the tool and the workers as processes.
#pragma once

#include "tests/zovdq/process_run.h"

// The zovdq tool with the given arguments.
ProcessResult zovdq(const std::vector<std::string> &args, const std::string &input = "");

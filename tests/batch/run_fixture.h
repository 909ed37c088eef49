// run_fixture.h: a batch run against the real library, from the program's
// initial state, with its files in a temporary directory.
#pragma once

#include "batch/batch.h"
#include "buffers/buffers.h"

#include "box_recorder.h"
#include "state/request_state.h"
#include "tests/support/read_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

class RunFixture : public ::testing::Test {
  protected:
    TempDir dir;
    BoxRecorder boxes;
    std::string log;

    void SetUp() override {
        ResetRequestState();
        alloc_bufs();
        log = dir.File("result.log");
        lstrcpyn(Output_File, log.c_str(), FILE_NAME_SIZE);
    }
    // Writes the batch file and makes it the one to run.
    void Batch(const std::string &bytes) {
        lstrcpyn(Open_Name, dir.Write("run.bat", bytes).c_str(), FILE_NAME_SIZE);
    }
    // The test ids of the log's header lines in order, and "SPACE" for an empty line.
    std::vector<std::string> Logged() {
        std::vector<std::string> ids;
        const std::string all = Read_File(log);
        size_t pos = all.find("\r\n", 2); // after the date line
        while (pos != std::string::npos && pos + 2 < all.size()) {
            const size_t start = pos + 2;
            pos = all.find("\r\n", start);
            const std::string line = all.substr(start, pos - start);
            if (line.empty()) {
                ids.push_back("SPACE");
            } else if (line.rfind("Test ID : ", 0) == 0) {
                ids.push_back(line.substr(10, line.find(' ', 10) - 10));
            }
        }
        return ids;
    }
};

// A line of the batch format: id and command padded to their columns.
inline std::string Line(const std::string &id, const std::string &cmd, const std::string &rest) {
    std::string l = "|" + id;
    l.resize(17, ' ');
    l += "|" + cmd;
    l.resize(29, ' ');
    return l + "|" + rest + "\n";
}

// The log with its date line, time stamps and sender information masked.
inline std::string Masked_Log(std::string log) {
    log = std::regex_replace(log, std::regex("^\r\n[0-9]{2} [A-Za-z]+ [0-9]{4}\r\n"),
                             "\r\nDD MONTH YYYY\r\n");
    log = std::regex_replace(log, std::regex("Time : [0-9]{2}:[0-9]{2}:[0-9]{2} [AP]M\r\n"),
                             "Time : HH:MM:SS XM\r\n");
    log = std::regex_replace(log, std::regex("Sender = [^\r\n]{36} \\* FrmKey"),
                             "Sender = ------------------------------------ * FrmKey");
    return log;
}

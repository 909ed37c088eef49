// request_fixture.h: a fresh program state, a main window, an embedded host
// in a temporary data directory, and scripted answers to dialogs and boxes.
#pragma once

#include "platform/testhooks.h"
#include "platform/win16.h"
#include "resources/ids.h"
#include "state/command_table.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class RequestTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Opens `tmpl` with ParmDlgProc for command code `code` (set in wType),
    // lets `fill` set its controls, then clicks `button`. Returns the
    // dialog's result.
    int16_t RunDialog(WORD code, const char *tmpl, const std::function<void(HWND)> &fill,
                      int16_t button = IDC_OK);
    // What the dispatch does for a data queue command: the dialog, then on
    // a nonzero result Run_Command into DQ_RC and Show_Results.
    int16_t Interactive(WORD code, const char *tmpl, const std::function<void(HWND)> &fill,
                        int16_t button = IDC_OK);
    // Run_Command and Show_Results for `code` with the request state as set.
    void RunAndShow(WORD code);

    // The message boxes shown since the last ClearModalLog, in order.
    std::vector<win16test::ModalBox> MessageBoxes() const;
    // Text of the only result box shown since the last ClearModalLog.
    std::string ResultText() const;

    // A queue on this test's system, made with the library directly.
    void CreateQueue(const char *queue, uint32_t maxLength = 1000, int16_t sendId = 1);
    void CreateKeyedQueue(const char *queue, int16_t keyLength, uint32_t maxLength = 1000);
    void SendEntry(const char *queue, const std::string &data);
    // True when a receive without waiting finds no entry on the queue.
    bool QueueEmpty(const char *queue);

    // Fills the current buffer with `c` (as a known "old content").
    void PaintBuffer(char c);

    std::string sys; // a system name of this test only
    TempDir dataDir; // XDG_DATA_HOME and XDG_CONFIG_HOME, removed after the test
    static HINSTANCE inst;
    static HWND mainWindow;
};

// The template of each data queue command code, from its row.
inline const char *TemplateOf(WORD code) {
    return Find_Command(code)->dialog;
}

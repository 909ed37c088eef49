// tarnel_fixture.h: runs the real program in the test process.
//
// Each test starts the layer under the offscreen platform with the program's
// resources, resets the request state and runs WinMain; the test body runs
// inside the program's message loop once the main window stands, and the
// window is destroyed afterwards, so that WinMain returns.
#pragma once

#include "platform/testhooks.h"
#include "state/request_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

class TarnelTest : public ::testing::Test {
  public:
    // The items of a paint by their cell (column, row) of the layout.
    using Cells = std::map<std::pair<int, int>, std::string>;

  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs WinMain with `body` inside its loop; returns WinMain's result.
    int16_t RunProgram(const std::function<void()> &body);

    // Repaints the whole client area now and returns what was drawn.
    static win16test::PaintRecord FullPaint();
    static Cells ByCell(const win16test::PaintRecord &paint);
    // Resizes the client area to whole cells, or to pixels.
    static void SetClientCells(int columns, int rows);
    static void SetClient(int width, int height);
    // Chooses a menu item and lets everything it causes run.
    static void Choose(UINT id);

    HINSTANCE hInstance = 0;
};

// Answers every modal box the same way: message boxes with OK, dialogs
// filled by `fill` (when given) and closed with the button given.
void AnswerDialogsWith(int16_t button, const std::function<void(HWND)> &fill = {});

// buffers_fixture.h: a fresh program state with its five buffers, a main
// window to own boxes and carry the scroll bar, and the resize dialog run
// as the menu runs it.
#pragma once

#include "platform/testhooks.h"

#include <gtest/gtest.h>

#include <string>

class BuffersTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Opens DLG_ADJUST, types `text` into the size field and presses OK (or
    // Cancel); message boxes are answered with OK. When the dialog returns
    // nonzero, checks the size and resizes, as the menu command does (which
    // also ends the buffer's receive requests first). Returns the dialog's
    // result.
    int16_t RunAdjustDialog(const std::string &text, bool ok = true);

    // Frees the five blocks and puts the request state back to its start.
    static void FreeBuffers();

    // The message boxes shown since set-up (dialogs left out).
    std::vector<win16test::ModalBox> MessageBoxes() const;

    // The lock count of a buffer's block.
    static UINT LockCount(WORD buffer);
    // A buffer's contents, read through its own block.
    static std::string Contents(WORD buffer);
};

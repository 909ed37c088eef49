// dde_fixture.h: the real program with a DDE server beside it.
//
// Each test runs WinMain (TarnelTest) and, inside the program's loop,
// chooses DDE menu items; the dialog that opens is filled by the test's
// function and closed with OK (or the button given), every message box is
// answered OK and kept.
#pragma once

#include "resources/ids.h"
#include "tests/dde/test_server.h"
#include "tests/support/tarnel_fixture.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// The DDE fields of the request state, to see that something changed none.
struct Dde_Fields {
    std::string app, topic, net, cmd, data;
    WORD cf;
    int16_t query, locked, release, init;
    HGLOBAL advise, commands, poke;
    ATOM item;
    bool operator==(const Dde_Fields &) const = default;
    static Dde_Fields Now();
};

// The global memory blocks and atom references this process holds, to see
// that a path released everything it made.
struct Held {
    size_t blocks, atoms;
    bool operator==(const Held &) const = default;
    static Held Now();
};
std::ostream &operator<<(std::ostream &os, const Held &h);

// Fills every edit and checks every check box of a DDE dialog.
void Fill_Everything(HWND dialog);

class DdeTest : public TarnelTest {
  protected:
    // Chooses DDE menu item `id`; its dialog is filled by `fill` and closed
    // with `button`. Everything the command causes runs before it returns.
    static void Command(UINT id, const std::function<void(HWND)> &fill = {},
                        int16_t button = IDC_OK);
    // Init with application and topic.
    static void Initiate(const char *app = "TESTSRV", const char *topic = "SYSA");
    // Texts of the message boxes shown since the last call, and forgets them.
    static std::vector<std::string> Boxes();
    // Runs what is pending (answers of a server in this process, their boxes).
    static void Settle();
    // A handle that GlobalAlloc gives out next: two calls with nothing
    // between them differ by one, so a test can see that nothing was
    // allocated.
    static HGLOBAL Probe_Handle();
    // Opens each of the seven DDE dialogs, fills everything and cancels:
    // checks its caption and that no field changed and nothing was allocated.
    static void Cancel_Every_Dialog();
};

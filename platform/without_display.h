// without_display.h: starting a program of the layer that has no display.
//
// A program that runs a message loop but shows no window (a DDE server)
// calls StartWithoutDisplay first, in place of the window system's start:
// its windows have handles, procedures and messages but nothing on screen,
// and it needs no X server. Its first top-level window joins the DDE
// transport (the session bus) as every program's does. Nothing can be shown:
// DialogBox returns -1, MessageBox 0, and windows are not painted.
#pragma once

void StartWithoutDisplay(int &argc, char **argv);

// Whether the process is on the session bus; once it has a top-level window
// it joins here if it has not yet (a server calls this before it says that it
// serves). False without a bus.
bool OnSessionBus();

// console.h: the console form of the window operations, for tools without a window.
//
// No window is ever made: CreateWindow returns 0, DialogBox -1, SendMessage
// 0, PostMessage FALSE, and painting, scroll bars and cursors do nothing.
// MessageBox writes the box to standard output as one block,
//
//     [Caption]            (a null caption shows as [Error])
//     the box's text, with its line breaks
//     (one empty line)
//
// converted to UTF-8 and flushed, and then takes its result from the
// answerer.
#pragma once

#include "platform/win16.h"

#include <functional>

namespace win16console {

// Gives the result of a message box once its block has been written.
using Answerer = std::function<int16_t(const char *caption, const char *text, UINT style)>;

// Installs the answerer of every later message box; an empty function puts
// back the default one, which presses the box's default button: the first
// button (IDOK for MB_OK and MB_OKCANCEL), or the second or third one with
// MB_DEFBUTTON2 or MB_DEFBUTTON3.
void SetAnswerer(Answerer answerer);

// The answer the default answerer gives for a style.
int16_t DefaultAnswer(UINT style);

} // namespace win16console

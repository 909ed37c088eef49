// message_queue.h: the process's message queue, inside the layer.
#pragma once

#include "platform/win16.h"

namespace win16u {

// Takes the first queued message for hwnd (0 = any) within the range (0, 0 =
// all); the quit message is not taken here. Returns false if there is none.
bool TakeMessage(MSG *msg, HWND hwnd, UINT first, UINT last, bool remove);
bool QueueEmpty();
// The character of a key press, kept for TranslateMessage (0 if none).
void QueueKeyChar(char c);
// Processes the Qt events that are waiting, without blocking.
void PumpQtEvents();

} // namespace win16u

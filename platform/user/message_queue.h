// message_queue.h: the process's message queue, inside the layer.
#pragma once

#include "platform/win16.h"

#include <cstddef>
#include <vector>

namespace win16u {

// Takes the first queued message for hwnd (0 = any) within the range (0, 0 =
// all); the quit message is not taken here. Returns false if there is none.
bool TakeMessage(MSG *msg, HWND hwnd, UINT first, UINT last, bool remove);
bool QueueEmpty();
// The number of messages waiting in the queue.
size_t QueueLength();
// The top-level windows of this process (not being destroyed), in creation order.
std::vector<HWND> TopLevelWindows();
// The character of a key press, kept for TranslateMessage (0 if none).
void QueueKeyChar(char c);
// Processes the Qt events that are waiting, without blocking.
void PumpQtEvents();

} // namespace win16u

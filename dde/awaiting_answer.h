// awaiting_answer.h: what the program has handed to the server and waits
// to have answered.
#pragma once

#include "platform/win16.h"

// A message posted with a block: WM_DDE_ADVISE (the options block),
// WM_DDE_POKE (the poke block; `release` is its fRelease) or
// WM_DDE_EXECUTE (the command block, item 0).
void Hand_Over(UINT msg, ATOM item, HGLOBAL block, BOOL release);
// The program posted a terminate and waits for the server's.
void Terminate_Sent();
// A new initiate: a terminate still awaited from an earlier server that
// went away without answering is forgotten.
void Conversation_Started();

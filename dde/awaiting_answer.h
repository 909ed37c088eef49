// awaiting_answer.h: what the program has sent the server and waits to have
// answered, and the terminates of the conversation.
#pragma once

#include "platform/win16.h"

// A message posted to the server that its acknowledgement answers, for the
// item named `item` (read before the post, which may take the atom):
// WM_DDE_ADVISE (`block`: the options block), WM_DDE_POKE (the poke block;
// `release` is its fRelease), WM_DDE_EXECUTE (the command block, item 0),
// WM_DDE_UNADVISE and WM_DDE_REQUEST (no block). `block` is 0 when the
// post has already passed the block on (to a server in another process,
// whose copy it is from then on), so the program has nothing to free.
void Awaiting_Answer(UINT msg, LPCSTR item, HGLOBAL block, BOOL release);
// The program posted a terminate; the server's answer to it is not answered.
void Terminate_Sent();
// A new initiate: a new conversation, whose terminates are still to come.
void Conversation_Started();

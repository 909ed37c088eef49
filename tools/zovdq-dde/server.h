// server.h: zovdq-dde, the DDE server of the data queue service.
//
// Application name ZOVDQ; a topic is a system name. The server answers an
// initiate whose application is ZOVDQ or empty and whose topic is a valid
// system name or empty (empty: the default system, --system). Each client
// window then has one conversation, with the system of its last initiate.
//
//   REQUEST <queue>, CF_TEXT        DATA (fResponse, fRelease) with the next
//                                   entry and a NUL; no wait
//   REQUEST QRYDTAQ <queue>         DATA (fResponse, fRelease) whose value is
//                                   the 64-byte QUERYSTRUCT (dde/query_struct.h)
//   ADVISE <queue>                  ACK, then every entry (those there already
//                                   first, then each that arrives) as DATA
//                                   (fResponse clear, fAckReq as asked); with
//                                   fAckReq the next one only after the
//                                   client's ACK for the item, and a REQUEST
//                                   for the item meanwhile gets a negative
//                                   ACK with fBusy
//   UNADVISE <queue> (empty: all)   ACK; no such link: negative
//   POKE <queue>                    sends the value, up to its NUL
//   EXECUTE                         the commands of execute_commands.h; the
//                                   ACK returns the command block
//   TERMINATE                       TERMINATE back, only for a conversation
//                                   the server has; the conversation ends
//
// An entry leaves its queue only once its client has it, and reaches it
// exactly once: held by the client's process, taken, then released
// (entry_delivery.h); a client that did not take one is named once on
// standard error, and its conversation ends.
//
// A negative ACK carries a return code in bAppReturnCode: the library's
// (zovdq/zovdq.h; an empty queue is ZOVDQ_RC_NO_ENTRY, 26) or one of the
// server's below. A block the server receives is its own copy (the
// transport brings one), so it frees every poke, advise and data block once
// it has read it, whatever fRelease says; the client's own block is not
// touched. Messages that are not of this form are dropped with a line on
// standard error.
#pragma once

#include "platform/win16.h"

#include <string>

// The server's own return codes, beyond the library's.
#define ZOVDQDDE_RC_SYNTAX 200          /* an execute string not of the bracket form */
#define ZOVDQDDE_RC_FORMAT 201          /* clipboard format other than CF_TEXT, or fDeferUpd */
#define ZOVDQDDE_RC_NO_CONVERSATION 202 /* the window has not initiated a conversation */
#define ZOVDQDDE_RC_NO_LINK 203         /* unadvise: no such link */
#define ZOVDQDDE_RC_BAD_BLOCK 204       /* a block that is missing or shorter than its record */
#define ZOVDQDDE_RC_TOO_MANY_LINKS 205  /* advise: 32 links of the client, or 128 in all, stand */

namespace zovdqdde {

inline constexpr const char *kApplication = "ZOVDQ";
inline constexpr const char *kWindowClass = "ZovdqDdeServer";
// Posted to the server window by a second SIGTERM or SIGINT: it ends at once.
inline constexpr UINT kEndNowMessage = WM_USER + 4;

// Registers the window class and makes the server window; 0 if that fails.
// defaultSystem answers an initiate with an empty topic.
HWND CreateServerWindow(const std::string &defaultSystem);

} // namespace zovdqdde

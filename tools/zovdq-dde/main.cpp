// main.cpp: zovdq-dde, the data queue service as a DDE server, without a display.
#include "tools/zovdq-dde/server.h"

#include "platform/without_display.h"
#include "tarnel_version.h"
#include "zovdq/zovdq.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

namespace {

// Runs the server process from command line to exit status. main blocks the two ending signals,
// creates the server window, hands the signals to a thread of their own and then pumps messages
// until the window is destroyed. Requests, delivery reports and shutdown alike reach the window
// procedure through that one loop, so the signal thread only posts messages and touches no server
// state. The text below is the program description that the command-line parser shows as help.
constexpr const char *kHelp =
    "zovdq-dde: the data queue service as a DDE server on the session bus. It needs no "
    "display.\n"
    "Prints 'ready <window>' on standard output once it serves; ends with status 0 on "
    "SIGTERM or SIGINT, after posting WM_DDE_TERMINATE to every client it talks to and once "
    "every entry on its way is delivered or back on its queue (a second SIGTERM or SIGINT ends "
    "it at once: an entry whose release its client has not answered yet is named on standard "
    "error; the client has it if it took it by its deadline, otherwise it is lost); 1 when there "
    "is no session bus.\n"
    "\n"
    "Application ZOVDQ; a topic is a system name (SYSA, ...). An initiate with an empty "
    "application or topic is answered too; an empty topic means the system of --system.\n"
    "  WM_DDE_REQUEST <queue>, format CF_TEXT (1): WM_DDE_DATA (fResponse) with the next "
    "entry and a NUL, without waiting. Another format: negative ACK 201.\n"
    "  WM_DDE_REQUEST \"QRYDTAQ <queue>\", any format: WM_DDE_DATA whose value is the 64-byte "
    "little-endian QUERYSTRUCT: lMaxLength (32 bits) at 0, nSequence at 4 (0 FIFO, 1 LIFO, 2 "
    "keyed), nForce at 6, bSenderID at 8, szText (51 bytes, NUL-terminated) at 10, nKeyLen at "
    "62 (16 bits each).\n"
    "  WM_DDE_ADVISE <queue>: ACK, then each entry of the queue as WM_DDE_DATA (fResponse "
    "clear, fAckReq as asked): those already there, then each that arrives, in the queue's "
    "order. With fAckReq the next entry goes out only after the client's "
    "ACK for the item, and a request for the item meanwhile gets a negative ACK with fBusy. "
    "fDeferUpd: negative ACK 201. Keyed queues cannot be advised (23).\n"
    "  WM_DDE_UNADVISE <queue> (empty item: every link): ACK; no such link: negative ACK "
    "203.\n"
    "  WM_DDE_POKE <queue>: sends the value, up to its NUL; ACK or negative ACK with the "
    "return code.\n"
    "  WM_DDE_EXECUTE: commands in brackets, several in one string: [CREATE(QUEUE,MAXLEN)] "
    "[CREATEKEYED(QUEUE,MAXLEN,KEYLEN)] [CLEAR(QUEUE)] [DELETE(QUEUE)]. They run in order; the "
    "ACK returns the command block, negative with the return code of the first that failed "
    "(the rest do not run). A string not of this form runs nothing: negative ACK 200. A "
    "queue is made FIFO (CREATE) or keyed, force 0, authority EXCLUDE, without sender "
    "information or description.\n"
    "  WM_DDE_TERMINATE: answered with WM_DDE_TERMINATE, which ends the conversation; a "
    "terminate for a conversation the server does not have (an answer to its own, a second "
    "one) gets no answer.\n"
    "An entry leaves its queue only once its client has it, and goes to it exactly once: the "
    "server looks at the first entry without taking it (FIFO and LIFO alike) and posts it as "
    "WM_DDE_DATA held: the client's process keeps it aside, not yet in its queue, and says so "
    "(within 8 s). The server then takes the entry and, only if the take got that same entry "
    "(bytes and sender information), has the client's process release it into its queue, ahead "
    "of what the server posted to the client after it; otherwise the held data is dropped there "
    "(another receiver, another process or the client through the library, has the entry) and "
    "the entry the take got instead, if any, goes to the client the same way. A client that "
    "did not take the data (it left the bus, exports no DDE object, or was too slow) is named "
    "once on standard error and its conversation ends; nothing was taken, so the entry stays "
    "where it was, with its sender and send time. A client that ends, or is stopped past the "
    "hold's deadline (20 s), between the take and the release refuses the release, and the "
    "entry goes back onto its queue by a send (FIFO at the end, LIFO on top, with the server's "
    "sender information). Should the server itself die between its take and the release, the "
    "client's process drops the held data and that entry is lost: the one step where one can "
    "be, from the take's commit to the release's call on the bus. Entries of one queue go out "
    "one at a time until each is taken; a client's messages that come while an entry is on "
    "its way to it are handled once its release is answered.\n"
    "Return codes in bAppReturnCode: the library's (zovdq/zovdq.h), an empty queue 26 "
    "(ZOVDQ_RC_NO_ENTRY); the server's own: 200 execute syntax error, 201 format or option "
    "not supported, 202 no conversation (initiate first), 203 no such link, 204 block "
    "missing or too short, 205 too many links (32 per client, 128 in all).\n"
    "Every block the server receives is its own copy, freed once read; a message that is "
    "not of DDE's form is dropped with one line on standard error.";

// SIGTERM and SIGINT are taken by one thread, which asks the server window
// to close, and at a second one to end now.
void handleSignals(HWND server, sigset_t signals) {
    // The set is captured by copy because the detached thread goes on using it after this function
    // has returned.
    std::thread([server, signals] {
        int signo = 0;
        // sigwait takes a pending signal out of the blocked set, so no handler runs and ordinary
        // calls such as PostMessage are allowed here.
        sigwait(&signals, &signo);
        // The window procedure stops the links and drops the waiting offers, but destroys the
        // window only when no delivery is under way. Otherwise the report that ends the last one
        // does it.
        PostMessage(server, WM_CLOSE, 0, 0);
        // Either signal counts as the second one: SIGTERM then SIGINT works like SIGTERM twice.
        // After this the thread ends, and since the signals stay blocked, a third has no effect.
        sigwait(&signals, &signo);
        PostMessage(server, zovdqdde::kEndNowMessage, 0, 0);
    }).detach();
}

} // namespace

// The order matters: mask, then window, then signal thread, then the ready line. The thread needs
// a window to post to, and whoever reads the ready line can already signal the process and get an
// orderly end.
int main(int argc, char **argv) {
    CLI::App app{kHelp};
    std::string system = "SYSA";
    app.set_version_flag("--version", "zovdq-dde " TARNEL_VERSION);
    app.add_option("--system", system, "System of an initiate with an empty topic (default SYSA)");
    // The macro returns from main on a bad option, and also after --help or --version, so none of
    // these gets as far as making a window.
    CLI11_PARSE(app, argc, argv);

    // Blocked before any thread starts, so that only the signal thread takes them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    // A new thread inherits this mask. One that left the signals unblocked could receive them with
    // their default action, which kills the process with entries still in hand.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    StartWithoutDisplay(argc, argv);
    // The default system name is not checked here. It is validated when an initiate with an empty
    // topic falls back on it, and a bad name leaves that initiate unanswered.
    const HWND server = zovdqdde::CreateServerWindow(system);
    if (server == 0 || !OnSessionBus()) {
        std::fprintf(stderr, "zovdq-dde: no session bus to serve on\n");
        return 1;
    }
    handleSignals(server, signals);
    std::printf("ready %u\n", server);
    // Into a pipe, stdout is fully buffered, and without the flush a waiting parent would not see
    // the line while the loop runs.
    std::fflush(stdout);
    MSG msg;
    // GetMessage returns 0 on the quit message, which the window procedure posts when the window
    // is destroyed.
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // Reached after an orderly end and after a second signal alike, so the status does not tell
    // them apart.
    return 0;
}

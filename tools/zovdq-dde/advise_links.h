// advise_links.h: the server's advise links, each with a thread that waits
// for the next entry of its queue.
//
// A link's thread receives one entry at a time (a waiting receive, which
// takes no CPU time while nothing arrives) and hands it to the server's
// window with kEntryMessage; the window posts it to the client as DATA. The
// thread receives the next one only when the link lets it: at once, or,
// when the advise asked for acknowledgements, once the client has
// acknowledged the item. So an entry leaves its queue only when it can go
// out, and an entry taken when its link ends is not lost: it goes to the
// client while the conversation lasts, and back onto its queue otherwise (sent
// again, so a FIFO queue then gives it out after the entries sent meanwhile).
#pragma once

#include "platform/win16.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace zovdqdde {

// The message a link's thread posts to the server window (wParam: the link).
inline constexpr UINT kEntryMessage = WM_USER + 1;
// Posted to the server window when a client cannot be reached any more
// (wParam: the client): its conversation is then forgotten.
inline constexpr UINT kClientGoneMessage = WM_USER + 2;
// A link's receive waits at most this long before it looks again whether
// the link still stands.
inline constexpr int32_t kAdviseWaitSeconds = 5;
// Each link has a thread and room for the largest entry, so there are at
// most this many, per client and in all.
inline constexpr size_t kMaxLinksPerClient = 32;
inline constexpr size_t kMaxLinks = 128;

struct Link;

struct LinkOptions {
    HWND client = 0;
    std::string item;   // the queue, as the client named it
    std::string system; // the conversation's system
    bool ackReq = false;
    int16_t cfFormat = 0;
};

class AdviseLinks {
  public:
    explicit AdviseLinks(HWND server);
    ~AdviseLinks();

    // Whether Start would succeed: the link exists already or there is room for it.
    bool HasRoomFor(HWND client, const std::string &item) const;
    // Starts a link, or changes the options of the client's link for that
    // item; nothing without room (HasRoomFor).
    void Start(const LinkOptions &options);
    // Ends the client's link for the item; false if there is none.
    bool Stop(HWND client, const std::string &item);
    // Ends every link of a client; false if it had none. clientGone: an entry
    // in hand goes back to its queue instead of to the client.
    bool StopAllOf(HWND client, bool clientGone);
    // A link's thread has an entry (or has failed): sends it out.
    void OnEntry(WPARAM id);
    // The client acknowledged data of the item; false if it has no such link.
    bool Acknowledged(HWND client, const std::string &item);
    // Whether the client's link for the item waits for an acknowledgement.
    bool Busy(HWND client, const std::string &item) const;

  private:
    Link *find(HWND client, const std::string &item) const;
    void end(int id, bool clientGone);
    // Posts an entry of the link to its client; false if that fails.
    bool deliver(Link &link, const std::string &entry);

    HWND server_;
    int next_ = 1;
    std::map<int, std::unique_ptr<Link>> links_;
};

} // namespace zovdqdde

// advise_links.h: the server's advise links, each with a thread that waits
// for the next entry of its queue.
//
// A link's thread waits for an entry (a waiting receive, which takes no CPU
// time while nothing arrives) and tells the server's window with
// kEntryMessage; the window hands the link's offer to the entry deliveries
// (entry_delivery.h), which take or look at the entry and post it to the
// client as DATA, one delivery per queue at a time. The thread's receive has
// no room, so it takes nothing: it only says that an entry is there (an
// entry of no bytes fits no room, so that one is taken and held, and goes
// back onto its queue if it is not delivered). The thread waits again only
// when the link lets it: once the delivery has ended, or, when the advise
// asked for acknowledgements, once the client has acknowledged the item.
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
// The report of an entry's post (platform/delivery.h; wParam: its tag).
inline constexpr UINT kDeliveryReportMessage = WM_USER + 3;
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

struct Offer;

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
    // Ends every link of a client; false if it had none.
    bool StopAllOf(HWND client);
    // A link's thread has an entry, or has failed (the link then ends):
    // the offer to deliver; false if there is none.
    bool TakeOffer(WPARAM id, Offer &out);
    // The link's delivery has ended: its thread waits for the next entry,
    // at once or, if the entry was delivered and the advise asked for
    // acknowledgements, once the client has acknowledged it.
    void Next(int id, bool delivered);
    // The client acknowledged data of the item; false if it has no such link.
    bool Acknowledged(HWND client, const std::string &item);
    // Whether the client's link for the item waits for an acknowledgement.
    bool Busy(HWND client, const std::string &item) const;

  private:
    Link *find(HWND client, const std::string &item) const;
    void end(int id);

    HWND server_;
    int next_ = 1;
    std::map<int, std::unique_ptr<Link>> links_;
};

} // namespace zovdqdde

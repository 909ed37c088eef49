// entry_delivery.h: an entry's way from its queue to a client.
//
// An entry leaves its queue only once its client has it. The server posts
// it as WM_DDE_DATA with a report (platform/delivery.h), which says whether
// the client's process took the message into its queue, and:
//   - from a FIFO queue it looks at the first entry without taking it (a
//     browse) and takes it once the report says it arrived. An entry that
//     did not arrive was never taken: it stays first, as it was, with its
//     sender and send time.
//   - from a LIFO queue it takes the entry first and holds it (a send there
//     meanwhile would change which entry is first). One that did not arrive
//     is sent again, which puts it back on top, where it was.
// Deliveries from one queue go one at a time, in the order asked, so that
// no two clients are given the same entry.
#pragma once

#include "platform/win16.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace zovdqdde {

// What to deliver: the next entry of a queue, for a request or a link.
struct Offer {
    HWND client = 0;
    std::string queue;  // as the client named it: the data's item
    std::string system; // the conversation's system
    WORD flags = 0;     // DDEDATA flags; fRelease is added
    int16_t cfFormat = 0;
    ATOM item = 0; // the request's item atom, which goes with the answer; 0: one is made
    int link = 0;  // the advise link it is for; 0 for a request
    std::optional<std::string> held; // an entry (of no bytes) that the link's thread took
};

enum class Outcome {
    Delivered,    // the client has the entry, and it has left its queue
    NotDelivered, // the client did not take it; the entry is where it was
    Nothing,      // no entry to deliver, or it could not be posted (rc says why)
};

class EntryDeliveries {
  public:
    // done: called once per offer, when its delivery has ended. For a
    // request with Outcome::Nothing, the atom is the request's (not yet
    // released) and rc the return code of its negative acknowledgement.
    using Done = std::function<void(const Offer &, Outcome, int16_t rc, ATOM item)>;
    EntryDeliveries(HWND server, UINT reportMessage, Done done);

    // Delivers now, or once the deliveries from the same queue asked before
    // have ended.
    void Deliver(Offer offer);
    // The report of a post (wParam, lParam of reportMessage).
    void OnReport(WPARAM tag, LPARAM arrived);
    // Drops the offers of a client that wait for their turn (an entry held
    // for one goes back to its queue); done is not called for them.
    void DropClient(HWND client);
    // Drops every offer that waits for its turn, as DropClient does.
    void DropWaiting();
    // Whether no post waits for its report.
    bool Idle() const { return posted_.empty(); }
    // Whether a post to the client waits for its report.
    bool PostedTo(HWND client) const;

  private:
    struct Posted {
        Offer offer;
        std::string entry;
        std::string sender; // the sender information the browse showed (FIFO)
        bool held = false;
    };
    // Starts an offer; true while its post waits for its report.
    bool start(Offer &offer);
    void finish(const std::string &queueKey);
    void drop(const std::function<bool(const Offer &)> &which);
    void end(Posted &posted, Outcome outcome);
    // After a FIFO entry has arrived: takes it, if it is still first.
    void takeDelivered(const Posted &posted);
    WPARAM nextTag();

    HWND server_;
    UINT reportMessage_;
    Done done_;
    WPARAM tag_ = 0;
    std::map<WPARAM, Posted> posted_;                  // by tag
    std::set<std::string> busy_;                       // queues with a delivery under way
    std::map<std::string, std::deque<Offer>> waiting_; // by queue
};

} // namespace zovdqdde

// entry_delivery.h: an entry's way from its queue to a client, exactly once.
//
// The server looks at the first entry without taking it (a browse), FIFO and
// LIFO alike, and posts it to the client as WM_DDE_DATA held
// (platform/delivery.h): the client's process holds it aside, outside its
// queue, and says so. Only then does the server take the entry, and only if
// it is still the same one (its bytes and sender information) does it
// release the held data into the client's queue:
//   - not held (the client left the bus, exports no DDE object, or was too
//     slow): nothing was taken; the entry stays where it was, with its
//     sender and send time;
//   - another receiver took it meanwhile: the held data is dropped, and the
//     entry that the server's take got instead, if any, goes to the client
//     (held, then released); with the queue empty the delivery ends with
//     nothing;
//   - the release is refused (the client ended, or was stopped past the
//     hold's deadline): the entry, taken, goes back onto its queue by a send
//     (FIFO at the end, LIFO on top, with the server's sender information).
// Between its take and the release the entry is only in the server: should
// the server die there, the client drops what it holds and the entry is lost.
// That step is kept to the take and the release's call, nothing between.
// An entry of no bytes that an advise link's thread took is in hand from the
// start: held, released, or sent back when it is not held.
// Deliveries from one queue go one at a time until each has its entry in
// hand, in the order asked, so that no two clients are given the same entry.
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
    // The report of a held post (wParam, lParam of reportMessage).
    void OnReport(WPARAM hold, LPARAM report);
    // Drops the offers of a client that wait for their turn (an entry held
    // for one goes back to its queue); done is not called for them.
    void DropClient(HWND client);
    // Drops every offer that waits for its turn, as DropClient does.
    void DropWaiting();
    // The server ends at once: every delivery under way ends here. Data
    // held for a client is dropped there (an entry in hand goes back first);
    // unanswered is called for each whose release waits for its answer (its
    // client has the entry if it took it in time; otherwise it is lost).
    void Abandon(const std::function<void(const Offer &)> &unanswered);
    // Whether no delivery is under way.
    bool Idle() const { return deliveries_.empty(); }
    // Whether a delivery to the client is under way.
    bool PostedTo(HWND client) const;

  private:
    struct Delivery {
        Offer offer;
        std::string entry;
        std::string sender;     // its sender information, as the browse or the take showed it
        bool inHand = false;    // taken from its queue: goes back unless delivered
        bool turn = false;      // holds its queue's turn
        bool releasing = false; // its release waits for the client's answer
    };
    // Starts an offer; true while its delivery is under way.
    bool start(Offer &offer);
    // Posts the entry held; true while its delivery is under way.
    bool post(Delivery d);
    // The client holds it: takes the entry, or releases one in hand.
    void held(WORD hold, Delivery d);
    void release(WORD hold, Delivery d);
    void end(Delivery &d, Outcome outcome);
    void giveTurn(Delivery &d);
    void finish(const std::string &queueKey);
    void drop(const std::function<bool(const Offer &)> &which);

    HWND server_;
    UINT reportMessage_;
    Done done_;
    std::map<WORD, Delivery> deliveries_;              // by hold
    std::set<std::string> busy_;                       // queues whose turn is taken
    std::map<std::string, std::deque<Offer>> waiting_; // by queue
};

} // namespace zovdqdde

// dde_held.h: the receiving side of held posts (platform/delivery.h): per
// peer, the line of its messages that wait outside the queue, because a held
// message of that peer stands before them or they are held themselves.
//
// A held message waits until its peer releases it (it then goes into the
// queue as soon as nothing held stands before it), drops it, or its deadline
// passes (it is dropped). The peer's plain posts that come while its line is
// not empty join the line, so the windows get the peer's messages in the
// order it posted them.
#pragma once

#include "platform/user/dde_wire.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace win16u::dde {

// The most messages one peer may have held here at once.
inline constexpr size_t kMaxHeldPerPeer = 256;

// A message from a peer, made local: where it goes and what it carries.
struct Incoming {
    HWND to = 0;
    UINT msg = 0;
    HWND sender = 0;
    LPARAM lParam = 0;
    Half loKind = Half::Value, hiKind = Half::Value;
    bool ownBlock = false; // the high half is this process's own block, come back
};

// Called on the main thread each time a held message is taken in, before its
// poster is told (win16test::SetHeldObserver).
std::function<void(UINT)> &HeldObserver();

class HeldLines {
  public:
    // deliver: puts a message into the queue; false if it cannot go (it is
    // then discarded). discard: releases what a message carries.
    using Deliver = std::function<bool(const Incoming &)>;
    using Discard = std::function<void(const std::string &peer, const Incoming &)>;
    // A release's answer: whether the message went into the queue.
    using Answer = std::function<void(bool)>;
    HeldLines(Deliver deliver, Discard discard);

    // Messages waiting in all lines.
    size_t Size() const { return size_; }
    // Whether messages of the peer wait (its next plain post joins them).
    bool Waiting(const std::string &peer) const { return lines_.count(peer) != 0; }
    // Whether the peer may hold one more, under that number.
    bool CanHold(const std::string &peer, WORD hold) const;

    void AddPlain(const std::string &peer, const Incoming &in);
    void AddHeld(const std::string &peer, WORD hold, uint64_t releaseBy, const Incoming &in);
    // The message goes into the queue once nothing held stands before it,
    // and answer says whether it did; false (answer not called) when the
    // peer holds no such message, or its deadline has passed (it is dropped).
    bool Release(const std::string &peer, WORD hold, Answer answer);
    // Drops a held message; false if there is none.
    bool Drop(const std::string &peer, WORD hold);
    // Drops every message whose deadline has passed.
    void Expire();
    // The peer has gone: its held messages are dropped, the rest go.
    void DropPeer(const std::string &peer);
    // The earliest deadline of a message waiting, if any.
    std::optional<uint64_t> NextDeadline() const;

  private:
    struct Entry {
        Incoming in;
        bool held = false;     // waits for its release
        bool released = false; // released, waits for what stands before it
        WORD hold = 0;
        uint64_t releaseBy = 0;
        Answer answer;
    };
    using Line = std::deque<Entry>;
    // Moves what no held message stands before any more into the queue.
    void flush(const std::string &peer);
    void discard(const std::string &peer, Entry &w);
    Entry *find(const std::string &peer, WORD hold);

    Deliver deliver_;
    Discard discard_;
    std::map<std::string, Line> lines_;
    size_t size_ = 0;
};

} // namespace win16u::dde

// dde_held.cpp: the lines of messages held for their peers (dde_held.h).
#include "platform/user/dde_held.h"

#include "platform/testhooks.h"
#include "platform/user/window_table.h"

#include <vector>

namespace win16u::dde {

// Keeps one deque of messages per peer, in the order they came, and lets them out to deliver_ only
// from the front, so a held message stops everything behind it. Releasing, dropping, expiring or
// losing a peer changes the entries and then calls flush, which hands on whatever has become free.
// size_ must follow each push and erase, and a line that runs empty must leave lines_, because
// Waiting tests only whether the peer has a line.
std::function<void(UINT)> &HeldObserver() {
    static std::function<void(UINT)> observer;
    return observer;
}

HeldLines::HeldLines(Deliver deliver, Discard discard)
    : deliver_(std::move(deliver)), discard_(std::move(discard)) {}

// A number still counts while its released message waits in line, so a caller that needs an
// unreleased one must test held as well.
HeldLines::Entry *HeldLines::find(const std::string &peer, WORD hold) {
    auto it = lines_.find(peer);
    if (it == lines_.end())
        return nullptr;
    for (Entry &w : it->second)
        if ((w.held || w.released) && w.hold == hold)
            return &w;
    return nullptr;
}

bool HeldLines::CanHold(const std::string &peer, WORD hold) const {
    auto it = lines_.find(peer);
    if (it == lines_.end())
        return true;
    size_t held = 0;
    // A released entry keeps its number taken but no longer counts towards the limit: with 256
    // held the answer is false, with 255 held and 10 released it is true for an unused number.
    for (const Entry &w : it->second) {
        if ((w.held || w.released) && w.hold == hold)
            return false;
        held += w.held ? 1 : 0;
    }
    return held < kMaxHeldPerPeer;
}

void HeldLines::AddPlain(const std::string &peer, const Incoming &in) {
    Entry e;
    e.in = in;
    lines_[peer].push_back(std::move(e));
    ++size_;
}

void HeldLines::AddHeld(const std::string &peer, WORD hold, uint64_t releaseBy,
                        const Incoming &in) {
    Entry e;
    e.in = in;
    e.held = true;
    e.hold = hold;
    e.releaseBy = releaseBy;
    lines_[peer].push_back(std::move(e));
    ++size_;
}

bool HeldLines::Release(const std::string &peer, WORD hold, Answer answer) {
    Entry *w = find(peer, hold);
    if (w == nullptr || !w->held)
        return false;
    if (MonotonicMs() > w->releaseBy) {
        // Expire erases this entry too, so w must not be used after it. The answer was not stored
        // yet, so it is not called and the caller has to refuse the release itself.
        Expire();
        return false;
    }
    w->held = false;
    w->released = true;
    w->answer = std::move(answer);
    flush(peer);
    return true;
}

bool HeldLines::Drop(const std::string &peer, WORD hold) {
    auto it = lines_.find(peer);
    if (it == lines_.end())
        return false;
    Line &line = it->second;
    for (auto w = line.begin(); w != line.end(); ++w)
        if (w->held && w->hold == hold) {
            discard(peer, *w);
            line.erase(w);
            --size_;
            flush(peer);
            return true;
        }
    return false;
}

void HeldLines::Expire() {
    const uint64_t now = MonotonicMs();
    std::vector<std::string> peers;
    for (auto &[peer, line] : lines_) {
        bool changed = false;
        for (auto w = line.begin(); w != line.end();) {
            if ((w->held || w->released) && now > w->releaseBy) {
                discard(peer, *w);
                w = line.erase(w);
                --size_;
                changed = true;
            } else
                ++w;
        }
        if (changed)
            peers.push_back(peer);
    }
    // flush may erase a peer's line from lines_, which would break the loop above, so it runs only
    // after that loop.
    for (const std::string &peer : peers)
        flush(peer);
}

void HeldLines::DropPeer(const std::string &peer) {
    auto it = lines_.find(peer);
    if (it == lines_.end())
        return;
    Line &line = it->second;
    for (auto w = line.begin(); w != line.end();) {
        if (w->held) {
            discard(peer, *w);
            w = line.erase(w);
            --size_;
        } else
            ++w;
    }
    // With the held entries gone nothing blocks the line, so this empties it.
    flush(peer);
}

void HeldLines::flush(const std::string &peer) {
    auto it = lines_.find(peer);
    if (it == lines_.end())
        return;
    Line &line = it->second;
    // With released A, plain B, held C and plain D in line, A and B go, C ends the loop, and C and
    // D stay.
    while (!line.empty() && !line.front().held) {
        Entry w = std::move(line.front());
        line.pop_front();
        --size_;
        // A release that waited behind others goes only within its deadline,
        // as its poster counts on.
        if (w.released && MonotonicMs() > w.releaseBy) {
            discard(peer, w);
            continue;
        }
        const bool went = deliver_(w.in);
        if (!went)
            discard_(peer, w.in);
        if (w.answer)
            w.answer(went);
    }
    if (line.empty())
        lines_.erase(it);
}

void HeldLines::discard(const std::string &peer, Entry &w) {
    discard_(peer, w.in);
    if (w.answer) {
        // Only a released entry has an answer; it learns here that its message did not go.
        Answer answer = std::move(w.answer);
        answer(false);
    }
}

// Plain entries are left out because their releaseBy is 0 and would win as the earliest.
std::optional<uint64_t> HeldLines::NextDeadline() const {
    std::optional<uint64_t> next;
    for (const auto &[peer, line] : lines_)
        for (const Entry &w : line)
            if ((w.held || w.released) && (!next || w.releaseBy < *next))
                next = w.releaseBy;
    return next;
}

} // namespace win16u::dde

void win16test::SetHeldObserver(std::function<void(UINT)> observer) {
    win16u::dde::HeldObserver() = std::move(observer);
}

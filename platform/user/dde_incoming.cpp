// dde_incoming.cpp: the receiving half of the DDE transport: the Initiate
// and Post calls of other processes, checked before anything is made of them.
#include "platform/delivery.h"
#include "platform/kernel/atoms.h"
#include "platform/user/dde_bus.h"
#include "platform/user/dde_transport.h"
#include "platform/user/message_queue.h"
#include "platform/user/wnd.h"

#include <cstdio>

namespace win16u::dde {

namespace {

// Takes the D-Bus calls of other processes and turns them into local window messages.
// handleMessage picks the handler by member name; posts and holds both pass through takeIn, which
// checks the arguments and makes local handles, and then go to the message queue or to the peer's
// line in lines_. Release and Drop act on that line, and armExpiry must follow whatever may change
// its deadlines. An Initiate is sent to the top-level windows at once, and the ACKs gathered in
// collector_ during those sends become its reply. Refused calls are logged through drop, which
// sends no reply itself.
bool isLocalWindow(HWND hwnd) {
    Wnd *w = GetWnd(hwnd);
    return w != nullptr && !w->destroying;
}

// The longest a peer may have a message held here (delivery.h), from now.
constexpr uint64_t kLongestHoldMs = kMaxHoldMs;

} // namespace

// The argument types here must agree with the signature constants that the handlers compare
// against, such as qqqay for Post and qqqayqtt for Hold; a change to one needs the same change in
// the other.
QString BusTransport::introspect(const QString &) const {
    return QStringLiteral("<interface name=\"org.tarnel.Dde\">"
                          "<method name=\"Initiate\">"
                          "<arg name=\"client\" type=\"q\" direction=\"in\"/>"
                          "<arg name=\"application\" type=\"ay\" direction=\"in\"/>"
                          "<arg name=\"topic\" type=\"ay\" direction=\"in\"/>"
                          "</method>"
                          "<method name=\"Post\">"
                          "<annotation name=\"org.freedesktop.DBus.Method.NoReply\" "
                          "value=\"true\"/>"
                          "<arg name=\"to\" type=\"q\" direction=\"in\"/>"
                          "<arg name=\"from\" type=\"q\" direction=\"in\"/>"
                          "<arg name=\"message\" type=\"q\" direction=\"in\"/>"
                          "<arg name=\"halves\" type=\"ay\" direction=\"in\"/>"
                          "</method>"
                          "<method name=\"Hold\">"
                          "<arg name=\"to\" type=\"q\" direction=\"in\"/>"
                          "<arg name=\"from\" type=\"q\" direction=\"in\"/>"
                          "<arg name=\"message\" type=\"q\" direction=\"in\"/>"
                          "<arg name=\"halves\" type=\"ay\" direction=\"in\"/>"
                          "<arg name=\"hold\" type=\"q\" direction=\"in\"/>"
                          "<arg name=\"deadline\" type=\"t\" direction=\"in\"/>"
                          "<arg name=\"releaseBy\" type=\"t\" direction=\"in\"/>"
                          "</method>"
                          "<method name=\"Release\">"
                          "<arg name=\"hold\" type=\"q\" direction=\"in\"/>"
                          "</method>"
                          "<method name=\"Drop\">"
                          "<annotation name=\"org.freedesktop.DBus.Method.NoReply\" "
                          "value=\"true\"/>"
                          "<arg name=\"hold\" type=\"q\" direction=\"in\"/>"
                          "</method></interface>");
}

// Returning true tells QtDBus that the call has been dealt with, false that this object does not
// know it. A call without an interface name is accepted, since D-Bus lets callers leave it out.
bool BusTransport::handleMessage(const QDBusMessage &message, const QDBusConnection &) {
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    if (!message.interface().isEmpty() && message.interface() != QLatin1String(kInterface))
        return false;
    const QString member = message.member();
    // Replies only when the caller asked for one. Release and Initiate do not use it, because
    // their handlers send their own replies.
    const auto answer = [&](bool ok, const char *why) {
        if (message.isReplyRequired())
            connection_.send(ok ? message.createReply()
                                : message.createErrorReply(QDBusError::Failed, why));
    };
    // A plain post carries no deadline, so the expiry timer needs no new setting here, unlike
    // after Hold, Release and Drop.
    if (member == QLatin1String("Post")) {
        answer(receivePost(message), "the message was not taken");
        return true;
    }
    if (member == QLatin1String("Hold")) {
        answer(receiveHold(message), "the message was not held");
        armExpiry();
        return true;
    }
    if (member == QLatin1String("Release")) {
        receiveRelease(message);
        armExpiry();
        return true;
    }
    if (member == QLatin1String("Drop")) {
        receiveDrop(message);
        answer(true, "");
        armExpiry();
        return true;
    }
    if (member == QLatin1String("Initiate")) {
        answerInitiate(message);
        return true;
    }
    return false;
}

// The caller must have checked the signature, since the arguments are read by index without a
// test. The checks that create nothing come first; remote handles and decoded halves are made only
// for a message that passed them. in is written only on success, and from then on the caller must
// deliver, store or discard it.
bool BusTransport::takeIn(const QDBusMessage &message, const char *call, Incoming &in) {
    const QString peer = message.service();
    const std::string peerName = peer.toStdString();
    const QVariantList args = message.arguments();
    const HWND to = args[0].value<ushort>();
    const HWND from = args[1].value<ushort>();
    const UINT msg = args[2].value<ushort>();
    const QByteArray packed = args[3].toByteArray();
    WireHalf lo, hi;
    Layout layout;
    if (!UnpackHalves(std::string_view(packed.constData(), static_cast<size_t>(packed.size())), lo,
                      hi)) {
        drop(call, peer, "whose halves are not of the wire form");
        return false;
    }
    if (!PostedLayout(msg, layout)) {
        drop(call, peer, "of message " + std::to_string(msg) + ", which does not travel");
        return false;
    }
    // A returned block can stand only in the high half of a WM_DDE_ACK; in the low half it is
    // refused for every message.
    if (!HalfFits(layout.lo, lo.kind) || !HalfFits(layout.hi, hi.kind) ||
        lo.kind == Half::ReturnedBlock || (hi.kind == Half::ReturnedBlock && msg != WM_DDE_ACK)) {
        drop(call, peer, "whose halves do not fit message " + std::to_string(msg));
        return false;
    }
    if (!isLocalWindow(to)) {
        drop(call, peer, "to window " + std::to_string(to) + ", which is not there");
        return false;
    }
    // Messages waiting in the lines count together with the queue, so holding messages does not
    // get peers past the common limit.
    if (QueueLength() + lines_.Size() >= kMaxQueuedFromPeers) {
        drop(call, peer, "while the message queue is full");
        return false;
    }
    // A post may come without a sending window: from 0 gives sender 0 and is not an error.
    const HWND sender = from != 0 ? remoteHandle(peerName, from) : 0;
    if (from != 0 && sender == 0) {
        drop(call, peer, "from a window beyond the limit of remote windows");
        return false;
    }
    LPARAM lParam = 0;
    bool ownBlock = false;
    std::string why;
    if (!decodeHalves(peerName, lo, hi, lParam, ownBlock, why)) {
        drop(call, peer, why);
        return false;
    }
    // The book notes the local handle of the command block together with the peer's own value for
    // it. This needs the decoded lParam, so it comes after decodeHalves; discard takes the entry
    // out again.
    if (msg == WM_DDE_EXECUTE && hi.kind == Half::Block && HIWORD(lParam) != 0)
        book_.Received(peerName, HIWORD(lParam), hi.value);
    in = Incoming{.to = to,
                  .msg = msg,
                  .sender = sender,
                  .lParam = lParam,
                  .loKind = lo.kind,
                  .hiKind = hi.kind,
                  .ownBlock = ownBlock};
    return true;
}

// Undoes what takeIn made for a message that will not reach its window: first the book's entry for
// a command block, then the decoded halves.
void BusTransport::discard(const std::string &peer, const Incoming &in) {
    if (in.msg == WM_DDE_EXECUTE && in.hiKind == Half::Block && HIWORD(in.lParam) != 0)
        book_.DropReceived(peer, HIWORD(in.lParam));
    ReleaseDecoded(in.loKind, LOWORD(in.lParam));
    if (!in.ownBlock) // a block of our own stays ours
        ReleaseDecoded(in.hiKind, HIWORD(in.lParam));
}

// True means that the message is in the queue or in its peer's line, which is what handleMessage
// reports to a caller that wants a reply.
bool BusTransport::receivePost(const QDBusMessage &message) {
    if (message.signature() != QLatin1String(kPostSignature)) {
        drop("Post", message.service(),
             "of the wrong form (" + message.signature().toStdString() + ")");
        return false;
    }
    Incoming in;
    if (!takeIn(message, "Post", in))
        return false;
    const std::string peer = message.service().toStdString();
    // Behind a held message of the same peer it waits its turn.
    if (lines_.Waiting(peer)) {
        lines_.AddPlain(peer, in);
        return true;
    }
    // The sender's local handle travels as wParam, so the window can answer it like a window of
    // this process.
    if (PostMessage(in.to, in.msg, in.sender, in.lParam))
        return true;
    // The queue refused the message, so nobody else will release what takeIn decoded.
    discard(peer, in);
    return false;
}

// Deadlines and hold number are checked before takeIn, so a refusal on their account leaves
// nothing to discard. After takeIn succeeds, AddHeld follows with no further test.
bool BusTransport::receiveHold(const QDBusMessage &message) {
    const QString peer = message.service();
    if (message.signature() != QLatin1String(kHoldSignature)) {
        drop("Hold", peer, "of the wrong form (" + message.signature().toStdString() + ")");
        return false;
    }
    const QVariantList args = message.arguments();
    const WORD hold = args[4].value<ushort>();
    const uint64_t deadline = args[5].toULongLong(), releaseBy = args[6].toULongLong();
    // The deadlines are the poster's MonotonicMs values, so comparing them with this one relies on
    // both processes reading the same clock.
    const uint64_t now = MonotonicMs();
    if (now > deadline) {
        // Its poster has been told, or is about to be, that it is not held.
        drop("Hold", peer, "after its deadline");
        return false;
    }
    // With now at 1000 and deadline at 1500, a releaseBy of 1400 is refused, 1500 is the earliest
    // accepted, and 1000 + kLongestHoldMs the latest.
    if (releaseBy < deadline || releaseBy > now + kLongestHoldMs) {
        drop("Hold", peer, "with a release deadline out of bounds");
        return false;
    }
    const std::string peerName = peer.toStdString();
    if (!lines_.CanHold(peerName, hold)) {
        drop("Hold", peer, "beyond the messages a peer may have held, or held already");
        return false;
    }
    Incoming in;
    if (!takeIn(message, "Hold", in))
        return false;
    lines_.AddHeld(peerName, hold, releaseBy, in);
    if (HeldObserver())
        HeldObserver()(in.msg);
    return true;
}

// Sends its own replies, because the result may be known only after this call has returned.
void BusTransport::receiveRelease(const QDBusMessage &message) {
    if (message.signature() != QLatin1String(kHoldNumberSignature)) {
        drop("Release", message.service(),
             "of the wrong form (" + message.signature().toStdString() + ")");
        if (message.isReplyRequired())
            connection_.send(
                message.createErrorReply(QDBusError::InvalidArgs, "malformed Release"));
        return;
    }
    const WORD hold = message.arguments()[0].value<ushort>();
    // The answer comes once the message is in the queue, or will not be:
    // after what stands before it in its peer's line.
    QDBusMessage pending = message;
    // Keeps QtDBus from replying by itself. The callback below holds its own copy of the message,
    // which it needs to build the reply later.
    pending.setDelayedReply(true);
    const bool known =
        lines_.Release(message.service().toStdString(), hold, [this, pending](bool in) {
            // Runs inside Release when nothing held stands before the message; otherwise during a
            // later release, drop, expiry or loss of the peer that clears the way or discards it.
            if (pending.isReplyRequired())
                connection_.send(in ? pending.createReply()
                                    : pending.createErrorReply(QDBusError::Failed,
                                                               "the message was not released"));
        });
    // An unknown hold (dropped, past its deadline, never held) is refused.
    if (!known && message.isReplyRequired())
        connection_.send(message.createErrorReply(QDBusError::Failed, "no such message is held"));
}

void BusTransport::receiveDrop(const QDBusMessage &message) {
    if (message.signature() != QLatin1String(kHoldNumberSignature)) {
        drop("Drop", message.service(),
             "of the wrong form (" + message.signature().toStdString() + ")");
        return;
    }
    // An unknown hold is ignored: it was dropped already, or never held.
    lines_.Drop(message.service().toStdString(), message.arguments()[0].value<ushort>());
}

void BusTransport::armExpiry() {
    const std::optional<uint64_t> next = lines_.NextDeadline();
    if (!next) {
        expiry_.stop();
        return;
    }
    const uint64_t now = MonotonicMs();
    // The extra millisecond is there because Expire drops a message only when the time is past
    // releaseBy: at 1000 with a deadline of 1500 the timer gets 501, as at exactly 1500 nothing
    // would be dropped yet. A deadline already past gives 1.
    expiry_.start(static_cast<int>(*next > now ? *next - now + 1 : 1));
}

// On success lParam has the low half in its low word and the high half in its high word; on
// failure nothing decoded is left over and why holds the reason.
bool BusTransport::decodeHalves(const std::string &peer, const WireHalf &lo, const WireHalf &hi,
                                LPARAM &lParam, bool &ownBlock, std::string &why) {
    uint16_t loValue = 0, hiValue = 0;
    if (!DecodeHalf(lo, loValue, why))
        return false;
    // TakeSent is asked only about a returned block, and only if it knows the block as sent to
    // this very peer is the value used as a local handle without decoding.
    ownBlock = hi.kind == Half::ReturnedBlock && book_.TakeSent(peer, hi.value);
    // Our own block, back from the peer we sent it to; a block we did not
    // send that peer comes as a new block.
    if (ownBlock)
        hiValue = hi.value;
    else if (!DecodeHalf(hi, hiValue, why)) {
        // The low half is already decoded and the caller gets no handle to it on failure, so it
        // must be released here.
        ReleaseDecoded(lo.kind, loValue);
        return false;
    }
    lParam = MAKELPARAM(loValue, hiValue);
    return true;
}

void BusTransport::answerInitiate(const QDBusMessage &message) {
    const QString peer = message.service();
    // There is a single collector_, so an Initiate that arrives while the windows are still being
    // asked is refused; otherwise it would clear the ACKs of the first.
    if (message.signature() != QLatin1String(kInitiateSignature) || collector_.active) {
        drop("Initiate", peer, collector_.active ? "inside another initiate" : "of the wrong form");
        connection_.send(message.createErrorReply(QDBusError::InvalidArgs, "malformed Initiate"));
        return;
    }
    const QVariantList args = message.arguments();
    const HWND client = args[0].value<ushort>();
    WireHalf appHalf{.kind = Half::Atom, .bytes = args[1].toByteArray().toStdString()};
    WireHalf topicHalf{.kind = Half::Atom, .bytes = args[2].toByteArray().toStdString()};
    uint16_t app = 0, topic = 0;
    std::string why;
    const HWND remoteClient = client != 0 ? remoteHandle(peer.toStdString(), client) : 0;
    // The tests stop at the first failure, so topic never holds an atom in this branch and only
    // app has to be released.
    if ((client != 0 && remoteClient == 0) || !DecodeHalf(appHalf, app, why) ||
        !DecodeHalf(topicHalf, topic, why)) {
        ReleaseDecoded(Half::Atom, app);
        // remoteHandle gives no reason, so an empty why is reported as the limit on remote
        // windows.
        drop("Initiate", peer, why.empty() ? "from a window beyond the limit" : why);
        // An empty reply rather than an error: to the caller it carries no ACKs.
        connection_.send(message.createReply());
        return;
    }
    // Must be set before the sends, since windows acknowledge from inside their WM_DDE_INITIATE
    // handling. The collector keeps the peer's own window number, while the windows are given the
    // local handle remoteClient.
    collector_.active = true;
    collector_.client = RemoteWindow{peer.toStdString(), client};
    collector_.acks.clear();
    // Each window is checked just before its send, because the procedure of an earlier one may
    // have begun to destroy it.
    for (HWND h : TopLevelWindows())
        if (isLocalWindow(h))
            SendMessage(h, WM_DDE_INITIATE, remoteClient, MAKELPARAM(app, topic));
    collector_.active = false;
    // The initiate's own atoms stay with the one who made them: here, us.
    ReleaseDecoded(Half::Atom, app);
    ReleaseDecoded(Half::Atom, topic);
    // Each collected ACK becomes one argument of the reply, so with no ACKs the reply has no
    // arguments.
    QDBusMessage reply = message.createReply(collector_.acks);
    collector_.acks.clear();
    connection_.send(reply);
}

HWND BusTransport::remoteHandle(const std::string &peer, HWND theirs) {
    if (theirs == 0)
        return 0;
    const HWND h = AddRemoteWindow(RemoteWindow{peer, theirs});
    // The insert succeeds only for the peer's first window, so a peer with several windows is
    // watched once.
    if (h != 0 && watched_.insert(peer).second)
        watcher_.addWatchedService(QString::fromStdString(peer));
    return h;
}

// The lines go first, because discarding a held command block still uses the book's entries, which
// Forget then takes away.
void BusTransport::peerGone(const QString &service) {
    const std::string peer = service.toStdString();
    // What it holds here is dropped; what waited behind goes first.
    lines_.DropPeer(peer);
    armExpiry();
    RemoveRemoteWindowsOf(peer);
    book_.Forget(peer);
    // Forgetting the peer in both places lets remoteHandle watch it again if the same name comes
    // back.
    watched_.erase(peer);
    watcher_.removeWatchedService(service);
}

// Limits the log to kDropLinesPerSecond lines in a period that starts with the first drop at least
// one second after the last period began. Drops beyond that are only counted: after 5 of them, the
// next line written ends with "(and 5 more not shown)" and the count returns to 0.
void BusTransport::drop(const char *call, const QString &peer, const std::string &why) {
    const auto now = std::chrono::steady_clock::now();
    if (now - dropSecond_ >= std::chrono::seconds(1)) {
        dropSecond_ = now;
        dropLines_ = 0;
    }
    if (dropLines_ >= kDropLinesPerSecond) {
        ++dropsUnreported_;
        return;
    }
    ++dropLines_;
    std::string line = "DDE: dropped ";
    line += call;
    line += " from " + peer.toStdString() + ": " + why;
    if (dropsUnreported_ > 0)
        line += " (and " + std::to_string(dropsUnreported_) + " more not shown)";
    dropsUnreported_ = 0;
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace win16u::dde

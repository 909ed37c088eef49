// dde_incoming.cpp: the receiving half of the DDE transport: the Initiate
// and Post calls of other processes, checked before anything is made of them.
#include "platform/kernel/atoms.h"
#include "platform/user/dde_bus.h"
#include "platform/user/dde_transport.h"
#include "platform/user/message_queue.h"
#include "platform/user/wnd.h"

#include <cstdio>

namespace win16u::dde {

namespace {

bool isLocalWindow(HWND hwnd) {
    Wnd *w = GetWnd(hwnd);
    return w != nullptr && !w->destroying;
}

// Whether the monotonic clock (milliseconds) has passed a reported post's deadline.
bool pastDeadline(qulonglong deadline) {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<qulonglong>(now.count()) > deadline;
}

} // namespace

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
                          "<method name=\"Post\">"
                          "<arg name=\"to\" type=\"q\" direction=\"in\"/>"
                          "<arg name=\"from\" type=\"q\" direction=\"in\"/>"
                          "<arg name=\"message\" type=\"q\" direction=\"in\"/>"
                          "<arg name=\"halves\" type=\"ay\" direction=\"in\"/>"
                          "<arg name=\"deadline\" type=\"t\" direction=\"in\"/>"
                          "</method></interface>");
}

bool BusTransport::handleMessage(const QDBusMessage &message, const QDBusConnection &) {
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    if (!message.interface().isEmpty() && message.interface() != QLatin1String(kInterface))
        return false;
    if (message.member() == QLatin1String("Post")) {
        const bool queued = receivePost(message);
        // A reported post is answered: empty once it is in the queue, an error if not.
        if (message.isReplyRequired())
            connection_.send(
                queued ? message.createReply()
                       : message.createErrorReply(QDBusError::Failed, "the message was not taken"));
        return true;
    }
    if (message.member() == QLatin1String("Initiate")) {
        answerInitiate(message);
        return true;
    }
    return false;
}

bool BusTransport::receivePost(const QDBusMessage &message) {
    const QString peer = message.service();
    const std::string peerName = peer.toStdString();
    const bool reported = message.signature() == QLatin1String(kReportedPostSignature);
    if (message.signature() != QLatin1String(kPostSignature) && !reported) {
        drop("Post", peer, "of the wrong form (" + message.signature().toStdString() + ")");
        return false;
    }
    const QVariantList args = message.arguments();
    const HWND to = args[0].value<ushort>();
    const HWND from = args[1].value<ushort>();
    const UINT msg = args[2].value<ushort>();
    const QByteArray packed = args[3].toByteArray();
    if (reported && pastDeadline(args[4].toULongLong())) {
        // Its poster has been told, or is about to be, that it did not arrive.
        drop("Post", peer, "after its deadline");
        return false;
    }
    WireHalf lo, hi;
    Layout layout;
    if (!UnpackHalves(std::string_view(packed.constData(), static_cast<size_t>(packed.size())), lo,
                      hi)) {
        drop("Post", peer, "whose halves are not of the wire form");
        return false;
    }
    if (!PostedLayout(msg, layout)) {
        drop("Post", peer, "of message " + std::to_string(msg) + ", which does not travel");
        return false;
    }
    if (!HalfFits(layout.lo, lo.kind) || !HalfFits(layout.hi, hi.kind) ||
        lo.kind == Half::ReturnedBlock || (hi.kind == Half::ReturnedBlock && msg != WM_DDE_ACK)) {
        drop("Post", peer, "whose halves do not fit message " + std::to_string(msg));
        return false;
    }
    if (!isLocalWindow(to)) {
        drop("Post", peer, "to window " + std::to_string(to) + ", which is not there");
        return false;
    }
    if (QueueLength() >= kMaxQueuedFromPeers) {
        drop("Post", peer, "while the message queue is full");
        return false;
    }
    const HWND sender = from != 0 ? remoteHandle(peerName, from) : 0;
    if (from != 0 && sender == 0) {
        drop("Post", peer, "from a window beyond the limit of remote windows");
        return false;
    }
    LPARAM lParam = 0;
    bool ownBlock = false;
    std::string why;
    if (!decodeHalves(peerName, lo, hi, lParam, ownBlock, why)) {
        drop("Post", peer, why);
        return false;
    }
    if (msg == WM_DDE_EXECUTE && hi.kind == Half::Block && HIWORD(lParam) != 0)
        book_.Received(peerName, HIWORD(lParam), hi.value);
    if (PostMessage(to, msg, sender, lParam))
        return true;
    ReleaseDecoded(lo.kind, LOWORD(lParam));
    if (!ownBlock) // a block of our own stays ours
        ReleaseDecoded(hi.kind, HIWORD(lParam));
    return false;
}

bool BusTransport::decodeHalves(const std::string &peer, const WireHalf &lo, const WireHalf &hi,
                                LPARAM &lParam, bool &ownBlock, std::string &why) {
    uint16_t loValue = 0, hiValue = 0;
    if (!DecodeHalf(lo, loValue, why))
        return false;
    ownBlock = hi.kind == Half::ReturnedBlock && book_.TakeSent(peer, hi.value);
    // Our own block, back from the peer we sent it to; a block we did not
    // send that peer comes as a new block.
    if (ownBlock)
        hiValue = hi.value;
    else if (!DecodeHalf(hi, hiValue, why)) {
        ReleaseDecoded(lo.kind, loValue);
        return false;
    }
    lParam = MAKELPARAM(loValue, hiValue);
    return true;
}

void BusTransport::answerInitiate(const QDBusMessage &message) {
    const QString peer = message.service();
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
    if ((client != 0 && remoteClient == 0) || !DecodeHalf(appHalf, app, why) ||
        !DecodeHalf(topicHalf, topic, why)) {
        ReleaseDecoded(Half::Atom, app);
        drop("Initiate", peer, why.empty() ? "from a window beyond the limit" : why);
        connection_.send(message.createReply());
        return;
    }
    collector_.active = true;
    collector_.client = RemoteWindow{peer.toStdString(), client};
    collector_.acks.clear();
    for (HWND h : TopLevelWindows())
        if (isLocalWindow(h))
            SendMessage(h, WM_DDE_INITIATE, remoteClient, MAKELPARAM(app, topic));
    collector_.active = false;
    // The initiate's own atoms stay with the one who made them: here, us.
    ReleaseDecoded(Half::Atom, app);
    ReleaseDecoded(Half::Atom, topic);
    QDBusMessage reply = message.createReply(collector_.acks);
    collector_.acks.clear();
    connection_.send(reply);
}

HWND BusTransport::remoteHandle(const std::string &peer, HWND theirs) {
    if (theirs == 0)
        return 0;
    const HWND h = AddRemoteWindow(RemoteWindow{peer, theirs});
    if (h != 0 && watched_.insert(peer).second)
        watcher_.addWatchedService(QString::fromStdString(peer));
    return h;
}

void BusTransport::peerGone(const QString &service) {
    const std::string peer = service.toStdString();
    RemoveRemoteWindowsOf(peer);
    book_.Forget(peer);
    watched_.erase(peer);
    watcher_.removeWatchedService(service);
}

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

// dde_transport.cpp: joining the session bus, and the sending half of the
// DDE transport: posts to windows of other processes, and the initiate that
// calls every other process.
#include "platform/user/dde_transport.h"

#include "platform/delivery.h"
#include "platform/kernel/atoms.h"
#include "platform/user/app_start.h"
#include "platform/user/dde_bus.h"
#include "platform/user/message_queue.h"
#include "platform/user/wnd.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QMetaObject>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

namespace win16u {

namespace dde {

namespace {

// The DATA and POKE records keep fRelease at bit 13 of their first word.
constexpr uint16_t kReleaseBit = 1u << 13;

QByteArray bytesOf(const std::string &s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// The sender's value of wParam: one of its own windows, or 0.
uint16_t senderWindow(WPARAM wParam) {
    Wnd *w = GetWnd(wParam);
    return w && !w->destroying ? wParam : 0;
}

bool releaseFlagSet(HGLOBAL block) {
    const auto *p = static_cast<const unsigned char *>(GlobalLock(block));
    if (p == nullptr)
        return false;
    const bool set = GlobalSize(block) >= 2 && ((p[0] | (p[1] << 8)) & kReleaseBit) != 0;
    GlobalUnlock(block);
    return set;
}

} // namespace

BusTransport::BusTransport(const QDBusConnection &connection)
    : connection_(connection),
      ownName_(QString::fromLatin1(kServicePrefix) + QString::number(::getpid())),
      watcher_(QString(), connection, QDBusServiceWatcher::WatchForUnregistration),
      lines_(
          [](const Incoming &in) { return PostMessage(in.to, in.msg, in.sender, in.lParam) != 0; },
          [this](const std::string &peer, const Incoming &in) { discard(peer, in); }) {
    QObject::connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered,
                     [this](const QString &service) { peerGone(service); });
    expiry_.setSingleShot(true);
    QObject::connect(&expiry_, &QTimer::timeout, [this] {
        lines_.Expire();
        armExpiry();
    });
}

bool BusTransport::Post(const RemoteWindow &to, HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
    return post(to, msg, wParam, lParam, nullptr, nullptr);
}

bool BusTransport::PostHeld(const RemoteWindow &to, UINT msg, WPARAM wParam, LPARAM lParam,
                            WORD hold, uint64_t deadline, uint64_t releaseBy,
                            std::function<void(bool)> held) {
    const HoldArgs args{hold, deadline, releaseBy};
    return post(to, msg, wParam, lParam, &args, std::move(held));
}

bool BusTransport::ReleaseHeld(const RemoteWindow &to, WORD hold,
                               std::function<void(bool)> released) {
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromStdString(to.peer), kObjectPath,
                                                       kInterface, "Release");
    call.setArguments({QVariant::fromValue(static_cast<ushort>(hold))});
    call.setAutoStartService(false);
    // No time limit: the receiver answers whether the message went into its
    // queue, however late (past the deadline it refuses), and the bus
    // answers with an error for a receiver that has gone or goes before it
    // answers. A limit here could count as refused a release that the
    // receiver made.
    return sendCall(call, std::numeric_limits<int>::max(), std::move(released));
}

void BusTransport::DropHeld(const RemoteWindow &to, WORD hold) {
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromStdString(to.peer), kObjectPath,
                                                       kInterface, "Drop");
    call.setArguments({QVariant::fromValue(static_cast<ushort>(hold))});
    call.setAutoStartService(false);
    connection_.send(call);
}

bool BusTransport::post(const RemoteWindow &to, UINT msg, WPARAM wParam, LPARAM lParam,
                        const HoldArgs *hold, std::function<void(bool)> held) {
    if (hold == nullptr && collect(to, msg, wParam, lParam))
        return true; // it goes back in the Initiate call's reply
    Layout layout;
    if (!PostedLayout(msg, layout))
        return false;
    const uint16_t loValue = LOWORD(lParam), hiValue = HIWORD(lParam);
    // The high half of an ACK is the command block of an EXECUTE from that
    // peer when it is one; it goes back as the peer's own handle.
    HGLOBAL theirs = 0;
    if (msg == WM_DDE_ACK && hiValue != 0 && book_.FindReceived(to.peer, hiValue, theirs))
        layout.hi = Half::ReturnedBlock;
    WireHalf lo, hi;
    if (!EncodeHalf(layout.lo, loValue, lo) || !EncodeHalf(layout.hi, hiValue, hi))
        return false;
    if (layout.hi == Half::ReturnedBlock)
        hi.value = theirs;

    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromStdString(to.peer), kObjectPath,
                                                       kInterface, hold ? "Hold" : "Post");
    QVariantList args;
    args << QVariant::fromValue(static_cast<ushort>(to.remoteHwnd))
         << QVariant::fromValue(static_cast<ushort>(senderWindow(wParam)))
         << QVariant::fromValue(static_cast<ushort>(msg)) << QVariant(bytesOf(PackHalves(lo, hi)));
    if (hold)
        args << QVariant::fromValue(static_cast<ushort>(hold->hold))
             << QVariant::fromValue(static_cast<qulonglong>(hold->deadline))
             << QVariant::fromValue(static_cast<qulonglong>(hold->releaseBy));
    call.setArguments(args);
    call.setAutoStartService(false);
    if (hold) {
        // Answered once the receiver holds it, with an error when it does
        // not; the bus answers with an error for a receiver that has gone.
        const uint64_t now = MonotonicMs();
        const int wait =
            static_cast<int>(hold->deadline > now ? hold->deadline - now : 0) + kReportMarginMs;
        if (!sendCall(call, wait, std::move(held)))
            return false;
    } else if (!connection_.send(call))
        return false;

    // What the message carried now belongs to the receiver.
    for (auto [kind, value] : {std::pair{layout.lo, loValue}, std::pair{layout.hi, hiValue}}) {
        if (kind == Half::Atom && value != 0)
            GlobalDeleteAtom(value);
    }
    if ((msg == WM_DDE_DATA || msg == WM_DDE_POKE) && loValue != 0 && releaseFlagSet(loValue))
        GlobalFree(loValue); // refused while the sender keeps it locked
    if (msg == WM_DDE_ADVISE && loValue != 0)
        GlobalFree(loValue); // the receiver has its copy of the options
    if (layout.hi == Half::ReturnedBlock) {
        book_.DropReceived(to.peer, hiValue);
        GlobalFree(hiValue);
    }
    if (msg == WM_DDE_EXECUTE && hiValue != 0)
        book_.Sent(to.peer, hiValue);
    return true;
}

bool BusTransport::sendCall(QDBusMessage &call, int timeoutMs, std::function<void(bool)> answered) {
    // A call with a reply, in order with the plain posts on the same
    // connection.
    if (!connection_.isConnected())
        return false;
    auto *watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call, timeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [answered = std::move(answered)](QDBusPendingCallWatcher *w) {
                         answered(w->reply().type() == QDBusMessage::ReplyMessage);
                         w->deleteLater();
                     });
    return true;
}

LRESULT BusTransport::Send(const RemoteWindow &to, HWND from, UINT msg, WPARAM wParam,
                           LPARAM lParam) {
    // Only the ACKs of an initiate are sent; any other DDE message to
    // another process travels as a post.
    if (!collect(to, msg, wParam, lParam))
        Post(to, from, msg, wParam, lParam);
    return 0;
}

bool BusTransport::collect(const RemoteWindow &to, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!collector_.active || msg != WM_DDE_ACK || !(to == collector_.client))
        return false;
    const ATOM app = LOWORD(lParam), topic = HIWORD(lParam);
    collector_.acks << QVariant::fromValue(static_cast<ushort>(senderWindow(wParam)))
                    << QVariant(bytesOf(win16::AtomName(app)))
                    << QVariant(bytesOf(win16::AtomName(topic)));
    // The answer's atoms pass to the client.
    for (ATOM a : {app, topic})
        if (a != 0)
            GlobalDeleteAtom(a);
    return true;
}

void BusTransport::Broadcast(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DDE_INITIATE && !collector_.active)
        initiateOthers(wParam, lParam);
}

void BusTransport::initiateOthers(WPARAM client, LPARAM lParam) {
    QDBusConnectionInterface *bus = connection_.interface();
    if (bus == nullptr)
        return;
    QDBusReply<QStringList> names = bus->registeredServiceNames();
    if (!names.isValid())
        return;
    QStringList peers;
    for (const QString &name : names.value())
        if (name.startsWith(QLatin1String(kServicePrefix)) && name != ownName_)
            peers << name;
    peers.sort();

    const QByteArray app = bytesOf(win16::AtomName(LOWORD(lParam)));
    const QByteArray topic = bytesOf(win16::AtomName(HIWORD(lParam)));
    std::vector<QDBusPendingCall> calls;
    for (const QString &peer : peers) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(peer, kObjectPath, kInterface, "Initiate");
        call.setArguments(
            {QVariant::fromValue(static_cast<ushort>(senderWindow(client))), app, topic});
        call.setAutoStartService(false);
        calls.push_back(connection_.asyncCall(call, kInitiateTimeoutMs));
    }
    // All are under way at once; each waits at most its own timeout.
    for (QDBusPendingCall &call : calls) {
        call.waitForFinished();
        const QDBusMessage reply = call.reply();
        if (reply.type() == QDBusMessage::ReplyMessage)
            deliverInitiateAcks(reply, client);
    }
}

void BusTransport::deliverInitiateAcks(const QDBusMessage &reply, HWND client) {
    const std::string peer = reply.service().toStdString();
    const QVariantList args = reply.arguments();
    const QString signature = reply.signature();
    if (signature.size() % 5 != 0 ||
        signature != QString(kInitiateSignature).repeated(signature.size() / 5)) {
        drop("Initiate reply", reply.service(), "of the wrong form");
        return;
    }
    for (int i = 0; i + 2 < args.size(); i += 3) {
        const HWND server = remoteHandle(peer, args[i].value<ushort>());
        WireHalf app{.kind = Half::Atom, .bytes = args[i + 1].toByteArray().toStdString()};
        WireHalf topic{.kind = Half::Atom, .bytes = args[i + 2].toByteArray().toStdString()};
        uint16_t a = 0, t = 0;
        std::string why;
        if (!DecodeHalf(app, a, why) || !DecodeHalf(topic, t, why)) {
            ReleaseDecoded(Half::Atom, a);
            drop("Initiate reply", reply.service(), why);
            continue;
        }
        Wnd *w = GetWnd(client);
        if (w == nullptr || w->destroying) {
            ReleaseDecoded(Half::Atom, a);
            ReleaseDecoded(Half::Atom, t);
            continue;
        }
        SendMessage(client, WM_DDE_ACK, server, MAKELPARAM(a, t));
    }
}

} // namespace dde

namespace {

dde::BusTransport *g_transport = nullptr;
bool g_tried = false;  // StartDdeTransport has run
bool g_wanted = false; // a top-level window has been made
bool g_queued = false; // a start after a paint is on its way

// Whether a session bus is there to join; libdbus would otherwise try to
// launch one of its own.
bool sessionBusConfigured() {
    const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0')
        return true;
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime != nullptr && *runtime != '\0' &&
           QFileInfo(QString::fromLocal8Bit(runtime) + "/bus").exists();
}

} // namespace

void StartDdeTransport() {
    if (g_tried || QCoreApplication::instance() == nullptr)
        return;
    g_tried = true;
    if (!sessionBusConfigured())
        return;
    // A connection of its own: the shared default one, first made on the
    // main thread, holds back what arrives until the event loop has run
    // once, and then may deliver later calls before the held ones.
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, dde::kConnectionName);
    if (!bus.isConnected())
        return;
    auto *transport = new dde::BusTransport(bus);
    if (!bus.registerVirtualObject(dde::kObjectPath, transport) ||
        !bus.registerService(transport->ownName())) {
        bus.unregisterObject(dde::kObjectPath);
        delete transport;
        return;
    }
    g_transport = transport;
    SetRemoteTransport(transport);
}

void WantDdeTransport() {
    if (g_tried)
        return;
    const bool first = !g_wanted;
    g_wanted = true;
    if (!HasDisplay()) {
        StartDdeTransport();
        return;
    }
    // A shown window that is never painted (minimized, or never exposed)
    // does not keep the process off the bus for long.
    if (first)
        QTimer::singleShot(kJoinWithinMs, QCoreApplication::instance(),
                           [] { StartDdeTransport(); });
}

void DdeTransportAfterPaint() {
    if (!g_wanted || g_tried || g_queued)
        return;
    g_queued = true;
    // Queued, so that the painted frame reaches the screen first.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { StartDdeTransport(); }, Qt::QueuedConnection);
}

void DdeTransportWhenIdle() {
    if (!g_wanted || g_tried)
        return;
    for (HWND h : TopLevelWindows())
        if (Wnd *w = GetWnd(h); w && w->widget && w->widget->isVisible())
            return; // its paint starts the transport
    StartDdeTransport();
}

void EnsureDdeTransport() {
    if (g_wanted)
        StartDdeTransport();
}

bool DdeTransportRunning() {
    return g_transport != nullptr;
}

void FlushDdeTransport() {
    // The bus handles one connection's messages in order: once it has
    // answered a call on the transport's own connection, it has every post
    // sent on it before.
    if (g_transport == nullptr)
        return;
    if (QDBusConnectionInterface *bus =
            QDBusConnection(QLatin1String(dde::kConnectionName)).interface())
        bus->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
}

} // namespace win16u

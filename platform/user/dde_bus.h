// dde_bus.h: the transport object of dde_transport.h, shared by its sending
// half (dde_transport.cpp) and its receiving half (dde_incoming.cpp).
#pragma once

#include "platform/user/dde_held.h"
#include "platform/user/dde_wire.h"
#include "platform/user/window_table.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QObject>
#include <QTimer>
#include <QVariantList>

#include <chrono>
#include <set>
#include <string>

namespace win16u::dde {

inline constexpr const char *kConnectionName = "tarnel_dde";
inline constexpr const char *kServicePrefix = "org.tarnel.Dde.P";
inline constexpr const char *kObjectPath = "/org/tarnel/Dde";
inline constexpr const char *kInterface = "org.tarnel.Dde";
inline constexpr const char *kPostSignature = "qqqay";
// A held post (delivery.h): a post's arguments, then the hold's number, the
// deadline by which the receiver must take it in, and the one by which it
// must be released (MonotonicMs).
inline constexpr const char *kHoldSignature = "qqqayqtt";
// Release and Drop: the hold's number.
inline constexpr const char *kHoldNumberSignature = "q";
// How much longer than its deadline the poster waits for a hold's answer.
inline constexpr int kReportMarginMs = 2000;
inline constexpr const char *kInitiateSignature = "qayay";

class BusTransport final : public QDBusVirtualObject, public RemoteTransport {
  public:
    explicit BusTransport(const QDBusConnection &connection);

    // This process's name on the bus: kServicePrefix and its process id.
    const QString &ownName() const { return ownName_; }

    // RemoteTransport
    bool Post(const RemoteWindow &to, HWND from, UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool PostHeld(const RemoteWindow &to, UINT msg, WPARAM wParam, LPARAM lParam, WORD hold,
                  uint64_t deadline, uint64_t releaseBy, std::function<void(bool)> held) override;
    bool ReleaseHeld(const RemoteWindow &to, WORD hold,
                     std::function<void(bool)> released) override;
    void DropHeld(const RemoteWindow &to, WORD hold) override;
    LRESULT Send(const RemoteWindow &to, HWND from, UINT msg, WPARAM wParam,
                 LPARAM lParam) override;
    void Broadcast(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // QDBusVirtualObject: the calls other processes make.
    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

  private:
    // Sending (dde_transport.cpp).
    struct HoldArgs {
        WORD hold;
        uint64_t deadline, releaseBy;
    };
    // hold: null for a plain post; held: its answer.
    bool post(const RemoteWindow &to, UINT msg, WPARAM wParam, LPARAM lParam, const HoldArgs *hold,
              std::function<void(bool)> held);
    bool sendCall(QDBusMessage &call, int timeoutMs, std::function<void(bool)> answered);
    void initiateOthers(WPARAM client, LPARAM lParam);
    void deliverInitiateAcks(const QDBusMessage &reply, HWND client);
    // An ACK that a window of this process sends the client of the
    // Initiate call being answered.
    bool collect(const RemoteWindow &to, UINT msg, WPARAM wParam, LPARAM lParam);

    // Receiving (dde_incoming.cpp).
    // Whether the post went into this process's queue (or its peer's line).
    bool receivePost(const QDBusMessage &message);
    // Whether the post is held.
    bool receiveHold(const QDBusMessage &message);
    // Release and Drop of a held post; whether a reply was sent.
    void receiveRelease(const QDBusMessage &message);
    void receiveDrop(const QDBusMessage &message);
    // Checks a post's first four arguments and makes its message; false
    // (dropped with a line) if it is not fit.
    bool takeIn(const QDBusMessage &message, const char *call, Incoming &in);
    void discard(const std::string &peer, const Incoming &in);
    void armExpiry();
    void answerInitiate(const QDBusMessage &message);
    // The local halves; ownBlock: the high half is this process's own
    // command block, come back.
    bool decodeHalves(const std::string &peer, const WireHalf &lo, const WireHalf &hi,
                      LPARAM &lParam, bool &ownBlock, std::string &why);
    // The local handle for a window of a peer, watching the peer from now on; 0 if none.
    HWND remoteHandle(const std::string &peer, HWND theirs);
    void peerGone(const QString &service);
    void drop(const char *call, const QString &peer, const std::string &why);

    QDBusConnection connection_;
    QString ownName_;
    QDBusServiceWatcher watcher_;
    std::set<std::string> watched_;
    BlockBook book_;
    HeldLines lines_;
    QTimer expiry_; // the next deadline of a held message

    // The Initiate call being answered, if any.
    struct Collector {
        bool active = false;
        RemoteWindow client;
        QVariantList acks; // (q, ay, ay) per ACK
    } collector_;

    // Rate of the lines written for dropped messages.
    std::chrono::steady_clock::time_point dropSecond_{};
    int dropLines_ = 0;
    long dropsUnreported_ = 0;
};

} // namespace win16u::dde

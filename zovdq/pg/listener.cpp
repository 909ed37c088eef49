// listener.cpp: a receive's wait on a PostgreSQL host. A send notifies the
// queue's channel at its commit (zovdq.send); the wait polls the listening
// connection's socket beside the stop signal, so it takes no CPU time until
// a send, a stop or its deadline. Any role may notify the channel too (NOTIFY
// needs no right), as often as it likes: the looks that notifications ask
// for are paced, a few at once and then a few a second, so that a waiter
// that they wake for nothing does bounded work whatever others notify.
#include "zovdq/pg/listener.h"

#include "zovdq/refusals.h"
#include "zovdq/zovdq.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>

namespace zovdq {
namespace {

using Clock = std::chrono::steady_clock;

// After a listening connection is lost and cannot be made again, the wait
// looks this often, rather than not at all, until the host is back.
constexpr auto kRetry = std::chrono::seconds(1);

// The looks that notifications may ask of a wait at once, and then how often
// one more: an entry sent while the pace holds a wait back waits up to
// kLookEvery for its receive.
constexpr int kLooksAtOnce = 10;
constexpr auto kLookEvery = std::chrono::milliseconds(50);

// Reads what the server sent; whether a notification came. False too when
// the connection is gone (then `lost` is set).
bool drain(PGconn *conn, bool &lost) {
    if (!PQconsumeInput(conn)) {
        lost = true;
        return false;
    }
    bool any = false;
    while (PGnotify *note = PQnotifies(conn)) {
        any = true;
        PQfreemem(note);
    }
    return any;
}

int timeoutMs(Clock::time_point until) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 3600 * 1000));
}

class PgWatch final : public EntryWatch {
  public:
    PgWatch(std::shared_ptr<ListenerPool> pool, QueueName queue, std::string role)
        : pool_(std::move(pool)), queue_(std::move(queue)), role_(std::move(role)),
          conn_(pool_->take()), due_(Clock::now()) {}
    ~PgWatch() override {
        // Sends to the queue need not notify a session that waits no more.
        PgResult res;
        if (conn_->connected() &&
            conn_->run("SELECT zovdq.unlisten()", PgParams(), res, "ending the wait", "unlisten")
                .ok())
            pool_->give(std::move(conn_));
    }

    // Listens on the queue's channel, forgetting what came before.
    Status arm();
    Woke wait(Clock::time_point deadline, bool forever, const StopSignal &stop) override;

  private:
    // A notification came: the look that it asks for, once the pace lets it.
    Woke paced(Clock::time_point deadline, bool forever, const StopSignal &stop);

    std::shared_ptr<ListenerPool> pool_;
    QueueName queue_;
    std::string role_;
    std::unique_ptr<PgConnection> conn_;
    // The pace of the looks (a leaky bucket): each look moves this on by
    // kLookEvery from when it came; a look comes at once while this is less
    // than kLooksAtOnce steps ahead.
    Clock::time_point due_;
};

Status PgWatch::arm() {
    PgParams params;
    params.text(queue_.library).text(queue_.name);
    for (int attempt = 0;; ++attempt) {
        if (Status st = conn_->connect(); !st.ok())
            return st;
        bool lost = false;
        drain(conn_->get(), lost); // earlier notifications, of this or another queue
        PgResult res;
        Status st = lost ? status(ZOVDQ_RC_CONNECTION_LOST, "lost")
                         : conn_->run("SELECT zovdq.listen($1, $2)", params, res,
                                      "listening for entries", "listen");
        if (st.ok()) {
            int16_t rc = res.int16(0);
            return rc == 0 ? Status{} : refusal(rc, queue_, role_);
        }
        // An idle connection that the host ended meanwhile: make a new one.
        conn_->drop();
        if (st.rc != ZOVDQ_RC_CONNECTION_LOST || attempt > 0)
            return st;
    }
}

EntryWatch::Woke PgWatch::wait(Clock::time_point deadline, bool forever, const StopSignal &stop) {
    bool lost = !conn_->connected();
    if (lost && arm().ok()) {
        // Sends while it was lost were missed: look again.
        return Woke::Maybe;
    }
    for (;;) {
        Clock::time_point until = forever ? Clock::now() + std::chrono::hours(1) : deadline;
        if (lost)
            until = std::min(until, Clock::now() + kRetry);
        if (!forever && Clock::now() >= deadline)
            return Woke::TimedOut;
        pollfd fds[2] = {{lost ? -1 : PQsocket(conn_->get()), POLLIN, 0}, {stop.fd(), POLLIN, 0}};
        int n = poll(fds, 2, timeoutMs(until));
        if (n < 0 && errno != EINTR)
            return Woke::Maybe; // let the caller look again rather than spin here
        if (fds[1].revents & POLLIN)
            return Woke::Stopped;
        if (lost && n == 0)
            return Woke::Maybe;
        if (!lost && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            bool gone = false;
            bool notified = drain(conn_->get(), gone);
            if (gone) {
                conn_->drop();
                return Woke::Maybe; // the caller's receive says what became of the host
            }
            if (notified)
                return paced(deadline, forever, stop);
        }
    }
}

EntryWatch::Woke PgWatch::paced(Clock::time_point deadline, bool forever, const StopSignal &stop) {
    Clock::time_point now = Clock::now();
    Clock::time_point earliest = due_ - kLooksAtOnce * kLookEvery;
    if (now < earliest) {
        // Held back: the socket is left alone meanwhile (what comes on it is
        // read at once afterwards), only a stop ends the pause early.
        Clock::time_point until = forever ? earliest : std::min(earliest, deadline);
        while ((now = Clock::now()) < until) {
            pollfd fd = {stop.fd(), POLLIN, 0};
            int n = poll(&fd, 1, timeoutMs(until));
            if (n > 0 && (fd.revents & POLLIN))
                return Woke::Stopped;
            if (n < 0 && errno != EINTR)
                break;
        }
        if (!forever && now >= deadline)
            return Woke::TimedOut;
    }
    due_ = std::max(due_, now) + kLookEvery;
    return Woke::Maybe;
}

} // namespace

std::unique_ptr<PgConnection> ListenerPool::take() {
    std::lock_guard<std::mutex> lock(mu_);
    if (idle_.empty())
        return std::make_unique<PgConnection>(conninfo_, host_);
    std::unique_ptr<PgConnection> conn = std::move(idle_.back());
    idle_.pop_back();
    return conn;
}

void ListenerPool::give(std::unique_ptr<PgConnection> conn) {
    std::lock_guard<std::mutex> lock(mu_);
    idle_.push_back(std::move(conn));
}

std::unique_ptr<EntryWatch> listenFor(const std::shared_ptr<ListenerPool> &pool,
                                      const QueueName &queue, const std::string &role, Status &st) {
    auto watch = std::make_unique<PgWatch>(pool, queue, role);
    st = watch->arm();
    if (!st.ok())
        return nullptr;
    return watch;
}

} // namespace zovdq

// pg_proxy.h: a proxy between the library and a PostgreSQL cluster, on a
// Unix socket of its own, that drops a connection at a chosen point of its
// next request: before the server sees it, or after the server has answered
// it (so after its commit) but before the client gets the answer. It also
// counts the answers.
#pragma once

#include <atomic>
#include <string>
#include <thread>

class PgProxy {
  public:
    // Relays to the cluster whose socket folder is `socket`; listens in
    // `folder` (a libpq host).
    PgProxy(const std::string &socket, const std::string &folder);
    ~PgProxy();
    PgProxy(const PgProxy &) = delete;
    PgProxy &operator=(const PgProxy &) = delete;

    // The next request that a client sends is dropped unseen.
    void dropNextRequest() { arm(kDropRequest, 0); }
    // After `pass` answers more go through, the next answer is dropped: the
    // server has done the request, the client never hears of it.
    void dropAnswer(int pass) { arm(kDropAnswer, pass); }
    // Whether the armed drop has happened.
    bool dropped() const { return armed_.load() == kNone; }
    // The answers (ReadyForQuery messages) the server has sent its clients
    // so far: how many requests they made.
    long answers() const { return answers_.load(); }

  private:
    enum Mode { kNone, kDropRequest, kDropAnswer };
    void arm(Mode mode, int pass);
    void serve();

    std::string socket_, path_;
    int listener_ = -1, wake_[2] = {-1, -1};
    std::atomic<int> armed_{kNone}, pass_{0};
    std::atomic<long> answers_{0};
    std::thread thread_;
};

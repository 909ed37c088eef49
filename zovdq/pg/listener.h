// listener.h: waiting receives of a PostgreSQL host sleep on LISTEN, each
// on a connection of its own beside the store's, kept for the next wait.
#pragma once

#include "zovdq/names.h"
#include "zovdq/pg/connection.h"
#include "zovdq/store.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zovdq {

// The idle listening connections of one store.
class ListenerPool {
  public:
    ListenerPool(std::string conninfo, std::string host)
        : conninfo_(std::move(conninfo)), host_(std::move(host)) {}
    // An idle connection, or a new one (not yet connected).
    std::unique_ptr<PgConnection> take();
    void give(std::unique_ptr<PgConnection> conn);

  private:
    std::string conninfo_, host_;
    std::mutex mu_;
    std::vector<std::unique_ptr<PgConnection>> idle_;
};

// A watch armed on the queue's channel: listening when it returns, so that
// every send committed from then on wakes it. Null with st when the host
// cannot be reached or refuses the queue.
std::unique_ptr<EntryWatch> listenFor(const std::shared_ptr<ListenerPool> &pool,
                                      const QueueName &queue, const std::string &role, Status &st);

} // namespace zovdq

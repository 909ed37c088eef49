// conversation.cpp: the conversations of this process, one per system.
#include "zovdq/conversation.h"

#include <unistd.h>

namespace zovdq {

Conversation::Conversation(std::string system)
    : system(std::move(system)), stop(std::make_shared<StopSignal>()) {}

Status Conversation::open() {
    if (store)
        return {};
    Host host;
    if (Status st = resolveHost(system, host); !st.ok())
        return st;
    Status st;
    std::unique_ptr<Store> opened = host.type == StoreType::Postgresql
                                        ? openPostgresStore(host.conninfo, system, host.profile, st)
                                        : openSqliteStore(host.storePath, st);
    if (!opened)
        return st;
    store = std::move(opened);
    profile = host.profile;
    return {};
}

const SenderInfo &Conversation::sender() {
    long pid = static_cast<long>(getpid());
    if (senderPid_ != pid) {
        sender_ = senderInfo(profile);
        senderPid_ = pid;
    }
    return sender_;
}

void Conversation::end() {
    requests.clear();
    mode = 0;
    store.reset();
    senderPid_ = 0;
    ++generation;
    stop->raise();
    stop = std::make_shared<StopSignal>();
}

std::shared_ptr<Conversation> conversationFor(const std::string &system) {
    // Never destroyed: threads may still wait in a conversation at exit.
    static auto *mu = new std::mutex;
    static auto *all = new std::map<std::string, std::shared_ptr<Conversation>>;
    std::lock_guard<std::mutex> lock(*mu);
    auto &conv = (*all)[system];
    if (!conv)
        conv = std::make_shared<Conversation>(system);
    return conv;
}

std::string requestKey(const QueueName &queue, bool keyed, const std::string &searchKey) {
    std::string key = queue.text();
    key += keyed ? '\x01' : '\x00';
    key += searchKey;
    return key;
}

} // namespace zovdq

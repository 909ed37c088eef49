// conversation.cpp: the conversations of this process, one per system.
#include "zovdq/conversation.h"

#include "zovdq/pg/module.h"

#include <unistd.h>

namespace zovdq {

Conversation::Conversation(std::string system)
    : system(std::move(system)), stop(std::make_shared<StopSignal>()) {}

Status Conversation::open() {
    // While a store is open, later calls return at once, so an edited hosts file takes effect only
    // after end() has dropped the store.
    if (store)
        return {};
    Host host;
    if (Status st = resolveHost(system, host); !st.ok())
        return st;
    Status st;
    std::unique_ptr<Store> opened;
    if (host.type == StoreType::Postgresql) {
        // The module, and libpq with it, is loaded only for a shared host.
        const PgModule *pg = nullptr;
        if (st = loadPgModule(system, pg); !st.ok())
            return st;
        opened = pg->openStore(host.conninfo, system, host.profile, st);
    } else {
        opened = openSystemStore(host.storePath, st);
    }
    if (!opened)
        return st;
    // Both members are set only once the open has succeeded; after a failure the store stays null
    // and the next call resolves the host again.
    store = std::move(opened);
    profile = host.profile;
    return {};
}

const SenderInfo &Conversation::sender() {
    long pid = static_cast<long>(getpid());
    // A forked child has another process id, so it builds its own sender information. The 0 that
    // end() leaves matches no process and forces a rebuild, since the next open() may bring
    // another profile.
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
    // The raised signal stays with the receives that hold it; later ones need a fresh one, or they
    // would be woken at once.
    stop = std::make_shared<StopSignal>();
}

namespace {

// Every conversation of this process, by system name. Never destroyed:
// threads may still wait in a conversation at exit.
struct Registry {
    std::mutex mu;
    std::map<std::string, std::shared_ptr<Conversation>> all;
};

Registry &registry() {
    static auto *r = new Registry;
    return *r;
}

} // namespace

std::shared_ptr<Conversation> conversationFor(const std::string &system) {
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mu);
    // A new name gets a null pointer here, filled below under the same lock, so two threads cannot
    // make two conversations for one system.
    auto &conv = r.all[system];
    if (!conv)
        conv = std::make_shared<Conversation>(system);
    return conv;
}

std::vector<std::shared_ptr<Conversation>> allConversations() {
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mu);
    std::vector<std::shared_ptr<Conversation>> convs;
    convs.reserve(r.all.size());
    for (const auto &entry : r.all)
        convs.push_back(entry.second);
    return convs;
}

std::string requestKey(const QueueName &queue, bool keyed, const std::string &searchKey) {
    std::string key = queue.text();
    // This byte keeps an unkeyed request apart from a keyed one whose search key is empty.
    key += keyed ? '\x01' : '\x00';
    key += searchKey;
    return key;
}

} // namespace zovdq

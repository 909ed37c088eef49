// conversation.h: this process's conversation with one system.
#pragma once

#include "zovdq/hosts.h"
#include "zovdq/sender.h"
#include "zovdq/status.h"
#include "zovdq/store.h"
#include "zovdq/stop_signal.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zovdq {

// A registered receive, completed by receive data.
struct Request {
    std::string searchKey; // as the caller gave it
    Take take;             // what to take (keyed, order, key in host bytes, room)
    uint32_t mode = 0;
    int32_t waitTime = 0;
    std::chrono::steady_clock::time_point start;
    int16_t sendId = 0;
    void *data = nullptr;
    uint32_t *recLength = nullptr;
    char *senderInfo = nullptr;
    char *recKey = nullptr;
};

class Conversation {
  public:
    explicit Conversation(std::string system);

    const std::string system;
    std::mutex mu; // guards all below, and every use of the store

    std::shared_ptr<Store> store; // open while the conversation lasts
    std::string profile;
    uint32_t mode = 0;
    std::string lastMessage;
    Status deferred; // a put's error, for the next call
    std::map<std::string, Request> requests;
    std::shared_ptr<StopSignal> stop;
    uint64_t generation = 0; // counts the stops

    // Opens the store on first use.
    Status open();
    // The sender information of this process on this system.
    const SenderInfo &sender();
    // Ends the conversation: requests, mode, store; wakes waiting receives.
    void end();

  private:
    SenderInfo sender_{};
    long senderPid_ = 0;
};

// The conversation for a valid, folded system name; made on first use.
std::shared_ptr<Conversation> conversationFor(const std::string &system);

// Every conversation made so far (unlocked).
std::vector<std::shared_ptr<Conversation>> allConversations();

// Key of a pending request in Conversation::requests.
std::string requestKey(const QueueName &queue, bool keyed, const std::string &searchKey);

} // namespace zovdq

// stop_signal.h: the signal that wakes a conversation's waiting receives when
// it is stopped. A store's wait polls its descriptor beside its own.
#pragma once

namespace zovdq {

// Raised once, when the conversation is stopped; readable from then on.
class StopSignal {
  public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal &) = delete;
    StopSignal &operator=(const StopSignal &) = delete;
    void raise();
    // An eventfd that becomes readable when the signal is raised.
    int fd() const { return fd_; }

  private:
    int fd_;
};

} // namespace zovdq

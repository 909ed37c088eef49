// record_deps.cpp: the parts of the host and of the conversation that a
// step of the session left otherwise than the replay of its recording has
// them, and the requests that depend on them.
#include "batch/record_deps.h"

#include "state/command_table.h"
#include "state/request_state.h"
#include "zovdq/zovdq.h"

#include <cctype>
#include <cstring>
#include <map>

namespace {

// The parts a request reads or changes.
enum : unsigned {
    QUEUE = 1,   // the queue's entries, its existence and attributes
    PENDING = 2, // the queue's pending receive requests (of its system, for a stop)
    MODE = 4,    // the system's conversion mode
    MESSAGE = 8, // the host's last message for the system
};

struct CodeParts {
    int16_t code;
    unsigned reads;
    unsigned onSuccess; // changed when the request returns 0
    unsigned always;    // changed whatever it returns
};

// Every request with a system also reads a put's deferred error (but Get
// Message) and leaves the host's message (but Get Message): see below.
constexpr CodeParts kParts[] = {
    {1, QUEUE, QUEUE, 0},
    {2, QUEUE, QUEUE, 0},
    {3, QUEUE, QUEUE, 0},
    {4, QUEUE, QUEUE | PENDING, 0}, // deleting a queue drops its requests
    {5, QUEUE | MODE, QUEUE, 0},
    {6, QUEUE | MODE, QUEUE, 0},
    {7, QUEUE | MODE, QUEUE, 0},
    {8, QUEUE | MODE, QUEUE, 0},
    {9, QUEUE | MODE, QUEUE, 0},
    {10, QUEUE | MODE, QUEUE, 0},
    {11, QUEUE | PENDING | MODE, PENDING, 0},
    {12, QUEUE | PENDING | MODE, PENDING, 0},
    // Receive data ends the request whatever it returns.
    {13, QUEUE | PENDING | MODE, QUEUE, PENDING},
    {14, QUEUE | PENDING | MODE, QUEUE, PENDING},
    {15, QUEUE, 0, 0},
    {16, 0, MODE, 0},
    {17, MESSAGE, 0, 0},
    // A stop drops the system's requests and sets its mode back to 0.
    {18, 0, 0, PENDING | MODE},
    {22, 0, 0, 0},
    {23, PENDING, PENDING, 0},
    {24, PENDING, PENDING, 0},
};

const CodeParts *Parts_Of(int16_t code) {
    for (const CodeParts &p : kParts) {
        if (p.code == code) {
            return &p;
        }
    }
    return nullptr;
}

// A put since the last call for its system: its host error, if it had one,
// comes with that next call.
struct LastPut {
    RecordedStep step;
    bool replayed = false;
};

struct Marks {
    std::map<std::string, RecordedStep> queue;    // by queue key
    std::map<std::string, RecordedStep> pending;  // by queue key, "SYSTEM\n*" and "*"
    std::map<std::string, RecordedStep> mode;     // by system
    std::map<std::string, RecordedStep> message;  // by system
    std::map<std::string, RecordedStep> putError; // by system: the replay's differs for good
    std::map<std::string, LastPut> lastPut;       // by system
    std::map<std::string, WORD> requestBuffer;    // by queue key: the buffer a request fills
    std::optional<RecordedStep> lastSwitch;
};

Marks &The_Marks() {
    static Marks *m = new Marks;
    return *m;
}

// A name as the host reads it: trailing blanks ignored, upper case.
std::string Folded(const char *text, size_t capacity) {
    std::string s(text, strnlen(text, capacity));
    while (!s.empty() && s.back() == ' ') {
        s.pop_back();
    }
    for (char &c : s) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

std::string System_Key() {
    return Folded(Sys_Name, SYS_NAME_SIZE);
}

// "SYSTEM\nLIBRARY/QUEUE": an unqualified queue is in library QGPL.
std::string Queue_Key() {
    std::string queue = Folded(DQ_Name, DQ_NAME_SIZE);
    if (queue.find('/') == std::string::npos) {
        queue = "QGPL/" + queue;
    }
    return System_Key() + "\n" + queue;
}

const RecordedStep *Find(const std::map<std::string, RecordedStep> &marks, const std::string &key) {
    auto it = marks.find(key);
    return it == marks.end() ? nullptr : &it->second;
}

const RecordedStep *Pending_Mark(const Marks &m) {
    const RecordedStep *step = Find(m.pending, Queue_Key());
    if (step == nullptr) {
        step = Find(m.pending, System_Key() + "\n*");
    }
    if (step == nullptr) {
        step = Find(m.pending, "*");
    }
    return step;
}

// Drops the marks of `parts` (their keys for this request) or sets them to `step`.
void Set_Marks(Marks &m, int16_t code, unsigned parts, const RecordedStep *step) {
    const auto set = [step](std::map<std::string, RecordedStep> &marks, const std::string &key) {
        if (step != nullptr) {
            marks[key] = *step;
        } else {
            marks.erase(key);
        }
    };
    if (parts & QUEUE) {
        set(m.queue, Queue_Key());
    }
    if ((parts & PENDING) && code == CMD_STOP) {
        // The system's requests, whatever their queue.
        const std::string prefix = System_Key() + "\n";
        std::erase_if(m.pending, [&](const auto &p) { return p.first.starts_with(prefix); });
        set(m.pending, prefix + "*");
    } else if (parts & PENDING) {
        set(m.pending, Queue_Key());
    }
    if (parts & MODE) {
        set(m.mode, System_Key());
    }
    if (parts & MESSAGE) {
        set(m.message, System_Key());
    }
}

// Where the pending requests complete: receive data shows the current
// buffer, but the entry goes into the buffer given with the request.
void Note_Request_Buffer(Marks &m, int16_t code, int16_t rc) {
    switch (code) {
    case CMD_RECEIVE_REQUEST:
    case CMD_RECEIVE_REQUEST_KEYED:
        if (rc == 0) {
            m.requestBuffer[Queue_Key()] = wCurrentBuf;
        }
        break;
    case CMD_RECEIVE_PREVIOUS:
    case CMD_RECEIVE_PREVIOUS_KEYED:
        // Gone for certain only then: a put's deferred error leaves it pending.
        if (rc == 0 || rc == ZOVDQ_RC_NO_REQUEST) {
            m.requestBuffer.erase(Queue_Key());
        }
        break;
    case CMD_DELETE:
    case CMD_CANCEL_REQUEST:
    case CMD_CANCEL_REQUEST_KEYED:
        if (rc == 0) {
            m.requestBuffer.erase(Queue_Key());
        }
        break;
    case CMD_STOP: {
        const std::string prefix = System_Key() + "\n";
        std::erase_if(m.requestBuffer, [&](const auto &p) { return p.first.starts_with(prefix); });
        break;
    }
    default: break;
    }
}

} // namespace

void Reset_Record_Marks() {
    The_Marks() = Marks{};
}

std::optional<RecordedStep> Unreplayed_Dependency(int16_t code, int16_t rc) {
    const Marks &m = The_Marks();
    const CodeParts *parts = Parts_Of(code);
    if (parts == nullptr) {
        return std::nullopt;
    }
    if (code == CMD_RECEIVE_PREVIOUS || code == CMD_RECEIVE_PREVIOUS_KEYED) {
        auto it = m.requestBuffer.find(Queue_Key());
        if (it != m.requestBuffer.end() && it->second != wCurrentBuf && m.lastSwitch) {
            return m.lastSwitch;
        }
    }
    const RecordedStep *step = nullptr;
    if (parts->reads & QUEUE) {
        step = Find(m.queue, Queue_Key());
    }
    if ((parts->reads & PENDING) && step == nullptr) {
        step = Pending_Mark(m);
    }
    if ((parts->reads & MODE) && step == nullptr) {
        step = Find(m.mode, System_Key());
    }
    if ((parts->reads & MESSAGE) && step == nullptr) {
        step = Find(m.message, System_Key());
    }
    if (code != CMD_GET_MESSAGE && code != CMD_FUNCTIONAL_LEVEL && step == nullptr) {
        step = Find(m.putError, System_Key());
        // A put the replay does not run: a call that failed after it may
        // have failed with the put's error.
        auto put = m.lastPut.find(System_Key());
        if (step == nullptr && put != m.lastPut.end() && !put->second.replayed && rc != 0) {
            step = &put->second.step;
        }
    }
    return step != nullptr ? std::optional<RecordedStep>(*step) : std::nullopt;
}

void Note_Request(int16_t code, int16_t rc, bool replayed, const RecordedStep &step) {
    Marks &m = The_Marks();
    const CodeParts *parts = Parts_Of(code);
    if (parts == nullptr) {
        return;
    }
    unsigned changed = parts->always | (rc == 0 ? parts->onSuccess : 0);
    if (code != CMD_GET_MESSAGE && code != CMD_FUNCTIONAL_LEVEL) {
        changed |= MESSAGE;
        // This call took a put's deferred error, if there was one. The
        // replay, which does not run it, keeps that error for its next call.
        auto put = m.lastPut.find(System_Key());
        if (put != m.lastPut.end()) {
            if (put->second.replayed && !replayed && rc != 0) {
                m.putError[System_Key()] = step;
            }
            m.lastPut.erase(put);
        }
        if ((code == CMD_PUT || code == CMD_PUT_KEYED) && rc == 0) {
            m.lastPut[System_Key()] = {step, replayed};
        }
    }
    // The replay changes the same parts the same way, or those it sets
    // whatever they held; a step it does not run leaves them otherwise.
    Set_Marks(m, code, changed, replayed ? nullptr : &step);
    Note_Request_Buffer(m, code, rc);
}

void Note_Buffers_Switched(const RecordedStep &step) {
    The_Marks().lastSwitch = step;
}

void Note_Buffer_Requests_Ended(int16_t ended, const RecordedStep &step) {
    Marks &m = The_Marks();
    if (ended == 0) {
        return;
    }
    int16_t known = 0;
    for (auto it = m.requestBuffer.begin(); it != m.requestBuffer.end();) {
        if (it->second == wCurrentBuf) {
            m.pending[it->first] = step;
            it = m.requestBuffer.erase(it);
            ++known;
        } else {
            ++it;
        }
    }
    // Requests it could not tell apart: any might be gone.
    if (ended < 0 || ended > known) {
        m.pending["*"] = step;
    }
}

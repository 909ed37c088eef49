// record_line.cpp: one request of the request state written as a batch
// variation, or as the comment line that says why it cannot be.
#include "batch/record.h"
#include "batch/record_lines.h"

#include "batch/commands.h"
#include "requests/requests.h"
#include "state/command_table.h"
#include "state/request_state.h"
#include "zovdq/zovdq.h"

#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

namespace {

using P = Param;

// The fields a batch line gives each request code, in the reader's order.
std::span<const Param> Params_Of(int16_t code) {
    const Command *c = code > 0 ? Find_Command(static_cast<WORD>(code)) : nullptr;
    if (c == nullptr) {
        return {};
    }
    return {c->params, c->paramCount};
}

// What the reader keeps of a text field at most.
constexpr size_t kQueueChars = 32;
constexpr size_t kSystemChars = 20;
constexpr size_t kDescriptionChars = 99;
constexpr size_t kKeyChars = 257;
// A batch run's buffer is the initial one; it stores one byte less.
constexpr size_t kDataBytes = INITIAL_BUF_SIZE - 1;
constexpr size_t kDataLineBytes = 64;

// A field as written, or why it cannot be.
struct Field {
    std::string text;
    bool data = false;             // goes on over data lines
    const char *problem = nullptr; // set: the request is not recorded
};

std::string Number(long long value) {
    return std::to_string(value);
}

// A text field that the reader gives back exactly: no line feed, no 255,
// within the reader's limit; an empty one is one NUL, which it skips.
Field Text(const char *value, size_t limit, const char *tooLong) {
    Field f;
    f.text = value;
    if (f.text.size() > limit) {
        f.problem = tooLong;
    } else if (f.text.find_first_of("\n\xFF") != std::string::npos) {
        f.problem = "a text holds a line feed or the byte 255";
    } else if (f.text.empty()) {
        f.text.assign(1, '\0');
    }
    return f;
}

// The bytes a send or put passed: as many as Run_Command sends.
Field Send_Data() {
    Field f;
    f.data = true;
    const DWORD length = BufLength < buf_size ? BufLength : buf_size;
    if (length > kDataBytes) {
        f.problem = "data longer than a batch run's buffer takes (511 bytes)";
        return f;
    }
    f.text.assign(Buf, length);
    if (f.text.find_first_of(std::string("\n\xFF\0", 3)) != std::string::npos) {
        f.problem = "data holds a NUL, a line feed or the byte 255";
    } else if (f.text.empty()) {
        f.text = " "; // an empty field would move to the next line; nothing of it is sent
    }
    return f;
}

Field Make_Field(Param p) {
    switch (p) {
    case P::Queue: return Text(DQ_Name, kQueueChars, "queue name longer than 32 characters");
    case P::System: return Text(Sys_Name, kSystemChars, "system name longer than 20 characters");
    case P::Description: return Text(Description, kDescriptionChars, "description too long");
    case P::Key: return Text(Key_Name, kKeyChars, "key longer than 257 characters");
    case P::Order: {
        Field f = Text(Search_Order, 2, "search order too long");
        if (std::strchr(Search_Order, ' ') != nullptr) {
            f.problem = "search order holds a blank, which a batch line drops";
        }
        return f;
    }
    case P::MaxLength: return {Number(MaxLength)};
    case P::Sequence: return {Number(Sequence)};
    case P::Force: return {Number(Force)};
    case P::Authority: return {Number(Authority)};
    case P::SendId: return {Number(SendId)};
    case P::KeyLength: return {Number(KeyLength)};
    case P::DataLength: return {Number(BufLength < buf_size ? BufLength : buf_size)};
    case P::Wait: return {Number(WaitTime)};
    case P::Mode: return {Number(Mode)};
    case P::Data: return Send_Data();
    }
    return {};
}

// Whether a batch run's receive, which has the whole initial buffer as its
// room, ends as this one did. A receive request is taken later, so only the
// same room will do; a receive ended by something other than the room does
// not depend on it.
bool Same_Room_Outcome(int16_t code, int16_t rc) {
    const DWORD batchRoom = INITIAL_BUF_SIZE;
    if (Receive_Room() == batchRoom) {
        return true;
    }
    if (code == CMD_RECEIVE_REQUEST || code == CMD_RECEIVE_REQUEST_KEYED) {
        return false;
    }
    if (rc == ZOVDQ_RC_OK) {
        return *lplRecLength <= batchRoom;
    }
    if (rc == ZOVDQ_RC_ROOM_TOO_SMALL) {
        return *lplRecLength > batchRoom;
    }
    return true;
}

// The first character that none of the texts holds and that cannot be
// taken for part of a number: '|' and a few other marks first.
char Pick_Delimiter(const std::string &texts) {
    const char *preferred = "|!^~#%&;=?@$*/\\";
    for (const char *p = preferred; *p != '\0'; ++p) {
        if (texts.find(*p) == std::string::npos) {
            return *p;
        }
    }
    for (int c = 1; c < 255; ++c) {
        const char ch = static_cast<char>(c);
        if (std::strchr("\n\r +-0123456789", ch) == nullptr &&
            texts.find(ch) == std::string::npos) {
            return ch;
        }
    }
    return '\0';
}

std::string Padded(const std::string &text, size_t columns) {
    std::string out = text;
    out.resize(columns > text.size() ? columns : text.size(), ' ');
    return out;
}

// The id and command columns and the comment, each closed by d.
std::string Line_Start(char d, const std::string &id, const char *keyword,
                       const std::string &comment) {
    return std::string(1, d) + Padded(id, 16) + d + Padded(keyword, 11) + d + comment + d;
}

// Data (never empty) over lines of at most kDataLineBytes: each piece but
// the last is closed by two delimiters, and the next goes on after the next
// line's first delimiter.
std::string Data_Lines(char d, const std::string &data) {
    std::string out;
    for (size_t at = 0; at < data.size(); at += kDataLineBytes) {
        if (at > 0) {
            out += "\r\n" + std::string(17, ' ') + d;
        }
        out += data.substr(at, kDataLineBytes) + d;
        if (at + kDataLineBytes < data.size()) {
            out += d;
        }
    }
    return out;
}

// A text of the session for a line's last field: no line end, no 255.
std::string One_Line(std::string text) {
    for (char &c : text) {
        if (c == '\n' || c == '\r' || c == '\xFF') {
            c = '?';
        }
    }
    return text;
}

} // namespace

std::string Record_Id(int number) {
    char id[16];
    std::snprintf(id, sizeof id, "REC%04d", number);
    return id;
}

std::string Request_Name(int16_t code) {
    const Command *c = code > 0 ? Find_Command(static_cast<WORD>(code)) : nullptr;
    if (c != nullptr && c->caption != nullptr) {
        return c->caption;
    }
    return code == CMD_FUNCTIONAL_LEVEL ? "Functional Level" : "Request " + std::to_string(code);
}

std::string Step_Line(const std::string &id, const std::string &comment, const std::string &text) {
    const std::string why = One_Line(text);
    return Line_Start(Pick_Delimiter(comment + why), id, "", comment) + why + "\r\n";
}

std::string Not_Recorded(const std::string &id, const std::string &name, int16_t rc,
                         const std::string &why) {
    return Step_Line(id, "Not recorded: " + name + ", RC = " + Number(rc), why);
}

std::string Variation_Lines(int16_t code, int16_t rc, const std::string &id, bool &runs) {
    runs = false;
    const std::string name = Request_Name(code);
    const char *keyword = Command_Keyword(code);
    if (keyword == nullptr) {
        return Not_Recorded(id, name, rc, "no batch command runs this request");
    }
    if ((code >= CMD_RECEIVE && code <= CMD_RECEIVE_REQUEST_KEYED) &&
        !Same_Room_Outcome(code, rc)) {
        return Not_Recorded(id, name, rc,
                            "its Buffer Length would change the outcome in a batch run");
    }
    const std::string comment = name + ", RC = " + Number(rc);
    std::vector<Field> fields;
    std::string texts = comment;
    for (Param p : Params_Of(code)) {
        fields.push_back(Make_Field(p));
        if (fields.back().problem != nullptr) {
            return Not_Recorded(id, name, rc, fields.back().problem);
        }
        texts += fields.back().text;
    }
    const char d = Pick_Delimiter(texts);
    if (d == '\0') {
        return Not_Recorded(id, name, rc, "every character stands in its texts");
    }
    std::string line = Line_Start(d, id, keyword, comment);
    for (const Field &f : fields) {
        line += f.data ? Data_Lines(d, f.text) : f.text + d;
    }
    runs = true;
    return line + "\r\n";
}

std::string Recorded_Variation(int16_t code, int16_t rc, int number) {
    bool runs = false;
    return Variation_Lines(code, rc, Record_Id(number), runs);
}

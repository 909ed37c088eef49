// json_answer.cpp: zovdq's JSON answers.
#include "tools/zovdq/json_answer.h"

#include "tools/zovdq/json_text.h"
#include "tools/zovdq/output.h"
#include "zovdq/zovdq.h"

#include <cstdio>

namespace zovdq_tool {
namespace {

// Shared by the whole process: run sets it once after parsing, and reportFailure reads it through
// jsonAnswers.
bool json = false;

bool printable(std::string_view data) {
    for (char ch : data) {
        // Where char is signed, a byte such as 0xe9 would be negative and pass for a control
        // character below 0x20, hence the cast. Empty data has no byte to refuse and counts as
        // printable.
        const unsigned char c = static_cast<unsigned char>(ch);
        const bool control = (c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7f;
        const bool undefined = c == 0x81 || c == 0x8d || c == 0x8f || c == 0x90 || c == 0x9d;
        if (control || undefined)
            return false;
    }
    return true;
}

// A fixed-width field of the sender information without its trailing blanks.
std::string trimmed(const char *field, std::size_t width) {
    std::string text(field, width);
    // Only trailing blanks go: "12    " becomes "12", and a field of nothing but blanks becomes an
    // empty string.
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

} // namespace

void setJsonAnswers(bool on) {
    json = on;
}

bool jsonAnswers() {
    return json;
}

std::string base64(std::string_view data) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four digits for each three bytes begun: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((data.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < data.size(); i += 3) {
        const std::size_t n = data.size() - i < 3 ? data.size() - i : 3;
        // Up to three bytes fill 24 bits from the top, and missing ones stay zero. "Ma" gives
        // 0x4d6100, whose six-bit groups 19, 22 and 4 are T, W and E; the fourth digit is padding,
        // so the result is "TWE=".
        uint32_t bits = static_cast<uint32_t>(static_cast<unsigned char>(data[i])) << 16;
        if (n > 1)
            bits |= static_cast<uint32_t>(static_cast<unsigned char>(data[i + 1])) << 8;
        if (n > 2)
            bits |= static_cast<unsigned char>(data[i + 2]);
        out += digits[(bits >> 18) & 63];
        out += digits[(bits >> 12) & 63];
        out += n > 1 ? digits[(bits >> 6) & 63] : '=';
        out += n > 2 ? digits[bits & 63] : '=';
    }
    return out;
}

std::string entryMembers(std::string_view data, const std::string *key, const char *senderInfo) {
    std::string out =
        "\"length\":" + std::to_string(data.size()) + ",\"data\":\"" + base64(data) + "\"";
    if (printable(data))
        out += ",\"text\":" + jsonText(data);
    if (key != nullptr)
        out += ",\"key\":" + jsonText(*key);
    out += ",\"sender\":";
    if (senderInfo == nullptr)
        return out + "null";
    // The offsets cut fixed fields of 10, 10, 6 and 10 bytes, so senderInfo must hold at least 36
    // bytes.
    return out + "{\"job\":" + jsonText(trimmed(senderInfo, 10)) +
           ",\"user\":" + jsonText(trimmed(senderInfo + 10, 10)) +
           ",\"number\":" + jsonText(trimmed(senderInfo + 20, 6)) +
           ",\"profile\":" + jsonText(trimmed(senderInfo + 26, 10)) + "}";
}

void writeAnswer(const std::string &system, int16_t rc, const std::string &members) {
    // members must come without a leading comma, since the comma is added here when there are any.
    std::printf("{\"rc\":%d,\"message\":%s%s%s}\n", rc, jsonText(hostMessage(system)).c_str(),
                members.empty() ? "" : ",", members.c_str());
}

} // namespace zovdq_tool

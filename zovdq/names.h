// names.h: reading the caller's texts within their fields, and the host's
// rules for system names, queue names and user profiles.
#pragma once

#include "zovdq/status.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace zovdq {

// Field sizes of the caller's texts, terminator included.
constexpr std::size_t kSystemField = 21;
constexpr std::size_t kSystemLongest = 19; // characters of a system name
constexpr std::size_t kQueueField = 41;
constexpr std::size_t kKeyField = 300;
constexpr std::size_t kOrderField = 11; // two letters, trailing blanks, the NUL
constexpr std::size_t kDescriptionField = 100;

struct QueueName {
    std::string library;
    std::string name;
    std::string text() const { return library + "/" + name; }
};

// The text at p when a NUL lies within its first `field` bytes; false otherwise.
bool boundedText(const char *p, std::size_t field, std::string_view &out);

// A key: rc NULL_POINTER when there is none, BAD_KEY when it is not ended
// within its field.
Status parseKey(const char *text, std::string_view &out);

// System name: the folded name, or rc NULL_POINTER / BAD_SYSTEM with the message.
Status parseSystem(const char *text, std::string &out);

// Queue name "QUEUE" or "LIB/QUEUE", folded; unqualified names are in QGPL.
Status parseQueue(const char *text, QueueName &out);

// A user profile: 1 to 10 characters as a queue name part, folded.
bool parseProfile(std::string_view text, std::string &out);

// The text with ASCII letters folded to upper case; other bytes as they are.
std::string foldUpper(std::string_view text);

// The text without trailing blanks.
std::string_view trimTrailingBlanks(std::string_view text);

// The text, with bytes outside printable ASCII shown as '?', for messages.
std::string printable(std::string_view text);

} // namespace zovdq

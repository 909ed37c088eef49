// json_answer.h: the answers of zovdq --json: one JSON object per request
// on standard output, with its return code and the host's message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zovdq_tool {

// Whether the subcommand answers in JSON (its --json was given).
void setJsonAnswers(bool on);
bool jsonAnswers();

// Data as base64 (RFC 4648, padded).
std::string base64(std::string_view data);

// The JSON members of an entry: "length", "data" (base64), "text" (the
// data as a JSON string, only when every byte of it is a printable
// Windows-1252 character, tab, carriage return or line feed), "key" (for
// a keyed queue's entry) and "sender" (job, user, number and profile with
// their trailing blanks trimmed; null without sender information).
std::string entryMembers(std::string_view data, const std::string *key, const char *senderInfo);

// Writes {"rc":rc,"message":...,members} on standard output, the message
// being the host's last message for the system (none for an empty system).
void writeAnswer(const std::string &system, int16_t rc, const std::string &members = "");

} // namespace zovdq_tool

// names.cpp: name rules of the host.
#include "zovdq/names.h"

#include "zovdq/zovdq.h"

#include <cstring>

namespace zovdq {
namespace {

bool asciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool asciiDigit(char c) {
    return c >= '0' && c <= '9';
}
char upper(char c) {
    // Works on ASCII only, whatever the locale; other bytes pass through unchanged.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// One part of a queue name, or a user profile.
bool parsePart(std::string_view text, std::string &out) {
    // A digit, '_' or '.' may follow but not lead. The result is built while checking, so after a
    // refusal it may hold a beginning: "ab-c" leaves "AB".
    if (text.empty() || text.size() > 10)
        return false;
    char first = text[0];
    if (!asciiLetter(first) && first != '$' && first != '#' && first != '@')
        return false;
    out.clear();
    for (char c : text) {
        if (!asciiLetter(c) && !asciiDigit(c) && c != '$' && c != '#' && c != '@' && c != '_' &&
            c != '.')
            return false;
        out += upper(c);
    }
    return true;
}

} // namespace

bool boundedText(const char *p, std::size_t field, std::string_view &out) {
    std::size_t n = strnlen(p, field);
    // No NUL within the field means the text is not ended there, and nothing past the field is
    // read. A field of 11 bytes thus takes at most 10 characters. The view points into the
    // caller's memory and lasts only as long as that does.
    if (n == field)
        return false;
    out = std::string_view(p, n);
    return true;
}

std::string foldUpper(std::string_view text) {
    std::string out(text);
    for (char &c : out)
        c = upper(c);
    return out;
}

std::string_view trimTrailingBlanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

std::string printable(std::string_view text) {
    std::string out;
    // Bytes of 0x80 and above fail this test whether char is signed or not, so each one becomes
    // its own '?'.
    for (char c : text)
        out += (c >= 0x20 && c < 0x7f) ? c : '?';
    return out;
}

namespace {

// Reads a name text within its field, without its trailing blanks: rc
// NULL_POINTER or `rc` with the message when it cannot be read, which says
// that it is longer than `longest` characters.
Status readName(const char *text, std::size_t field, std::size_t longest, int16_t rc,
                const char *what, std::string_view &raw, std::string_view &name) {
    if (!text)
        return status(ZOVDQ_RC_NULL_POINTER, std::string("No ") + what + " was given.");
    if (!boundedText(text, field, raw)) {
        std::string subject = what;
        // The description is written for the middle of a sentence; here it begins one, so "system
        // name" becomes "System name".
        subject[0] = upper(subject[0]);
        return status(rc, subject + " is longer than " + std::to_string(longest) + " characters.");
    }
    // The untrimmed text is handed back as well, because the callers quote it in their messages.
    name = trimTrailingBlanks(raw);
    return {};
}

} // namespace

Status parseKey(const char *text, std::string_view &out) {
    if (!text)
        return status(ZOVDQ_RC_NULL_POINTER, "No key was given.");
    // Trailing blanks are kept, unlike in names, so "A" and "A " are different keys.
    if (!boundedText(text, kKeyField, out))
        return status(ZOVDQ_RC_BAD_KEY, "Key is not ended within 300 bytes.");
    return {};
}

Status parseSystem(const char *text, std::string &out) {
    std::string_view raw, name;
    if (Status st = readName(text, kSystemField, kSystemLongest, ZOVDQ_RC_BAD_SYSTEM, "system name",
                             raw, name);
        !st.ok())
        return st;
    // The length is checked after trimming, so blanks at the end do not count. resolveHost builds
    // a file name from the result, and with no '/' and no leading '.' it stays one plain name
    // within the data directory.
    bool valid = !name.empty() && name.size() <= kSystemLongest && name[0] != '.';
    out.clear();
    for (std::size_t i = 0; valid && i < name.size(); ++i) {
        char c = name[i];
        valid = asciiLetter(c) || asciiDigit(c) || c == '_' || c == '-' || c == '.';
        out += upper(c);
    }
    if (!valid)
        return status(ZOVDQ_RC_BAD_SYSTEM, "System name '" + printable(raw) +
                                               "' is not valid: 1 to 19 letters, digits, "
                                               "'_', '-' or '.', not starting with '.'.");
    return {};
}

Status parseQueue(const char *text, QueueName &out) {
    std::string_view raw, name;
    // Up to the field's end: a short name may have trailing blanks.
    if (Status st = readName(text, kQueueField, kQueueField - 1, ZOVDQ_RC_BAD_QUEUE,
                             "data queue name", raw, name);
        !st.ok())
        return st;
    std::string_view library = "QGPL";
    // Only the first slash divides: "A/B/C" gives library "A" and name "B/C", which parsePart
    // refuses for its slash. "/Q" gives an empty library and is refused too; the default stands
    // only when there is no slash.
    std::size_t slash = name.find('/');
    if (slash != std::string_view::npos) {
        library = name.substr(0, slash);
        name = name.substr(slash + 1);
    }
    // The library is stored before the name is checked, so the output is usable only when the
    // status is ok.
    if (!parsePart(library, out.library) || !parsePart(name, out.name))
        return status(ZOVDQ_RC_BAD_QUEUE, "Data queue name '" + printable(raw) +
                                              "' is not valid: QUEUE or LIBRARY/QUEUE, "
                                              "each 1 to 10 characters.");
    return {};
}

bool parseProfile(std::string_view text, std::string &out) {
    return parsePart(text, out);
}

} // namespace zovdq

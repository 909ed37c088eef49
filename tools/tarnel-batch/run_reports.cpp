// run_reports.cpp: JUnit XML and JSON reports of a batch run.
#include "tools/tarnel-batch/run_reports.h"

#include "tools/common/json_string.h"
#include "tools/tarnel-batch/run_results.h"

#include <cstdint>
#include <string>
#include <unistd.h>

namespace {

// A text (UTF-8) for an XML attribute or element. The characters XML 1.0
// cannot hold (controls other than tab, line feed and carriage return)
// stand as \xNN.
std::string Xml(const std::string &text) {
    std::string out;
    for (char ch : text) {
        // Unsigned, because where char is signed a UTF-8 byte such as 0xC3 would be negative, pass
        // the test for c < 0x20 below and be escaped as a control.
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        // Tab, line feed and carriage return go out as character references: an XML parser turns
        // literal ones in an attribute value into spaces, while references keep them.
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default:
            if (c < 0x20) {
                // Room for four characters and the NUL: byte 0x07 becomes \x07.
                char escaped[5];
                std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
                out += escaped;
            } else {
                out += ch;
            }
        }
    }
    return out;
}

// Gives plain decimal text with six places, 1.5 as "1.500000", which the JSON report can use
// unquoted as a number.
std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", s);
    return text;
}

// Chosen by argument type for the per-request times: 1234567 nanoseconds become 0.001234567 s and
// print as "0.001235".
std::string Seconds(int64_t nanoseconds) {
    return Seconds(static_cast<double>(nanoseconds) / 1e9);
}

// Counts only requests that ran and missed their expected code. Unreadable lines are not in it;
// both reports give those as errors.
int Failures() {
    int n = 0;
    for (const VariationResult &v : Variations()) {
        n += v.passed() ? 0 : 1;
    }
    return n;
}

std::string Host_Name() {
    char name[256] = {};
    // The last byte is withheld from the call and stays 0 from the initializer, so a name cut to
    // fit still ends in a NUL. A failed call or an empty name gives "localhost".
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == 0) {
        return "localhost";
    }
    return name;
}

// What a failed variation got and expected.
std::string Outcome(const VariationResult &v) {
    return "RC = " + std::to_string(v.rc) + ", expected " + std::to_string(v.expected);
}

// Written text may still sit in the stream's buffer, so a full disk can show only at the flush.
// The error flag stays set after an earlier failed write, which is why the writers need not check
// each fprintf. The stream stays open for the caller to close.
bool Ended(std::FILE *out) {
    return std::fflush(out) == 0 && !std::ferror(out);
}

} // namespace

bool Write_Junit(std::FILE *out, const RunReport &report) {
    const auto &variations = Variations();
    const auto &faults = Line_Faults();
    // An unreadable line counts as a test too, because it gets a testcase of its own below: 10
    // variations and 2 unreadable lines give tests 12 and errors 2.
    const std::string tests = std::to_string(variations.size() + faults.size());
    const std::string failures = std::to_string(Failures());
    const std::string errors = std::to_string(faults.size());
    const std::string time = Seconds(report.seconds);
    std::fprintf(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    std::fprintf(out, "<testsuites tests=\"%s\" failures=\"%s\" errors=\"%s\" time=\"%s\">\n",
                 tests.c_str(), failures.c_str(), errors.c_str(), time.c_str());
    // The strings made in the argument list live until the call returns, so their c_str() pointers
    // hold for the whole fprintf.
    std::fprintf(out,
                 "  <testsuite name=\"%s\" tests=\"%s\" failures=\"%s\" errors=\"%s\" "
                 "skipped=\"0\" time=\"%s\" timestamp=\"%s\" hostname=\"%s\">\n",
                 Xml(report.batchFile).c_str(), tests.c_str(), failures.c_str(), errors.c_str(),
                 time.c_str(), report.started.c_str(), Xml(Host_Name()).c_str());
    std::fputs("    <properties/>\n", out);
    for (const VariationResult &v : variations) {
        // The start tag is left open here: a passed variation closes it as an empty element, a
        // failed one goes on with a failure element and needs its own end tag.
        std::fprintf(out, "    <testcase name=\"%s\" classname=\"%s\" time=\"%s\"",
                     Xml(Variation_Name(v)).c_str(), Xml(v.command).c_str(),
                     Seconds(v.nanoseconds).c_str());
        if (v.passed()) {
            std::fputs("/>\n", out);
            continue;
        }
        std::fprintf(out, ">\n      <failure message=\"%s\" type=\"RC\">%s</failure>\n",
                     Xml(Outcome(v)).c_str(), Xml(v.message).c_str());
        std::fputs("    </testcase>\n", out);
    }
    for (const LineFault &f : faults) {
        // Stands in for a blank test id as the testcase's name. The error's text starts with it in
        // either case, so an unreadable line can be found by number even when it has an id.
        const std::string name = "line " + std::to_string(f.line);
        std::fprintf(out,
                     "    <testcase name=\"%s\" classname=\"unreadable line\" time=\"0\">\n"
                     "      <error message=\"%s\" type=\"unreadable line\">%s%s%s</error>\n"
                     "    </testcase>\n",
                     Xml(f.testid.empty() ? name : f.testid).c_str(), Xml(f.reason).c_str(),
                     Xml(name).c_str(), f.testid.empty() ? "" : " ", Xml(f.testid).c_str());
    }
    std::fputs("    <system-out/>\n    <system-err/>\n  </testsuite>\n</testsuites>\n", out);
    return Ended(out);
}

bool Write_Json(std::FILE *out, const RunReport &report) {
    using tools::Json_String;
    // The format puts no quotes around the Json_String values, which bring their own. The start
    // time is quoted here and goes in unescaped, so it must hold no quote or backslash.
    std::fprintf(out,
                 "{\"batch_file\":%s,\"started\":\"%s\",\"tests\":%zu,\"failures\":%d,"
                 "\"errors\":%zu,\"time\":%s,\n\"variations\":[",
                 Json_String(report.batchFile).c_str(), report.started.c_str(),
                 Variations().size() + Line_Faults().size(), Failures(), Line_Faults().size(),
                 Seconds(report.seconds).c_str());
    // Written before each element and changed to a comma form after the first, so no comma trails
    // the last element and a run without variations still gives a valid empty array.
    const char *separator = "\n ";
    for (const VariationResult &v : Variations()) {
        std::fprintf(out,
                     "%s{\"line\":%d,\"test_id\":%s,\"command\":%s,\"rc\":%d,\"expected\":%d,"
                     "\"passed\":%s,\"time\":%s,\"message\":%s}",
                     separator, v.line, Json_String(v.testid).c_str(),
                     Json_String(v.command).c_str(), v.rc, v.expected,
                     v.passed() ? "true" : "false", Seconds(v.nanoseconds).c_str(),
                     v.passed() ? "null" : Json_String(v.message).c_str());
        separator = ",\n ";
    }
    std::fputs("],\n\"unreadable_lines\":[", out);
    // Back to the form without a comma, or the first unreadable line would follow "[" with a comma
    // whenever a variation was written.
    separator = "\n ";
    for (const LineFault &f : Line_Faults()) {
        std::fprintf(out, "%s{\"line\":%d,\"test_id\":%s,\"reason\":%s}", separator, f.line,
                     Json_String(f.testid).c_str(), Json_String(f.reason).c_str());
        separator = ",\n ";
    }
    std::fputs("]}\n", out);
    return Ended(out);
}

// The library exports the functions of its header and nothing else.
#include "tests/zovdq/process.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

// Runs nm over the built library's dynamic symbol table and compares the names it defines with a
// fixed list, so a change to the exported interface has to be made here too.
TEST(ExportsTest, OnlyTheFunctionsOfItsHeader) {
    ProcessResult r = runProcess({"/usr/bin/nm", "-D", "--defined-only", ZOVDQ_LIBRARY});
    ASSERT_EQ(r.status, 0) << r.err;
    std::set<std::string> symbols;
    std::istringstream lines(r.out);
    std::string address, type, name;
    // With --defined-only each symbol prints as three words, address, type and name, so reading by
    // threes stays in step.
    while (lines >> address >> type >> name)
        symbols.insert(name);
    const std::set<std::string> expected = {
        "ZOVDQ_CREATE",         "ZOVDQ_CREATEKEYED",
        "ZOVDQ_CLEAR",          "ZOVDQ_DELETE",
        "ZOVDQ_SEND",           "ZOVDQ_PUT",
        "ZOVDQ_SENDKEYED",      "ZOVDQ_PUTKEYED",
        "ZOVDQ_RECEIVE",        "ZOVDQ_RECEIVEREQUEST",
        "ZOVDQ_RECEIVEKEYED",   "ZOVDQ_RECEIVEREQUESTKEYED",
        "ZOVDQ_RECEIVEDATA",    "ZOVDQ_RECEIVEDATAKEYED",
        "ZOVDQ_CANCELREQUEST",  "ZOVDQ_CANCELREQUESTKEYED",
        "ZOVDQ_QUERY",          "ZOVDQ_SETMODE",
        "ZOVDQ_GETMESSAGE",     "ZOVDQ_STOP",
        "ZOVDQ_GETCAPABILITY",  "ZOVDQ_RELEASEAREA",
        "ZOVDQ_LISTQUEUES",     "ZOVDQ_BROWSE",
        "ZOVDQ_GETMESSAGETEXT",
    };
    // Set equality fails both ways, on a name missing and on one extra, whatever order nm prints.
    EXPECT_EQ(symbols, expected);
}

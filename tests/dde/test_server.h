// test_server.h: a DDE server window inside the test process.
//
// The layer's initiate reaches every top-level window of this process, so
// a hidden window here can answer the program as a server in another
// process would. It keeps what it receives (with the names of the atoms
// and the bytes of the blocks as they arrived) and answers as the test
// sets it, following the protocol's rules on who frees what.
#pragma once

#include "platform/win16.h"

#include <functional>
#include <string>
#include <vector>

struct Received {
    UINT msg = 0;
    HWND from = 0;
    WORD low = 0, high = 0;
    std::string item;    // name of the item atom, if the message has one
    std::string block;   // the bytes of the block, if the message has one
    UINT blockFlags = 0; // GlobalFlags of that block on arrival
};

class TestServer {
  public:
    // A server for application `app` (any topic).
    explicit TestServer(const char *app = "TESTSRV");
    ~TestServer();

    HWND hwnd() const { return hwnd_; }
    const std::vector<Received> &received() const { return received_; }
    // Messages of one kind received so far.
    std::vector<Received> Of(UINT msg) const;

    // How the server answers. Requests, pokes, advises, unadvises and
    // executes get an acknowledgement with `status` unless `answer` is
    // set, which then decides (and may keep the message unanswered);
    // a request with a positive status is answered with `data`.
    WORD status = 0x8000;
    std::string data = "HELLO";
    WORD dataFlags = 0x3000; // fRelease | fResponse
    std::function<void(const Received &)> answer;

    // Posts a data message of `value` (bytes as given, no NUL added) for
    // `item` with the flags word `flags` to the program.
    void PostData(const std::string &item, const std::string &value, WORD flags) const;
    // Posts an acknowledgement to the program; with execute, high is the
    // command block, else the atom of `item`.
    void PostAck(WORD ackStatus, const std::string &item) const;
    void PostTerminate() const;

    HWND client = 0; // the window that initiated

  private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
    void DefaultAnswer(const Received &r);

    std::string app_;
    HWND hwnd_ = 0;
    std::vector<Received> received_;
};

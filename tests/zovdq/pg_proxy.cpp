// pg_proxy.cpp: the dropping proxy. One thread polls the listening socket
// and every relayed connection. It reads the server's side as PostgreSQL's
// messages (a type byte and a length), so that it knows where an answer ends:
// at a ReadyForQuery ('Z') message. What a client does not read yet waits in
// the proxy, so that one client that reads late holds no other up.
#include "tests/zovdq/pg_proxy.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

sockaddr_un address(const std::string &path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The terminating NUL needs a byte too: with Linux's 108-byte field, a path of 107 characters
    // still fits and one of 108 is refused.
    if (path.size() >= sizeof addr.sun_path)
        throw std::runtime_error("socket path too long: " + path);
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return addr;
}

// One write may take only part of the bytes, so it goes on from where the last one stopped. False
// means that the other side can no longer be written to.
bool writeAll(int fd, const char *p, std::size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// A relayed connection and where the server's current message stands.
struct Link {
    int client, server;
    std::string header;   // the current message's type and length, while incomplete
    std::size_t rest = 0; // bytes of the current message's body still to come
    std::string held;     // the server's bytes not forwarded yet (a drop is armed)
    std::string unread;   // the server's bytes forwarded that the client did not take yet
};

// Forwards bytes to the link's client, as far as it takes them now (its
// socket does not block); false when the client is gone.
bool toClient(Link &link, const char *p, std::size_t n) {
    link.unread.append(p, n);
    while (!link.unread.empty()) {
        ssize_t w = write(link.client, link.unread.data(), link.unread.size());
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (w <= 0)
            return false;
        link.unread.erase(0, static_cast<std::size_t>(w));
    }
    return true;
}

// The offsets just past each ReadyForQuery message that ends in `chunk`.
std::vector<std::size_t> answerEnds(Link &link, const char *chunk, std::size_t n) {
    std::vector<std::size_t> ends;
    // A read can end anywhere, even inside the five header bytes, so the position is kept in the
    // link and the next chunk continues from it.
    for (std::size_t i = 0; i < n;) {
        if (link.rest > 0) {
            std::size_t take = std::min(link.rest, n - i);
            link.rest -= take;
            i += take;
            // The type byte is still needed when the body ends, so the header is cleared only
            // after this test.
            if (link.rest == 0 && link.header[0] == 'Z')
                ends.push_back(i);
            if (link.rest == 0)
                link.header.clear();
            continue;
        }
        link.header += chunk[i++];
        if (link.header.size() == 5) {
            // The length is big-endian and counts its own four bytes but not the type. A
            // ReadyForQuery has length 5, which leaves one body byte to come.
            uint32_t length = 0;
            for (int k = 1; k < 5; ++k)
                length = length << 8 | static_cast<unsigned char>(link.header[k]);
            link.rest = length - 4;
            // A message of length 4 has no body and ends here. The branch above would never see
            // it, and its header would run into the next message.
            if (link.rest == 0) {
                if (link.header[0] == 'Z')
                    ends.push_back(i);
                link.header.clear();
            }
        }
    }
    return ends;
}

} // namespace

// libpq looks for a socket of this name in the folder given as host, with 5432 as the default
// port. That is why a client needs only another folder to go through the proxy.
PgProxy::PgProxy(const std::string &socket, const std::string &folder)
    : socket_(socket + "/.s.PGSQL.5432"), path_(folder + "/.s.PGSQL.5432") {
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr = address(path_);
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        listen(listener_, 16) != 0 || pipe(wake_) != 0)
        throw std::runtime_error("the proxy cannot listen on " + path_);
    // Started last, as the thread uses the listener and the pipe from its first step.
    thread_ = std::thread([this] { serve(); });
}

PgProxy::~PgProxy() {
    char byte = 0;
    // The byte wakes the thread from its endless poll. It is joined before the descriptors are
    // closed, so that it never polls a closed one.
    if (write(wake_[1], &byte, 1) == 1)
        thread_.join();
    else
        thread_.detach();
    close(listener_);
    close(wake_[0]);
    close(wake_[1]);
    // Closing a Unix socket leaves its name in the folder.
    unlink(path_.c_str());
}

void PgProxy::arm(Mode mode, int pass) {
    // The count is stored before the mode, so a thread that sees the mode also sees its count.
    pass_ = pass;
    armed_ = mode;
}

void PgProxy::serve() {
    std::vector<Link> links;
    auto drop = [&](std::size_t i) {
        close(links[i].client);
        close(links[i].server);
        links.erase(links.begin() + static_cast<long>(i));
    };
    for (;;) {
        std::vector<pollfd> fds = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const Link &l : links) {
            fds.push_back(
                {l.client, static_cast<short>(POLLIN | (l.unread.empty() ? 0 : POLLOUT)), 0});
            fds.push_back({l.server, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un addr = address(socket_);
            if (client >= 0 && server >= 0 &&
                connect(server, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) {
                links.push_back({client, server, {}, 0, {}, {}});
            } else {
                close(client);
                close(server);
            }
            continue; // the links changed: poll them again
        }
        for (std::size_t i = 0; i < links.size(); ++i) {
            const pollfd &fromClient = fds[2 + 2 * i], &fromServer = fds[3 + 2 * i];
            char buf[65536];
            Link &link = links[i];
            if ((fromClient.revents & POLLOUT) && !toClient(link, "", 0)) {
                drop(i);
                break;
            }
            if (fromClient.revents & ~POLLOUT) {
                ssize_t n = read(link.client, buf, sizeof buf);
                bool none = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
                if (!none && (n <= 0 || armed_ == kDropRequest ||
                              !writeAll(link.server, buf, static_cast<std::size_t>(n)))) {
                    if (n > 0)
                        armed_ = kNone;
                    drop(i);
                    break;
                }
            }
            if (fromServer.revents) {
                ssize_t n = read(link.server, buf, sizeof buf);
                if (n <= 0) {
                    drop(i);
                    break;
                }
                std::vector<std::size_t> ends = answerEnds(link, buf, static_cast<std::size_t>(n));
                answers_ += static_cast<long>(ends.size());
                if (armed_ != kDropAnswer) {
                    if (!toClient(link, buf, static_cast<std::size_t>(n))) {
                        drop(i);
                        break;
                    }
                    continue;
                }
                std::size_t base = link.held.size();
                link.held.append(buf, static_cast<std::size_t>(n));
                bool gone = false;
                std::size_t sent = 0;
                for (std::size_t end : ends) {
                    if (pass_ == 0) {
                        armed_ = kNone; // the answer the client never gets
                        gone = true;
                        break;
                    }
                    --pass_;
                    toClient(link, link.held.data() + sent, base + end - sent);
                    sent = base + end;
                }
                if (gone) {
                    drop(i);
                    break;
                }
                link.held.erase(0, sent);
            }
        }
    }
    for (Link &l : links) {
        close(l.client);
        close(l.server);
    }
}

/*
 * Relays TCP between loopback clients and a target on one jthread running a ppoll loop. The loop
 * watches a listener, an eventfd used only to wake it, and two sockets per connection. Each
 * Connection has two Directions, and each Direction queues read bytes as Chunks stamped with the
 * time they are due. Every pass writes what is due, drops finished or failed connections, polls
 * with a timeout set by the earliest due chunk, then reads, unblocks writers and accepts. The
 * destructor requests stop and writes the eventfd so the loop leaves ppoll and ends.
 */
#include "bench/DelayProxy.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// errno is read when the exception is built, so this must be called straight after the failing
// call.
[[noreturn]] void fail(const char *what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// A file descriptor, closed with its owner.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { reset(); }
    // A moved-from Fd holds -1, so only one owner ever closes a descriptor.
    Fd(Fd &&o) noexcept : m_fd(std::exchange(o.m_fd, -1)) {}
    Fd &operator=(Fd &&o) noexcept {
        if (this != &o) {
            reset();
            m_fd = std::exchange(o.m_fd, -1);
        }
        return *this;
    }
    int get() const noexcept { return m_fd; }
    explicit operator bool() const noexcept { return m_fd >= 0; }
    void reset() noexcept {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

void setNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        fail("fcntl");
}

// The relay decides when bytes leave: the kernel must not hold small writes back (Nagle).
void setNoDelay(int fd) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

sockaddr_in address(const std::string &host, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    // inet_pton returns 0 without setting errno for text that is not a dotted IPv4 address, hence
    // EINVAL is set by hand.
    if (::inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1) {
        errno = EINVAL;
        fail("inet_pton");
    }
    return a;
}

// Bytes read at once; with a bandwidth limit they leave in slices of this size, each when the
// link has carried the ones before it.
constexpr std::size_t kReadSize = 64 * 1024;
constexpr std::size_t kSlice = 4 * 1024;
// A direction stops reading while it holds this much, so that the sender feels the slow link
// through TCP's own flow control instead of filling the relay's memory.
constexpr std::size_t kMaxQueued = 4 * 1024 * 1024;

struct Chunk {
    Clock::time_point due;
    std::vector<char> bytes;
    // Bytes of this chunk already written, for sends that took only part of it.
    std::size_t sent = 0;
};

// One direction of a connection: what was read from one socket and waits to be written to the
// other.
struct Direction {
    std::deque<Chunk> queue;
    // Unsent bytes across the queue; it drops by each partial send, not per chunk.
    std::size_t queued = 0;
    // When the simulated link finishes carrying the last queued slice; only used with a bandwidth.
    Clock::time_point linkFree{};
    bool readClosed = false; // the sender shut its side
    bool writeShut = false;  // and everything it sent has been passed on
    bool blocked = false;    // the receiver's socket is full: wait for POLLOUT

    bool done() const { return readClosed && writeShut; }
};

struct Connection {
    Fd client, server;
    Direction toServer, toClient;
    // Direction of the latest burst, used to count turnarounds.
    enum class Last { None, ToServer, ToClient } last = Last::None;
    // A failed connection is removed on the loop's next pass, closing both sockets.
    bool failed = false;
};

} // namespace

struct DelayProxy::Loop {
    Fd listener;
    Fd wake;
    sockaddr_in target{};
    std::vector<std::unique_ptr<Connection>> connections;
};

DelayProxy::DelayProxy(std::string targetHost, std::uint16_t targetPort, std::uint16_t listenPort)
    : m_loop(std::make_unique<Loop>()) {
    m_loop->target = address(targetHost, targetPort);
    m_loop->listener = Fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!m_loop->listener)
        fail("socket");
    const int one = 1;
    ::setsockopt(m_loop->listener.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in local = address("127.0.0.1", listenPort);
    if (::bind(m_loop->listener.get(), reinterpret_cast<sockaddr *>(&local), sizeof local) < 0)
        fail("bind");
    if (::listen(m_loop->listener.get(), 16) < 0)
        fail("listen");
    socklen_t len = sizeof local;
    if (::getsockname(m_loop->listener.get(), reinterpret_cast<sockaddr *>(&local), &len) < 0)
        fail("getsockname");
    // With listenPort 0 the kernel picks the port, and getsockname reads it back.
    m_port = ntohs(local.sin_port);
    setNonBlocking(m_loop->listener.get());
    m_loop->wake = Fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!m_loop->wake)
        fail("eventfd");
    // The thread starts last, so Loop is complete before run reads it.
    m_thread = std::jthread([this](std::stop_token stop) { run(stop); });
}

DelayProxy::~DelayProxy() {
    m_thread.request_stop();
    const std::uint64_t one = 1;
    // request_stop alone cannot wake a ppoll with no timeout; the eventfd write makes it readable.
    [[maybe_unused]] const ssize_t n = ::write(m_loop->wake.get(), &one, sizeof one);
    if (m_thread.joinable())
        m_thread.join();
}

DelayProxy::Counters DelayProxy::counters() const noexcept {
    return {m_turnarounds.load(), m_bytesToServer.load(), m_bytesToClient.load(),
            m_connections.load()};
}

// Each counter is cleared on its own, so a concurrent counters() may see some cleared and some
// not.
void DelayProxy::resetCounters() noexcept {
    m_turnarounds = 0;
    m_bytesToServer = 0;
    m_bytesToClient = 0;
    m_connections = 0;
}

void DelayProxy::run(std::stop_token stop) {
    Loop &loop = *m_loop;

    // Queues what was read, each slice with the time it reaches the far side.
    const auto enqueue = [this](Direction &d, const char *data, std::size_t n) {
        // Example: 10000 bytes read at 1000000 B/s with a 10 ms delay on an idle link make slices
        // of 4096, 4096 and 1808 bytes. linkFree advances by 4.096, 4.096 and 1.808 ms, giving due
        // times of 14.096, 18.192 and 20 ms from now. Without a rate, the 10000 bytes form one
        // chunk due at 10 ms.
        const Clock::time_point now = Clock::now();
        const auto delay = std::chrono::microseconds(m_delayUs.load());
        const std::int64_t rate = m_bandwidth.load();
        const std::size_t slice = rate > 0 ? kSlice : n;
        for (std::size_t at = 0; at < n; at += slice) {
            const std::size_t len = std::min(slice, n - at);
            Clock::time_point due = now + delay;
            if (rate > 0) {
                // Starting from now when the link is idle stops idle time from building up credit
                // for a later burst.
                d.linkFree = std::max(d.linkFree, now) +
                             std::chrono::nanoseconds(std::int64_t(len) * 1'000'000'000 / rate);
                due = d.linkFree + delay;
            }
            d.queue.push_back({due, std::vector<char>(data + at, data + at + len), 0});
            d.queued += len;
        }
    };
    // Writes what is due; false when the receiving socket failed.
    const auto flush = [](Direction &d, int to, Clock::time_point now) {
        // Only the front chunk is ever written, so bytes keep their order even if a delay change
        // makes a later chunk due earlier.
        while (!d.blocked && !d.queue.empty() && d.queue.front().due <= now) {
            Chunk &c = d.queue.front();
            const ssize_t n =
                ::send(to, c.bytes.data() + c.sent, c.bytes.size() - c.sent, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    // The poll set then asks for POLLOUT on this socket, and no further writes are
                    // tried until it comes.
                    d.blocked = true;
                    break;
                }
                if (errno == EINTR)
                    continue;
                return false;
            }
            c.sent += std::size_t(n);
            d.queued -= std::size_t(n);
            if (c.sent == c.bytes.size())
                d.queue.pop_front();
        }
        // The half-close is passed on only after the last byte has left, so the receiver sees
        // end-of-file after all the data.
        if (d.queue.empty() && d.readClosed && !d.writeShut) {
            ::shutdown(to, SHUT_WR);
            d.writeShut = true;
        }
        return true;
    };
    // Reads what arrived; false when the sending socket failed.
    std::vector<char> buffer(kReadSize);
    const auto receive = [&](Connection &c, bool fromClient) {
        Direction &d = fromClient ? c.toServer : c.toClient;
        const int from = fromClient ? c.client.get() : c.server.get();
        for (;;) {
            const ssize_t n = ::recv(from, buffer.data(), buffer.size(), 0);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                // Nothing more to read is not a failure; any other error is.
                return errno == EAGAIN || errno == EWOULDBLOCK;
            }
            if (n == 0) {
                d.readClosed = true;
                return true;
            }
            if (fromClient) {
                m_bytesToServer += n;
                c.last = Connection::Last::ToServer;
            } else {
                m_bytesToClient += n;
                // Only the first server read after a client read counts. A reply spread over three
                // recvs leaves last at ToClient and counts once.
                if (c.last == Connection::Last::ToServer)
                    ++m_turnarounds;
                c.last = Connection::Last::ToClient;
            }
            enqueue(d, buffer.data(), std::size_t(n));
            // Reading stops at the limit; wanted() then leaves POLLIN off until flushing brings
            // the queue below it.
            if (d.queued >= kMaxQueued)
                return true;
        }
    };

    std::vector<pollfd> fds;
    while (!stop.stop_requested()) {
        const Clock::time_point now = Clock::now();
        for (auto &c : loop.connections) {
            if (!flush(c->toServer, c->server.get(), now) ||
                !flush(c->toClient, c->client.get(), now))
                c->failed = true;
        }
        // Erasing before the poll set is built keeps fds[2 + 2i] and fds[3 + 2i] matched to
        // connections[i] below.
        std::erase_if(loop.connections, [](const std::unique_ptr<Connection> &c) {
            return c->failed || (c->toServer.done() && c->toClient.done());
        });

        // What to wait for, and until when.
        fds.clear();
        fds.push_back({loop.listener.get(), POLLIN, 0});
        fds.push_back({loop.wake.get(), POLLIN, 0});
        std::optional<Clock::time_point> next;
        // A blocked direction waits for POLLOUT instead of a timeout. Otherwise its front chunk's
        // due time may become the wake-up time.
        const auto wanted = [&](const Direction &in, const Direction &out) {
            short events = 0;
            if (!in.readClosed && in.queued < kMaxQueued)
                events |= POLLIN;
            if (out.blocked)
                events |= POLLOUT;
            else if (!out.queue.empty())
                next = next ? std::min(*next, out.queue.front().due) : out.queue.front().due;
            return events;
        };
        for (auto &c : loop.connections) {
            fds.push_back({c->client.get(), wanted(c->toServer, c->toClient), 0});
            fds.push_back({c->server.get(), wanted(c->toClient, c->toServer), 0});
        }
        timespec timeout{};
        timespec *wait = nullptr;
        if (next) {
            // A chunk already overdue gives 0, so ppoll returns at once.
            const auto ns = std::max<std::int64_t>(
                0,
                std::chrono::duration_cast<std::chrono::nanoseconds>(*next - Clock::now()).count());
            timeout.tv_sec = ns / 1'000'000'000;
            timeout.tv_nsec = ns % 1'000'000'000;
            wait = &timeout;
        }
        if (::ppoll(fds.data(), fds.size(), wait, nullptr) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }

        // Reading the eventfd resets its count, so it does not stay readable on every later pass.
        if (fds[1].revents & POLLIN) {
            std::uint64_t value = 0;
            [[maybe_unused]] const ssize_t n = ::read(loop.wake.get(), &value, sizeof value);
        }
        // Connections first, by their place in fds, before an accept changes the list.
        for (std::size_t i = 0; i < loop.connections.size(); ++i) {
            Connection &c = *loop.connections[i];
            const pollfd &pc = fds[2 + 2 * i];
            const pollfd &ps = fds[3 + 2 * i];
            const short ready = POLLIN | POLLHUP | POLLERR;
            // POLLHUP and POLLERR also lead to a recv, which then reports end-of-file or the
            // error. The events check skips a direction that is closed or full.
            if ((pc.revents & ready) && (pc.events & POLLIN) && !receive(c, true))
                c.failed = true;
            if ((ps.revents & ready) && (ps.events & POLLIN) && !receive(c, false))
                c.failed = true;
            // POLLERR also clears blocked, so the next send meets the error and fails the
            // connection.
            if (pc.revents & (POLLOUT | POLLERR))
                c.toClient.blocked = false;
            if (ps.revents & (POLLOUT | POLLERR))
                c.toServer.blocked = false;
        }
        if (fds[0].revents & POLLIN) {
            for (;;) {
                // The listener is non-blocking, so accept4 fails with EAGAIN once no connections
                // are pending and the loop ends.
                Fd client(::accept4(loop.listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
                if (!client)
                    break;
                Fd server(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
                // Loopback: the connect answers at once, so it may block.
                if (!server || ::connect(server.get(), reinterpret_cast<sockaddr *>(&loop.target),
                                         sizeof loop.target) < 0)
                    continue; // the client sees its connection closed
                // Non-blocking mode is set only after the blocking connect has finished.
                setNonBlocking(client.get());
                setNonBlocking(server.get());
                setNoDelay(client.get());
                setNoDelay(server.get());
                auto c = std::make_unique<Connection>();
                c->client = std::move(client);
                c->server = std::move(server);
                // New connections get poll entries from the next pass on.
                loop.connections.push_back(std::move(c));
                ++m_connections;
            }
        }
    }
}

} // namespace bench

#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace bench {

// A TCP relay on the loopback that plays a slow link between a client and a server: every
// byte read on one side is written to the other one `delay` later (each direction on its own,
// so a reply never waits behind the other direction's traffic), and with a bandwidth each
// direction also queues its bytes behind the ones before them at that many bytes per second,
// as a link's bottleneck does. Bytes pass untouched and in order, whatever the protocol (the
// Firebird wire protocol with its encryption or compression is only bytes here).
//
// It counts turnarounds: a turnaround is a burst from the client followed by a burst from the
// server, so a request-and-reply protocol makes one per round trip, however many packets
// each burst takes. Counted per connection, summed over all, as the bytes arrive here. A
// client that sends a second request without waiting for the first reply (Firebird's client
// does so with deferred frees and with the next rows of a cursor) makes one round trip of the
// two; with a delay the reply cannot come back between them and the count says so, but with
// no delay the reply may slip in between and count once more.
//
// Runs on a thread of its own from construction to destruction; the counters and the link's
// settings may be read and changed from any thread.
class DelayProxy {
public:
    // Listens on 127.0.0.1:`listenPort` (0: a free port, see port()) and relays each
    // connection to `targetHost`:`targetPort` (a numeric IPv4 address). Raises
    // std::system_error when it cannot listen.
    DelayProxy(std::string targetHost, std::uint16_t targetPort, std::uint16_t listenPort = 0);
    ~DelayProxy();
    DelayProxy(const DelayProxy &) = delete;
    DelayProxy &operator=(const DelayProxy &) = delete;

    std::uint16_t port() const noexcept { return m_port; }

    // One-way delay, applied to bytes read from now on.
    void setDelay(std::chrono::microseconds oneWay) noexcept { m_delayUs = oneWay.count(); }
    std::chrono::microseconds delay() const noexcept {
        return std::chrono::microseconds(m_delayUs.load());
    }
    // Bytes per second in each direction; 0 is no limit.
    void setBandwidth(std::int64_t bytesPerSecond) noexcept { m_bandwidth = bytesPerSecond; }
    std::int64_t bandwidth() const noexcept { return m_bandwidth; }

    struct Counters {
        std::int64_t turnarounds = 0;
        std::int64_t bytesToServer = 0;
        std::int64_t bytesToClient = 0;
        std::int64_t connections = 0; // accepted
    };
    Counters counters() const noexcept;
    // Starts the counts again from zero; a connection's last direction is kept, so a reply
    // that comes after the reset to a request sent before it still counts.
    void resetCounters() noexcept;

private:
    struct Loop;
    void run(std::stop_token stop);

    std::unique_ptr<Loop> m_loop;
    std::uint16_t m_port = 0;
    std::atomic<std::int64_t> m_delayUs{0};
    std::atomic<std::int64_t> m_bandwidth{0};
    std::atomic<std::int64_t> m_turnarounds{0};
    std::atomic<std::int64_t> m_bytesToServer{0};
    std::atomic<std::int64_t> m_bytesToClient{0};
    std::atomic<std::int64_t> m_connections{0};
    std::jthread m_thread; // last: it stops and joins before the rest goes
};

} // namespace bench

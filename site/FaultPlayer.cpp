#include "FaultPlayer.h"

#include "ReplyBuilder.h"
#include "SecureRandom.h"
#include "SocketIo.h"

#include <algorithm>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <random>
#include <sys/socket.h>
#include <thread>

namespace {

// Random bytes from a generator seeded anew for each call, so two garbled replies differ.
std::string Garbage(std::size_t size) {
    std::uint64_t seed = 0;
    FillSecureRandom(&seed, sizeof seed);
    std::mt19937_64 random(seed);
    std::string out(size, '\0');
    for (char& c : out) {
        c = static_cast<char>(random() & 0xff);
    }
    // Make sure the reader meets both kinds of byte it must survive.
    for (std::size_t i = 0; i < size; i += 97) {
        // Forced at 0, 97, 194 and so on, 62 places in 6000 bytes. The byte after each is set to
        // 0x80 to 0xff, unless the NUL is the last one.
        out[i] = '\0';
        if (i + 1 < size) {
            out[i + 1] = static_cast<char>(0x80 + (random() & 0x7f));
        }
    }
    return out;
}

// Adds whole filler lines, so the result may run past size by less than one line; a reply that is
// long enough already comes back as it is.
std::string Padded(const std::string& reply, std::size_t size) {
    std::string out = reply;
    static const std::string filler =
        "<p>Featured auctions will appear here shortly. Please stand by.</p>\n";
    while (out.size() < size) {
        out += filler;
    }
    return out;
}

// What an overloaded front end answers in place of the page: the size of the site's own
// short error page, so that only the status tells the two apart.
std::string OverloadedReply(std::size_t size) {
    std::string body =
        "<html><head><title>503 Service Unavailable</title></head><body>\n"
        "<h2>Service Unavailable</h2><p>The server is busy. Please try again later.</p>\n";
    const std::string end = "</body></html>\n";
    std::string reply = BuildReply(503, "text/html", body + end, false);
    // The size counts the head as well as the page. Padding has to sit before the closing tags, so
    // the reply is built again for each 14-byte comment instead of being appended to. A small size
    // leaves the message whole.
    while (reply.size() < size) {
        body += "<!-- busy -->\n";
        reply = BuildReply(503, "text/html", body + end, false);
    }
    return reply;
}

} // namespace

void PlayFault(int fd, const Fault& fault, const std::string& reply,
               const std::atomic<bool>& stop) {
    switch (fault.mode) {
    case FaultMode::Refuse:
        SocketIo::ArmReset(fd);
        return;
    case FaultMode::Silent:
        SocketIo::HoldUntilPeerCloses(fd, fault.holdMs, stop);
        return;
    case FaultMode::Close:
    case FaultMode::Drop:
    case FaultMode::IdleClose: // the poller's, never a request's
        SocketIo::FinishGracefully(fd);
        return;
    case FaultMode::MidReply:
        SocketIo::SendAll(fd, std::string_view(reply).substr(0, reply.size() / 2));
        // Let the half reach the peer before the reset discards what is queued.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        SocketIo::ArmReset(fd);
        return;
    case FaultMode::Truncate:
        SocketIo::SendAll(fd,
                          std::string_view(reply).substr(0, static_cast<std::size_t>(fault.bytes)));
        SocketIo::FinishGracefully(fd);
        return;
    case FaultMode::Flood:
        SocketIo::SendAll(fd, Padded(reply, static_cast<std::size_t>(fault.bytes)));
        SocketIo::HoldUntilPeerCloses(fd, fault.holdMs, stop);
        return;
    case FaultMode::Garble:
        SocketIo::SendAll(fd, Garbage(static_cast<std::size_t>(fault.bytes)));
        SocketIo::FinishGracefully(fd);
        return;
    case FaultMode::Overloaded:
        SocketIo::SendAll(fd, OverloadedReply(static_cast<std::size_t>(fault.bytes)));
        SocketIo::FinishGracefully(fd);
        return;
    case FaultMode::Hold: // already held back; now whole
        SocketIo::SendAll(fd, reply);
        SocketIo::FinishGracefully(fd);
        return;
    case FaultMode::Trickle: {
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        for (char c : reply) {
            if (stop.load() || !SocketIo::SendAll(fd, std::string_view(&c, 1))) {
                break;
            }
            // In slices, so that a stopping site does not wait out a long delay.
            for (std::int64_t left = fault.delayMs; left > 0 && !stop.load(); left -= 50) {
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(std::min<std::int64_t>(left, 50)));
            }
        }
        SocketIo::FinishGracefully(fd);
        return;
    }
    }
}

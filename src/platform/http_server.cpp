/*
 * Serves HTTP/1.1 on one listening socket: an accept thread polls the listener and a wake pipe,
 * admits each new socket into a mutex-guarded list of connections, and starts one thread per
 * connection that loops read_head, parse_head and respond until the connection can carry no
 * further request. A connection thread removes its own entry through end, which closes the socket
 * and moves the thread's handle to `ending`, and join_ended joins those handles at the next
 * admission and at stop. The state lives in a shared Impl that the accept thread and every
 * connection thread also hold, so it outlives the HttpServer handle until the last of them
 * finishes. stop must first set `stopping` and wake the accept thread, then shut every connection
 * down and wait for the list to empty.
 */
#include "platform/http_server.h"

#include "base/ascii.h"
#include "base/url.h"
#include "platform/allocator.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <list>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

namespace tarvelo::http {

namespace {

bool token_character(unsigned char c)
{
    // Letters, digits and the punctuation HTTP allows in a token; method names and header names
    // must consist of these alone.
    return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(char(c)) != std::string_view::npos;
}

// Sends every byte of every buffer; false once the peer is gone, or once a send has
// passed nothing on for the socket's send time-out (the peer stopped reading).
bool send_all(int fd, iovec* parts, int count)
{
    // Loops because sendmsg may pass on only part of the buffers; MSG_NOSIGNAL makes a closed peer
    // fail with an error instead of raising SIGPIPE.
    while (count > 0) {
        msghdr message {};
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<std::size_t>(count);
        ssize_t sent = ::sendmsg(fd, &message, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Drops every buffer that went out whole, then advances into the one cut short. For
        // buffers of 10 and 20 bytes with 15 sent, the first is dropped and the second becomes its
        // last 15 bytes.
        auto left = static_cast<std::size_t>(sent);
        while (count > 0 && left >= parts->iov_len) {
            left -= parts->iov_len;
            ++parts;
            --count;
        }
        if (count > 0) {
            parts->iov_base = static_cast<char*>(parts->iov_base) + left;
            parts->iov_len -= left;
        }
    }
    return true;
}

bool send_text(int fd, std::string_view text)
{
    iovec part { const_cast<char*>(text.data()), text.size() };
    return send_all(fd, &part, 1);
}

// How read_head ended: serve answers 431 for TooLarge, goes on to parse only on Complete, and
// closes the connection unanswered on any other outcome.
enum class HeadOutcome { Complete,
    Closed,
    TooLarge,
    Late,
    Malformed };

// keep_alive starts true and parse_head clears it for HTTP/1.0, for a Connection header holding
// "close", and for a request that announces a body.
struct Head {
    ServerRequest request;
    bool keep_alive { true };
};

// Splits the head (up to and with its blank line) into the request; false when it is not a
// request head this server reads.
bool parse_head(std::string_view text, Head& head)
{
    // Lines end at LF with an optional CR before it; a CR anywhere else rejects the whole head.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.find('\r') != std::string_view::npos)
            return false; // a bare CR
        lines.push_back(line);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    if (!lines.empty() && lines.back().empty())
        lines.pop_back(); // the blank line that ends the head
    if (lines.empty())
        return false;
    auto request_line = lines.front();
    // The method runs up to the first space and the version follows the last, so the target is
    // everything between them and may not itself hold a space or tab.
    auto first_space = request_line.find(' ');
    auto last_space = request_line.rfind(' ');
    if (first_space == std::string_view::npos || last_space == first_space)
        return false;
    auto method = request_line.substr(0, first_space);
    auto target = request_line.substr(first_space + 1, last_space - first_space - 1);
    auto version = request_line.substr(last_space + 1);
    if (method.empty() || !std::ranges::all_of(method, [](char c) { return token_character(static_cast<unsigned char>(c)); }))
        return false;
    // Only origin-form targets starting with '/' are accepted; absolute URLs and "*" are refused
    // with 400.
    if (target.empty() || target.front() != '/' || target.find_first_of(" \t") != std::string_view::npos)
        return false;
    // HTTP/1.0 always closes after the reply, whatever its Connection header says.
    if (version == "HTTP/1.0")
        head.keep_alive = false;
    else if (version != "HTTP/1.1")
        return false;

    auto& request = head.request;
    request.method = std::string(method);
    auto question = target.find('?');
    request.path = std::string(target.substr(0, question));
    if (question != std::string_view::npos) {
        auto query = target.substr(question + 1);
        // Pairs are split on '&' and empty ones skipped, so "a=1&&b" yields a="1" and b="".
        // try_emplace keeps the first value of a repeated key.
        while (!query.empty()) {
            auto amp = query.find('&');
            auto pair = query.substr(0, amp);
            query.remove_prefix(amp == std::string_view::npos ? query.size() : amp + 1);
            if (pair.empty())
                continue;
            auto equals = pair.find('=');
            auto key = url::percent_decode(pair.substr(0, equals), url::PlusSign::MeansSpace);
            auto value = equals == std::string_view::npos ? std::string() : url::percent_decode(pair.substr(equals + 1), url::PlusSign::MeansSpace);
            request.query.try_emplace(std::move(key), std::move(value));
        }
    }
    for (auto line : std::span(lines).subspan(1)) {
        auto colon = line.find(':');
        // Each header name must be a non-empty token; a folded continuation line fails here
        // because it begins with a blank.
        if (colon == std::string_view::npos || !valid_header_name(line.substr(0, colon)))
            return false; // a folded line starts with a blank, which no name holds
        auto value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.remove_suffix(1);
        if (!valid_header_value(value))
            return false;
        request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    for (auto const& [name, value] : request.headers) {
        // Any Connection value containing "close", matched without regard to case, ends the
        // connection after this reply.
        if (same_header_name(name, "Connection")) {
            if (ascii::lower(value).find("close") != std::string::npos)
                head.keep_alive = false;
        }
        // No route reads a body: a request that brings one is answered and the
        // connection closed, so its body is never read as a request.
        if (same_header_name(name, "Transfer-Encoding") || (same_header_name(name, "Content-Length") && value != "0"))
            head.keep_alive = false;
    }
    return true;
}

}

char const* const connection_thread_name = "http-connection";

// Rejects bytes below 0x20 other than tab, and DEL, so a CR or LF in a value can never split a
// reply into extra header lines; bytes from 0x80 upward pass.
bool valid_header_value(std::string_view value)
{
    return std::ranges::none_of(value, [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7F;
    });
}

bool valid_header_name(std::string_view name)
{
    return !name.empty() && std::ranges::all_of(name, [](char c) { return token_character(static_cast<unsigned char>(c)); });
}

std::string ServerRequest::header(std::string_view name) const
{
    auto const* value = find_header(headers, name);
    return value ? *value : std::string();
}

bool ServerRequest::has_header(std::string_view name) const
{
    return header_count(name) > 0;
}

std::size_t ServerRequest::header_count(std::string_view name) const
{
    // Names are compared as same_header_name compares them, so "content-type" and "Content-Type"
    // count as the same header.
    return static_cast<std::size_t>(std::ranges::count_if(headers, [&](auto const& entry) { return same_header_name(entry.first, name); }));
}

std::string ServerRequest::query_value(std::string const& key, std::string const& fallback) const
{
    auto found = query.find(key);
    return found == query.end() ? fallback : found->second;
}

// Shared by the HttpServer handle, the accept thread and each connection thread through
// shared_from_this; the mutex guards connections, ending, stopping and report_failure.
struct HttpServer::Impl : std::enable_shared_from_this<HttpServer::Impl> {
    using Clock = std::chrono::steady_clock;

    // awaiting_head and waiting_since let admit find the connection that has waited longest for a
    // head; shut keeps shutdown from running twice on one socket.
    struct Connection {
        int fd;
        bool awaiting_head { true };
        Clock::time_point waiting_since { Clock::now() };
        bool shut { false };
        std::thread thread; // the one serving it; set under `mutex` as it starts
    };

    ServerLimits limits;
    std::map<std::string, Route, std::less<>> routes;
    Gate request_gate;
    std::function<void(std::string const&)> report_failure;

    int listener { -1 };
    int wake[2] { -1, -1 };
    std::thread accept_thread;
    bool stopping { false };
    std::mutex mutex;
    std::condition_variable all_ended;
    std::list<Connection> connections; // under `mutex`, with every thread that serves one
    // Threads whose connection has ended, still finishing (the allocator's and the TLS
    // library's per-thread clean-up run after `end`): joined when the next connection
    // comes and at `stop`, so none is still running once the server has stopped.
    std::vector<std::thread> ending; // under `mutex`

    // Runs only once the last holder of the state has released it, after every thread that used
    // these descriptors has finished.
    ~Impl()
    {
        for (int fd : { listener, wake[0], wake[1] }) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    // Only shuts the socket down, so the serving thread's poll or recv returns and that thread
    // ends by itself; the descriptor stays open until end closes it, so its number cannot be
    // reused while the thread still holds it.
    void shut_down(Connection& connection)
    {
        if (!connection.shut)
            ::shutdown(connection.fd, SHUT_RDWR);
        connection.shut = true;
    }

    void accept_loop()
    {
        for (;;) {
            pollfd waits[2] { { listener, POLLIN, 0 }, { wake[0], POLLIN, 0 } };
            if (::poll(waits, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                fail("the server stopped serving");
                return;
            }
            // A readable wake pipe means stop has begun; the listener is not accepted from again.
            if (waits[1].revents != 0)
                return;
            int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                // Out of descriptors or memory: a 10 ms pause on the wake pipe keeps the loop from
                // spinning while it still notices stop at once.
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    // No descriptor to spare: wait for one to come back, or for stop.
                    pollfd pause { wake[0], POLLIN, 0 };
                    ::poll(&pause, 1, 10);
                }
                continue;
            }
            admit(fd);
        }
    }

    void admit(int fd)
    {
        // Joins finished threads outside the lock before taking on a new connection, so the
        // handles in `ending` never pile up.
        join_ended();
        std::list<Connection>::iterator entry;
        {
            std::lock_guard lock(mutex);
            if (stopping) {
                ::close(fd);
                return;
            }
            // Connections shut down but whose threads have not ended yet count too, up
            // to as many again: the threads stay bounded however fast peers come.
            auto live = static_cast<std::size_t>(std::ranges::count_if(connections, [](auto const& c) { return !c.shut; }));
            // Entries already shut down still count here until their threads end. With a limit of
            // 64, the list may grow to 128 entries; the 129th connection is closed unanswered.
            if (connections.size() >= 2 * limits.connections) {
                ::close(fd);
                return;
            }
            // At the live limit, the connection that has waited longest for its next head is shut
            // down to make room; connections busy with a reply are never displaced.
            if (live >= limits.connections) {
                Connection* longest = nullptr;
                for (auto& connection : connections) {
                    if (!connection.shut && connection.awaiting_head && (!longest || connection.waiting_since < longest->waiting_since))
                        longest = &connection;
                }
                if (!longest) {
                    ::close(fd); // every connection is serving a request
                    return;
                }
                shut_down(*longest);
            }
            entry = connections.insert(connections.end(), Connection { fd });
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // A send that can pass nothing on for this long fails (EAGAIN), and the
        // connection ends with it.
        auto const stall = std::chrono::duration_cast<std::chrono::microseconds>(limits.write_stall).count();
        // Splits the stall into seconds and microseconds; 60 s is 60'000'000 µs, which gives {60,
        // 0}.
        timeval stall_time { static_cast<time_t>(stall / 1'000'000), static_cast<suseconds_t>(stall % 1'000'000) };
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &stall_time, sizeof stall_time);
        bool started = false;
        {
            // Under the lock, so the thread's own `end` finds its handle in place.
            std::lock_guard lock(mutex);
            try {
                // The thread holds its own reference to the state and an iterator to its list
                // entry, which stays valid because only end erases it. Creating the thread can
                // throw system_error when the system has no thread to spare.
                entry->thread = std::thread([self = shared_from_this(), entry] { self->serve(entry); });
                started = true;
            } catch (std::system_error const&) {
            }
        }
        if (!started)
            end(entry); // no thread to spare: the connection is closed unanswered
    }

    // The thread calling end is usually the connection's own, which cannot join itself, so its
    // handle is moved to `ending` and joined later by another thread.
    void end(std::list<Connection>::iterator entry)
    {
        std::lock_guard lock(mutex);
        ::close(entry->fd);
        if (entry->thread.joinable())
            ending.push_back(std::move(entry->thread));
        connections.erase(entry);
        // stop waits on all_ended until the list is empty.
        if (connections.empty())
            all_ended.notify_all();
    }

    void join_ended()
    {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex);
            // Swapping under the lock and joining outside it keeps ending threads that still need
            // the mutex from waiting on this join.
            threads.swap(ending);
        }
        for (auto& thread : threads)
            thread.join();
    }

    void set_awaiting(std::list<Connection>::iterator entry, bool awaiting)
    {
        std::lock_guard lock(mutex);
        entry->awaiting_head = awaiting;
        // Restarting the clock on each switch means a kept-alive connection's wait counts from the
        // end of its last reply.
        entry->waiting_since = Clock::now();
    }

    // Reads one head into `buffer` (which may already hold bytes that came after the
    // previous head), within the limits.
    HeadOutcome read_head(int fd, std::string& buffer, std::size_t& head_end) const
    {
        // A single deadline covers the whole head, however many reads it takes; each poll is
        // capped at 60 s and the time left is worked out again on every pass.
        auto const deadline = Clock::now() + limits.head_time;
        std::size_t searched = 0;
        for (;;) {
            // Blank lines before a request line are skipped, as HTTP allows.
            if (searched == 0) {
                // Stripping happens only while no byte of a request line has been scanned; once
                // `searched` moves past zero, the scanned bytes are kept.
                auto start = buffer.find_first_not_of("\r\n");
                buffer.erase(0, start == std::string::npos ? buffer.size() : start);
            }
            // The blank line: CRLF CRLF, or LF LF from a lenient client.
            for (; searched < buffer.size(); ++searched) {
                if (buffer[searched] != '\n' || searched == 0)
                    continue;
                // Matches LF LF, or LF CR LF, which closes CRLF CRLF; head_end points just past
                // the final LF.
                if (buffer[searched - 1] == '\n' || (searched >= 2 && buffer[searched - 1] == '\r' && buffer[searched - 2] == '\n')) {
                    head_end = searched + 1;
                    bool too_large = head_end > limits.head_bytes
                        || static_cast<std::size_t>(std::count(buffer.begin(), buffer.begin() + long(head_end), '\n')) > limits.head_lines + 2;
                    return too_large ? HeadOutcome::TooLarge : HeadOutcome::Complete;
                }
            }
            // Before the blank line arrives, more than head_lines + 1 newlines already means too
            // many header lines.
            if (buffer.size() > limits.head_bytes
                || static_cast<std::size_t>(std::ranges::count(buffer, '\n')) > limits.head_lines + 1)
                return HeadOutcome::TooLarge;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return HeadOutcome::Late;
            pollfd wait { fd, POLLIN, 0 };
            int ready = ::poll(&wait, 1, static_cast<int>(std::min<long long>(left, 60'000)));
            if (ready < 0 && errno != EINTR)
                return HeadOutcome::Closed;
            // A poll that timed out loops back, so the deadline check returns Late; a shutdown
            // makes recv return 0, which ends as Closed.
            if (ready <= 0)
                continue;
            char piece[4096];
            // Reads no further than one byte past head_bytes, so the size check fires without
            // buffering much more. With head_bytes 32768 and 32760 bytes held, only 9 are read.
            std::size_t room = std::min(sizeof piece, limits.head_bytes + 1 - std::min(buffer.size(), limits.head_bytes));
            ssize_t got = ::recv(fd, piece, room, 0);
            if (got < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (got <= 0)
                return HeadOutcome::Closed;
            buffer.append(piece, static_cast<std::size_t>(got));
        }
    }

    void serve(std::list<Connection>::iterator entry)
    {
        ::pthread_setname_np(::pthread_self(), connection_thread_name);
        int const fd = entry->fd;
        // The buffer survives from one request to the next, because bytes after one head may
        // already hold the next pipelined request.
        std::string buffer;
        for (;;) {
            std::size_t head_end = 0;
            auto outcome = read_head(fd, buffer, head_end);
            if (outcome == HeadOutcome::TooLarge) {
                send_text(fd, "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                break;
            }
            if (outcome != HeadOutcome::Complete)
                break; // closed, shut down, or too late: closed unanswered
            Head head;
            bool parsed = parse_head(std::string_view(buffer).substr(0, head_end), head);
            buffer.erase(0, head_end);
            if (!parsed) {
                send_text(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                break;
            }
            set_awaiting(entry, false);
            bool const keep = respond(fd, head) && head.keep_alive;
            if (!keep)
                break;
            set_awaiting(entry, true);
        }
        // Frees the buffer's storage before the memory is given back.
        buffer = std::string();
        end(entry);
        // Each connection's thread may have taken a heap of its own, which keeps what
        // the connection freed: give it back to the system.
        give_back_free_memory();
    }

    ServerReply reply_to(ServerRequest const& request) const
    {
        // The gate sees the request before any route or method check, so it can refuse even
        // unknown paths.
        if (request_gate) {
            if (auto refused = request_gate(request))
                return std::move(*refused);
        }
        // Paths are matched exactly, without the query. An unknown path gets 404 whatever its
        // method, and only a known path answers 405.
        auto route = routes.find(request.path);
        if (route == routes.end())
            return { 404, {}, "Not Found", {}, std::nullopt };
        if (request.method != "GET" && request.method != "HEAD") {
            ServerReply refused { 405, {}, "Method Not Allowed", {}, std::nullopt };
            refused.headers.emplace_back("Allow", "GET, HEAD");
            return refused;
        }
        return route->second(request);
    }

    // Writes the reply; false when the connection cannot carry another request.
    bool respond(int fd, Head& head) const
    {
        auto reply = reply_to(head.request);
        bool const bodiless = head.request.method == "HEAD";
        bool keep = head.keep_alive;

        // Status codes without a registered reason phrase go out with "Status" as their phrase.
        std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " " + std::string(reason_phrase(reply.status).value_or("Status")) + "\r\n";
        for (auto const& [name, value] : reply.headers) {
            // Framing is the server's; a header that could not go out as it is, is left out.
            if (same_header_name(name, "Content-Length") || same_header_name(name, "Transfer-Encoding") || same_header_name(name, "Connection"))
                continue;
            if (!valid_header_name(name) || !valid_header_value(value))
                continue;
            text.append(name).append(": ").append(value).append("\r\n");
        }
        // A streamed body without a length goes out chunked; a text body and a streamed one with a
        // length carry Content-Length.
        bool const chunked = reply.source && !reply.length;
        if (!reply.source)
            text.append("Content-Length: ").append(std::to_string(reply.body.size())).append("\r\n");
        else if (reply.length)
            text.append("Content-Length: ").append(std::to_string(*reply.length)).append("\r\n");
        else
            text.append("Transfer-Encoding: chunked\r\n");
        if (!keep)
            text.append("Connection: close\r\n");
        text.append("\r\n");

        // HEAD receives the same headers, including the length of the body it would have had, but
        // no body bytes.
        if (bodiless || (!reply.source && reply.body.empty()) || (reply.source && reply.length == 0u))
            return send_text(fd, text) && keep;
        if (!reply.source) {
            // Headers and body go out in a single sendmsg sequence, with no copy of the body.
            iovec parts[2] { { text.data(), text.size() }, { reply.body.data(), reply.body.size() } };
            return send_all(fd, parts, 2) && keep;
        }
        if (!send_text(fd, text))
            return false;
        if (chunked) {
            bool complete = reply.source([fd](std::string_view piece) {
                // An empty piece is skipped, because a zero-size chunk would mark the end of the
                // body.
                if (piece.empty())
                    return true;
                char size[24];
                // The chunk size is written in hex: a 4096-byte piece is framed as "1000\r\n", its
                // bytes, then "\r\n".
                int size_length = std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
                iovec parts[3] { { size, std::size_t(size_length) }, { const_cast<char*>(piece.data()), piece.size() }, { const_cast<char*>("\r\n"), 2 } };
                return send_all(fd, parts, 3);
            });
            return complete && send_text(fd, "0\r\n\r\n") && keep;
        }
        std::uint64_t left = *reply.length;
        bool peer_gone = false;
        reply.source([&](std::string_view piece) {
            // Never sends more than the declared length; returning false once `left` reaches zero
            // asks the source to stop.
            auto part = piece.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size())));
            if (!send_text(fd, part)) {
                peer_gone = true;
                return false;
            }
            left -= part.size();
            return left > 0; // a source that goes past its length is cut there
        });
        // A body that ended short of its length leaves the connection unusable.
        return !peer_gone && left == 0 && keep;
    }

    void fail(std::string const& text)
    {
        // Taken under the mutex so that on_failure cannot replace the callback while it runs, and
        // failures after stop are never reported.
        std::lock_guard lock(mutex);
        if (!stopping && report_failure)
            report_failure(text);
    }
};

HttpServer::HttpServer(ServerLimits limits)
    : m_impl(std::make_shared<Impl>())
{
    m_impl->limits = limits;
}

HttpServer::~HttpServer()
{
    stop();
}

void HttpServer::get(std::string path, Route route)
{
    // A second route for the same path replaces the first.
    m_impl->routes.insert_or_assign(std::move(path), std::move(route));
}

void HttpServer::gate(Gate gate)
{
    m_impl->request_gate = std::move(gate);
}

ErrorOr<std::uint16_t> HttpServer::listen_on_loopback()
{
    auto& impl = *m_impl;
    // A second call while already listening fails without changing anything.
    if (impl.listener >= 0)
        return std::unexpected(std::string("already listening"));
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::unexpected(std::string("cannot listen on 127.0.0.1"));
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address is zeroed, so the port is 0 and the system picks one; getsockname reads back the
    // port actually bound. The wake pipe is created here, before the accept thread starts.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 128) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::pipe2(impl.wake, O_CLOEXEC) != 0) {
        ::close(fd);
        return std::unexpected(std::string("cannot listen on 127.0.0.1"));
    }
    impl.listener = fd;
    // Connection threads keep the state alive past the server's own handle.
    impl.accept_thread = std::thread([state = m_impl] { state->accept_loop(); });
    return ntohs(address.sin_port);
}

void HttpServer::stop()
{
    auto& impl = *m_impl;
    {
        std::lock_guard lock(impl.mutex);
        // Only the first call does the work, so the destructor's stop after an explicit one
        // returns at once.
        if (impl.stopping)
            return;
        impl.stopping = true;
    }
    if (impl.wake[1] >= 0) {
        char byte = 0;
        while (::write(impl.wake[1], &byte, 1) < 0 && errno == EINTR) { }
    }
    // The accept thread is joined before the connections are shut down, so no admission can add a
    // connection after this point; admit also refuses new sockets once `stopping` is set.
    if (impl.accept_thread.joinable())
        impl.accept_thread.join();
    std::unique_lock lock(impl.mutex);
    for (auto& connection : impl.connections)
        impl.shut_down(connection);
    impl.all_ended.wait(lock, [&] { return impl.connections.empty(); });
    lock.unlock();
    // Joined only after the list is empty, so every connection thread that called end has been
    // joined when stop returns.
    impl.join_ended();
}

void HttpServer::on_failure(std::function<void(std::string const&)> report)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->report_failure = std::move(report);
}

}

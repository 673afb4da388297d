// Linked only into the ThreadSanitizer build of the test programs.
//
// Debian's cpp-httplib is a prebuilt library that ThreadSanitizer does not see into.
// Its request-line reader keeps the set of known methods in a function-local static,
// built by whichever server thread reads the first request; other server threads then
// read it behind the static's guard. The guard's fast path is an inline atomic load in
// the library, which ThreadSanitizer cannot see, so the first concurrent requests of
// every server looked like a race between the set's construction (`operator new`) and
// a lookup (`memcmp`), both inside the library and with no function names (the library
// has no symbols). Suppressing the library by name would also hide races in our own
// handlers, which the library calls, and its descriptor closes.
//
// Instead, before `main` and so before any thread exists, one request is read here on
// the main thread: the set is built then, and every server thread, started later,
// reads it ordered after that, as ThreadSanitizer sees it.

#include <httplib.h>

#include <string>
#include <string_view>

namespace {

class RequestText final : public httplib::Stream {
public:
    explicit RequestText(std::string_view text)
        : m_text(text)
    {
    }

    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char* buffer, size_t size) override
    {
        size_t const count = std::min(size, m_text.size());
        m_text.copy(buffer, count);
        m_text.remove_prefix(count);
        return static_cast<ssize_t>(count);
    }
    ssize_t write(char const*, size_t size) override { return static_cast<ssize_t>(size); }
    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        ip = "127.0.0.1";
        port = 0;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        ip = "127.0.0.1";
        port = 0;
    }
    socket_t socket() const override { return INVALID_SOCKET; }

private:
    std::string_view m_text;
};

class RequestReader final : public httplib::Server {
public:
    void read_one(std::string_view text)
    {
        RequestText stream(text);
        bool closed = false;
        process_request(stream, true, closed, nullptr);
    }
};

[[maybe_unused]] bool const request_line_reader_ready = [] {
    RequestReader().read_one("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    return true;
}();

}

#include "platform/http_server.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tarvelo::http {

namespace {

bool same_name(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// One thread per connection, counted so that shutting down can wait for them all.
class ThreadPerConnection : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> job) override
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_running;
        }
        std::thread([this, job = std::move(job)] {
            job();
            std::lock_guard lock(m_mutex);
            if (--m_running == 0)
                m_idle.notify_all();
        }).detach();
    }

    void shutdown() override
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_running == 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::size_t m_running { 0 };
};

// Long enough to count as none: a reader that pauses keeps its stream.
constexpr auto no_write_limit = std::chrono::hours(24 * 365);

}

std::string ServerRequest::header(std::string_view name) const
{
    for (auto const& [key, value] : headers) {
        if (same_name(key, name))
            return value;
    }
    return {};
}

bool ServerRequest::has_header(std::string_view name) const
{
    return std::ranges::any_of(headers, [&](auto const& entry) { return same_name(entry.first, name); });
}

std::string ServerRequest::query_value(std::string const& key, std::string const& fallback) const
{
    auto found = query.find(key);
    return found == query.end() ? fallback : found->second;
}

struct HttpServer::Impl {
    httplib::Server server;
    std::thread thread;
    std::function<void(std::string const&)> report_failure;
    bool stopping { false };
    std::mutex mutex;

    static ServerRequest request_of(httplib::Request const& request)
    {
        ServerRequest view { request.method, request.path, {}, {} };
        for (auto const& [key, value] : request.params)
            view.query.try_emplace(key, value);
        for (auto const& [key, value] : request.headers)
            view.headers.emplace_back(key, value);
        return view;
    }

    static void write_reply(ServerReply&& reply, httplib::Response& response)
    {
        response.status = reply.status;
        std::optional<std::string> content_type;
        for (auto& [name, value] : reply.headers) {
            if (same_name(name, "Content-Type"))
                content_type = value;
            else
                response.headers.emplace(name, value);
        }
        if (!reply.source) {
            response.body = std::move(reply.body);
            if (content_type)
                response.headers.emplace("Content-Type", *content_type);
            return;
        }
        auto type = content_type.value_or(std::string());
        auto source = std::make_shared<BodySource>(std::move(reply.source));
        auto write_all = [source](httplib::DataSink& sink) {
            return (*source)([&sink](std::string_view piece) { return sink.write(piece.data(), piece.size()); });
        };
        if (reply.length && *reply.length > 0) {
            auto ran = std::make_shared<bool>(false);
            response.set_content_provider(static_cast<std::size_t>(*reply.length), type,
                [write_all, ran](std::size_t, std::size_t, httplib::DataSink& sink) {
                    // Called again only when the source ended short of the length.
                    if (*ran)
                        return false;
                    *ran = true;
                    return write_all(sink);
                });
        } else if (reply.length) {
            response.set_content("", type); // an announced empty body
        } else {
            response.set_chunked_content_provider(type, [write_all](std::size_t, httplib::DataSink& sink) {
                bool complete = write_all(sink);
                if (complete)
                    sink.done();
                return complete;
            });
        }
    }
};

HttpServer::HttpServer()
    : m_impl(std::make_shared<Impl>())
{
    auto& server = m_impl->server;
    server.new_task_queue = [] { return new ThreadPerConnection(); };
    server.set_write_timeout(no_write_limit);
    server.set_tcp_nodelay(true);
}

HttpServer::~HttpServer()
{
    stop();
}

void HttpServer::get(std::string path, Route route)
{
    m_impl->server.Get(path,
        [route = std::move(route)](httplib::Request const& request, httplib::Response& response) {
            // The route decides what a Range header means; the server must not cut the
            // body it relays a second time. The request object is the server's own,
            // not a constant.
            const_cast<httplib::Request&>(request).ranges.clear();
            Impl::write_reply(route(Impl::request_of(request)), response);
        });
}

ErrorOr<std::uint16_t> HttpServer::listen_on_loopback()
{
    int port = m_impl->server.bind_to_any_port("127.0.0.1");
    if (port <= 0)
        return std::unexpected(std::string("cannot listen on 127.0.0.1"));
    auto impl = m_impl;
    auto finished = std::make_shared<std::atomic<bool>>(false);
    impl->thread = std::thread([impl, finished] {
        bool served = impl->server.listen_after_bind();
        finished->store(true);
        std::lock_guard lock(impl->mutex);
        if (!served && !impl->stopping && impl->report_failure)
            impl->report_failure("the server stopped serving");
    });
    // Serving has begun once this returns, so that a stop is never missed.
    while (!impl->server.is_running() && !finished->load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return static_cast<std::uint16_t>(port);
}

void HttpServer::stop()
{
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->stopping = true;
    }
    m_impl->server.stop();
    if (m_impl->thread.joinable())
        m_impl->thread.join();
}

void HttpServer::on_failure(std::function<void(std::string const&)> report)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->report_failure = std::move(report);
}

}

#pragma once
// Runs an httplib server's accept loop on a thread of its own, for the fakes and stubs
// that tests start.
//
//     server.bind_to_any_port("127.0.0.1");
//     thread = testing::serve_on_a_thread(server);
//     ...
//     server.stop();
//     thread.join();

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace tarvelo::testing {

// Starts `server.listen_after_bind()` on a new thread and returns the thread once the
// loop has begun (or has already ended, when it could not begin). The library's stop()
// ends only a loop that is running: one that came before the new thread first ran
// would be lost, and the join after it would wait forever. A busy machine may leave a
// new thread waiting for its first turn for any time, so the wait has no bound of its
// own: it ends as soon as the thread has run.
inline std::thread serve_on_a_thread(httplib::Server& server)
{
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([&server, ended] {
        server.listen_after_bind();
        *ended = true;
    });
    while (!server.is_running() && !*ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return thread;
}

}

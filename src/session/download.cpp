/*
 * Streams a device file straight to disk. The head callback looks at the status and Content-Type
 * and sorts the reply into the file, a DSM refusal envelope or a failure; only a 200 head that is
 * not JSON creates the PartialFile. The chunk callback writes each chunk and reports progress, or
 * gathers the envelope within the short reply limit. After the stream ends, a failure recorded in
 * a callback is answered first, and the file is kept under its final name only when the byte count
 * matches any announced length.
 */
#include "session/download.h"

#include "platform/download_file.h"
#include "session/texts.h"

#include <charconv>

namespace tarvelo {

namespace {

// The file name of `attachment; filename="x"` (quoted or bare); empty when none.
std::string disposition_name(http::Headers const& headers)
{
    auto const* value = http::find_header(headers, "Content-Disposition");
    if (!value)
        return {};
    // Only the first "filename=" is read, and 9 is that marker's length. Example: `filename="a
    // b.txt"` gives "a b.txt", and `filename=x.txt; size=3` gives "x.txt"; a quote that is never
    // closed takes the rest of the value.
    auto const at = value->find("filename=");
    if (at == std::string::npos)
        return {};
    std::string_view rest = std::string_view(*value).substr(at + 9);
    if (rest.starts_with('"')) {
        auto const close = rest.find('"', 1);
        return std::string(rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    }
    return std::string(rest.substr(0, rest.find(';')));
}

std::optional<std::uint64_t> announced_length(http::Headers const& headers)
{
    auto const* value = http::find_header(headers, "Content-Length");
    std::uint64_t length = 0;
    // A missing value, or one that does not begin with decimal digits, gives none; progress then
    // reports no total and the final length check is skipped.
    if (!value || std::from_chars(value->data(), value->data() + value->size(), length).ec != std::errc())
        return std::nullopt;
    return length;
}

bool is_json(http::Headers const& headers)
{
    auto const* type = http::find_header(headers, "Content-Type");
    // Any type that contains "json" counts, for example "application/json; charset=utf-8".
    return type && type->find("json") != std::string::npos;
}

}

http::Client download_client(SynologyApi const& session)
{
    // The session's own device check (the pinned certificate, when there is one),
    // without its bound on a whole request: a large file takes its time.
    return http::Client(device_client_options(session.address(), std::chrono::milliseconds(0)));
}

ErrorOr<std::filesystem::path> download_device_file(http::Client const& client, std::string const& url,
    std::filesystem::path const& folder, std::string_view name, DownloadProgress const& progress)
{
    std::optional<PartialFile> file;
    std::optional<std::string> failure;
    std::string envelope;
    bool refused = false;
    std::optional<std::uint64_t> total;
    std::uint64_t received = 0;
    auto on_head = [&](long status, http::Headers const& headers) {
        // With another status no file is created, so on_chunk finds neither a file nor a refusal
        // and stops the transfer.
        if (status != 200) {
            failure = session_text::download_status(http::status_text(status));
            return;
        }
        // A refusal comes as a DSM envelope with status 200, never as the file.
        if (is_json(headers)) {
            refused = true;
            return;
        }
        total = announced_length(headers);
        // The name is chosen once, at the head: the caller's name wins, else the
        // Content-Disposition one.
        auto made = PartialFile::create(folder, name.empty() ? disposition_name(headers) : std::string(name));
        if (!made) {
            failure = made.error();
            return;
        }
        file.emplace(std::move(*made));
        progress(0, total);
    };
    auto on_chunk = [&](std::string_view chunk) {
        if (refused)
            return http::append_within_limit(envelope, chunk, http::short_reply_limit);
        // No file and no refusal means the head already failed; false stops the transfer.
        if (!file)
            return false;
        if (auto written = file->write(chunk); !written) {
            failure = written.error();
            return false;
        }
        received += chunk.size();
        progress(received, total);
        return true;
    };
    auto streamed = client.stream({ "GET", url, {}, {} }, on_head, on_chunk);
    // The cause a callback recorded is answered ahead of anything the stopped stream reports; the
    // PartialFile is dropped without keep().
    if (failure)
        return std::unexpected(*failure);
    if (!streamed)
        return std::unexpected(file || refused ? session_text::download_cut(streamed.error()) : session_text::download_not_started(streamed.error()));
    if (refused) {
        // An envelope that cannot be parsed still answers a refusal, only without a code.
        auto reply = parse_reply_body(envelope);
        auto code = reply ? error_code_of(*reply) : std::nullopt;
        return std::unexpected(session_text::download_refused(code));
    }
    // The stream succeeded, yet no head ever came.
    if (!file)
        return std::unexpected(session_text::download_cut("no reply"));
    // Example: Content-Length 1000 with 600 bytes written answers "600 of 1000 bytes received";
    // without a length, any count is accepted.
    if (total && received != *total)
        return std::unexpected(session_text::download_cut(std::to_string(received) + " of " + std::to_string(*total) + " bytes received"));
    return file->keep();
}

}

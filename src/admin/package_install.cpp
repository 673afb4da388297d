// The installation of a package from its download link: ask the device to download
// it, check the download until the device reports the file, then install that file.
// Every step writes a progress line to standard error.

#include "admin/package_install.h"

#include "admin/requests.h"

#include "base/diagnostics.h"
#include "base/url.h"
#include "session/texts.h"

#include <thread>

namespace tarvelo::admin::packages {

namespace {

// One progress line; the values it shows come from the page and the device, and the
// writer escapes their control characters.
void progress(std::string const& line)
{
    write_prefixed_diagnostic(line);
}

// A member's text, or empty when it is absent or of another type.
std::string text_at(Json const& reply, char const* member)
{
    auto data = data_of(reply);
    return text_member(data, member).value_or("");
}

}

std::string render(Json const& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return "Null";
    case Json::value_t::boolean:
        return value.get<bool>() ? "Bool(true)" : "Bool(false)";
    case Json::value_t::string:
        return "String(" + quoted_text(value.get<std::string>()) + ")";
    case Json::value_t::array: {
        std::string out = "Array [";
        for (std::size_t i = 0; i < value.size(); ++i)
            out += (i ? ", " : "") + render(value[i]);
        return out + "]";
    }
    case Json::value_t::object: {
        std::string out = "Object {";
        bool first = true;
        for (auto const& [key, member] : value.items()) {
            out += (first ? "" : ", ") + quoted_text(key) + ": " + render(member);
            first = false;
        }
        return out + "}";
    }
    default:
        return "Number(" + value.dump() + ")";
    }
}

std::string render_result(ErrorOr<Json> const& result)
{
    return result ? "Ok(" + render(*result) + ")" : "Err(" + quoted_text(result.error()) + ")";
}

ErrorOr<Json> install(SynologyApi const& session, InstallRequest const& request, InstallPolling const& pace)
{
    progress("package_install START: id=" + request.id + ", volume=" + request.volume + ", url=" + url::mask_userinfo(request.url)
        + ", size=" + std::to_string(request.size) + ", checksum=" + request.checksum);
    auto first = TRY(session.send(start_download(request)));
    progress("Step 1 download result: " + render(first));
    auto taskid = text_at(first, "taskid");
    if (taskid.empty())
        return std::unexpected("Install failed: no taskid returned. Response: " + render(first));
    progress("Step 1 taskid: " + taskid);

    // A device that stops answering ends the checks after a few failures in a row,
    // each within the check's own time-out, rather than after 40 of the session's.
    std::string filename;
    int failures = 0;
    auto check_request = check_download(taskid);
    check_request.timeout = pace.check_timeout;
    for (int n = 1; n <= pace.checks; ++n) {
        std::this_thread::sleep_for(pace.interval);
        auto check = session.send(check_request);
        if (!check) {
            progress("Step 2 poll #" + std::to_string(n) + " error: " + check.error());
            if (++failures >= pace.failures_in_a_row)
                break;
            continue;
        }
        failures = 0;
        auto status = text_member(data_of(*check), "status").value_or("unknown");
        progress("Step 2 poll #" + std::to_string(n) + ": status=" + status);
        if (status == "non_installed") {
            filename = text_at(*check, "filename");
            progress("Step 2 download complete: filename=" + filename);
            break;
        }
    }
    if (filename.empty())
        return std::unexpected(std::string("Download timed out or failed: no filename returned"));

    auto result = session.send(install_file(filename, request.volume));
    progress("Step 3 install result: " + render_result(result));
    return result;
}

}

// The commands that answer objects of their own, the restart, and the state they
// leave on the device.

#include "support/signed_in_device.h"

#include <gtest/gtest.h>

namespace tarvelo {
namespace {

using testing_support::SignedInDevice;

// Answers every compound request with `reply`.
void answer_compound(SignedInDevice& device, Json const& reply)
{
    // Sets the fake's handler for every compound call to return the captured `reply`, whatever the
    // request holds. A later call takes over from an earlier one, which RulesMapIdsByPosition
    // relies on.
    device.nas.handle("SYNO.Entry.Request", "request", [reply](fake::Call&) { return reply; });
}

// Wraps result entries in a successful compound envelope, each entry standing for one call in the
// order sent.
Json results(Json entries)
{
    return { { "data", { { "has_fail", false }, { "result", std::move(entries) } } }, { "success", true } };
}

TEST(AdminCompound, AnswersOfTheirOwnFromTheResultList)
{
    // One compound reply, with the expected answers of share_permissions_by_user and of the three
    // commands that answer only success or failure.
    struct Case {
        char const* label;
        Json reply;
        Json permissions;
        Json single;
    };
    Json const f = { { "success", false } };
    Json const t = { { "success", true } };
    // Only the first entry's `success` counts, and only the JSON boolean true is success: "true",
    // 1, an empty list and a refused envelope all give {"success": false}. The top-level `success`
    // is not read, as the last case shows. share_permissions_by_user copies the entry's data, or
    // null when there is none.
    Case const cases[] = {
        { "first succeeded", results({ { { "success", true }, { "data", { { "shares", Json::array() } } } } }),
            { { "data", { { "shares", Json::array() } } }, { "success", true } }, t },
        { "first succeeded without data", results({ { { "success", true } } }), { { "data", nullptr }, { "success", true } }, t },
        { "success as a text", results({ { { "success", "true" } } }), f, f },
        { "success as a number", results({ { { "success", 1 } } }), f, f },
        { "empty result", results(Json::array()), f, f },
        { "refused envelope", { { "error", { { "code", 105 } } }, { "success", false } }, f, f },
        { "top-level failure ignored", { { "data", { { "result", { { { "success", true } } } } } }, { "success", false } },
            { { "data", nullptr }, { "success", true } }, t },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh device per case, so each one starts with only its own compound answer.
        SignedInDevice device;
        answer_compound(device, c.reply);
        EXPECT_EQ(device.value("share_permissions_by_user", { { "name", "admin" } }), c.permissions);
        EXPECT_EQ(device.value("share_permission_set", { { "shareName", "s" }, { "userName", "u" }, { "perm", "rw" } }), c.single);
        EXPECT_EQ(device.value("app_priv_set_rule", { { "appId", "a" }, { "userName", "u" }, { "action", "remove" } }), c.single);
        EXPECT_EQ(device.value("user_quota_set", { { "userName", "u" }, { "volume", "/volume1" }, { "quotaMb", 1 } }), c.single);
    }
}

TEST(AdminCompound, RulesMapIdsByPosition)
{
    SignedInDevice device;
    // Entries are matched to ids by position: A, B, C, A take entries 0 to 3. The second A
    // overwrites the first with "later", the failed B gets an empty list, and C, whose data has no
    // rules, gets null. The fifth entry has no id and is dropped.
    answer_compound(device,
        results({ { { "success", true }, { "data", { { "rules", { { { "entity_name", "x" } } } } } } }, { { "success", false } },
            { { "success", true }, { "data", Json::object() } }, { { "success", true }, { "data", { { "rules", "later" } } } },
            { { "success", true }, { "data", { { "rules", "extra" } } } } }));
    EXPECT_EQ(device.value("app_priv_rules_batch", { { "appIds", { "A", "B", "C", "A" } } }),
        Json({ { "data", { { "A", "later" }, { "B", Json::array() }, { "C", nullptr } } }, { "success", true } }));
    // With fewer entries than ids, an id without an entry is left out of the answer, here B.
    answer_compound(device, results({ { { "success", true }, { "data", { { "rules", Json::array() } } } } }));
    EXPECT_EQ(device.value("app_priv_rules_batch", { { "appIds", { "A", "B" } } }),
        Json({ { "data", { { "A", Json::array() } } }, { "success", true } }));
    // With no ids and a refused envelope, the batch still answers success with an empty object.
    answer_compound(device, { { "error", { { "code", 101 } } }, { "success", false } });
    EXPECT_EQ(device.value("app_priv_rules_batch", { { "appIds", Json::array() } }), Json({ { "data", Json::object() }, { "success", true } }));
}

TEST(AdminState, ChangesLandOnTheDevice)
{
    // Each change is written through one command and read back through another, so the fake's
    // state is what links them.
    SignedInDevice device(fake::demo_state(), "demo", "demo");
    auto created = device.value("user_create", { { "name", "erin" }, { "password", "Secret123" }, { "email", "" }, { "description", "Erin" } });
    EXPECT_EQ(created["success"], true);
    // The fake refuses a second user of the same name with 3100 and a too-short password with
    // 3121.
    EXPECT_EQ(device.value("user_create", { { "name", "erin" }, { "password", "Secret123" }, { "email", "" }, { "description", "" } })["error"]["code"], 3100);
    EXPECT_EQ(device.value("user_create", { { "name", "fred" }, { "password", "short" }, { "email", "" }, { "description", "" } })["error"]["code"], 3121);
    device.value("user_edit", { { "name", "erin" }, { "email", "erin@x.test" } });
    device.value("user_set_enabled", { { "name", "erin" }, { "enabled", false } });
    auto users = device.value("user_list")["data"]["users"];
    auto erin = std::ranges::find_if(users, [](Json const& u) { return u["name"] == "erin"; });
    ASSERT_NE(erin, users.end());
    EXPECT_EQ((*erin)["email"], "erin@x.test");
    EXPECT_EQ((*erin)["description"], "Erin");
    // Disabling leaves `expired` as "now", and the description set at creation survives an edit of
    // the email alone.
    EXPECT_EQ((*erin)["expired"], "now");

    EXPECT_EQ(device.value("user_quota_set", { { "userName", "erin" }, { "volume", "/volume2" }, { "quotaMb", 1536 } }), Json({ { "success", true } }));
    auto quotas = device.value("user_quota_dsm", { { "name", "erin" } })["data"]["user_quota"];
    auto on_two = std::ranges::find_if(quotas, [](Json const& q) { return q["volume"] == "/volume2"; });
    ASSERT_NE(on_two, quotas.end());
    // 1536 MiB must come back as 1536 << 20 = 1610612736 bytes, on the volume it was set for.
    EXPECT_EQ((*on_two)["quota_value"], 1536ull << 20);
    // On /volume7 the set fails, and only {"success": false} comes back.
    EXPECT_EQ(device.value("user_quota_set", { { "userName", "erin" }, { "volume", "/volume7" }, { "quotaMb", 1 } }), Json({ { "success", false } }));

    EXPECT_EQ(device.value("share_permission_set", { { "shareName", "photo" }, { "userName", "erin" }, { "perm", "ro" } })["success"], true);
    auto shares = device.value("share_permissions_by_user", { { "name", "erin" } })["data"]["shares"];
    auto photo = std::ranges::find_if(shares, [](Json const& s) { return s["name"] == "photo"; });
    ASSERT_NE(photo, shares.end());
    EXPECT_EQ((*photo)["is_readonly"], true);
    EXPECT_EQ((*photo)["is_writable"], false);

    auto app = "SYNO.Foto.AppInstance";
    // deny must appear as a rule for erin with deny_ip ["all"], and remove must leave no rule for
    // her.
    EXPECT_EQ(device.value("app_priv_set_rule", { { "appId", app }, { "userName", "erin" }, { "action", "deny" } })["success"], true);
    auto rules = device.value("app_priv_rules_batch", { { "appIds", { app } } })["data"][app];
    EXPECT_TRUE(std::ranges::any_of(rules, [](Json const& r) { return r["entity_name"] == "erin" && r["deny_ip"] == Json::array({ "all" }); }));
    device.value("app_priv_set_rule", { { "appId", app }, { "userName", "erin" }, { "action", "remove" } });
    rules = device.value("app_priv_rules_batch", { { "appIds", { app } } })["data"][app];
    EXPECT_FALSE(std::ranges::any_of(rules, [](Json const& r) { return r["entity_name"] == "erin"; }));

    EXPECT_EQ(device.value("user_delete", { { "name", "erin" } })["success"], true);
    EXPECT_EQ(device.value("user_get", { { "name", "erin" } })["success"], false);
    // Every request of the flow must have found a handler in the fake.
    EXPECT_TRUE(device.nas.unhandled_requests().empty());
}

TEST(DockerRestart, StopsThenStartsUnderOneHold)
{
    SignedInDevice device(fake::demo_state(), "demo", "demo");
    // A restart is one stop followed by one start, and the container is running afterwards.
    auto reply = device.value("docker_restart", { { "name", "jellyfin" } });
    EXPECT_EQ(reply["success"], true);
    auto requests = device.nas.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].api_method(), "stop");
    EXPECT_EQ(requests[1].api_method(), "start");
    device.with_state([](fake::NasState& state) { EXPECT_TRUE(state.admin.find_container("jellyfin")->running); });
}

TEST(DockerRestart, FailsWithoutStartWhenTheStopIsNotConfirmed)
{
    struct Case {
        char const* label;
        Json stop_reply;
        std::string error;
    };
    // Only a stop reply whose success is the boolean true lets the start follow. Any other reply
    // fails the command with that reply in compact JSON, leaving the stop as the only request.
    Case const cases[] = {
        { "refused", { { "success", false }, { "error", { { "code", 1202 } } } }, R"(Failed to stop container: {"error":{"code":1202},"success":false})" },
        { "success as a number", { { "success", 1 } }, R"(Failed to stop container: {"success":1})" },
        { "success as a text", { { "success", "true" } }, R"(Failed to stop container: {"success":"true"})" },
        { "no success", { { "data", Json::object() } }, R"(Failed to stop container: {"data":{}})" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        SignedInDevice device(fake::demo_state(), "demo", "demo");
        device.nas.handle("SYNO.Docker.Container", "stop", [reply = c.stop_reply](fake::Call&) { return reply; }, fake::Access::Admin);
        auto result = device.run("docker_restart", { { "name", "jellyfin" } });
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), c.error);
        EXPECT_EQ(device.nas.requests().size(), 1u);
    }

    SignedInDevice stopped(fake::demo_state(), "demo", "demo");
    // With no handler set, pihole in the demo state gets the fake's own refusal, code 1202.
    auto result = stopped.run("docker_restart", { { "name", "pihole" } });
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), R"(Failed to stop container: {"error":{"code":1202},"success":false})");

    SignedInDevice cut(fake::demo_state(), "demo", "demo");
    // The fault cuts the connection of the next two Docker container requests. The error is a
    // network error and every recorded request is a stop, so no start was sent.
    cut.nas.script(fake::Fault::close("SYNO.Docker.Container").repeat(2));
    result = cut.run("docker_restart", { { "name", "jellyfin" } });
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().starts_with("Network error: ")) << result.error();
    for (auto const& request : cut.nas.requests())
        EXPECT_EQ(request.api_method(), "stop");
}

TEST(DockerCommands, ReadContainersAndTheirFigures)
{
    SignedInDevice device(fake::demo_state(), "demo", "demo");
    auto list = device.value("docker_list")["data"]["containers"];
    // The demo state holds five containers, the first of them running.
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0]["status"], "running");
    EXPECT_EQ(device.value("docker_stop", { { "name", "jellyfin" } })["success"], true);
    // Stopping a container that is already stopped fails.
    EXPECT_EQ(device.value("docker_stop", { { "name", "jellyfin" } })["success"], false);
    auto resources = device.value("docker_get_resource")["data"]["resources"];
    EXPECT_EQ(resources[0]["name"], "jellyfin");
    // The first resource row names jellyfin and shows memory 0 after the stop.
    EXPECT_EQ(resources[0]["memory"], 0);
    // An empty name is sent as it is, and the device refuses it.
    EXPECT_EQ(device.value("docker_start", { { "name", "" } })["success"], false);
}

}
}

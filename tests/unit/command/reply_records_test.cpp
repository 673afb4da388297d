// The typed reply records keep their declared key order and write absent values as null.

#include "discovery/records.h"
#include "signin/records.h"

#include <gtest/gtest.h>

namespace tarvelo {
namespace {

TEST(ReplyRecords, LoginResponseWritesAllThirteenKeysInOrder)
{
    // A default-built response has success false and every optional empty, so all other keys are
    // expected as null; the quotes inside the error are escaped in the output.
    signin::LoginResponse failed;
    failed.error = "Wrong \"password\"";
    EXPECT_EQ(signin::write_login_response(failed),
        R"({"success":false,"error":"Wrong \"password\"","error_code":null,"host":null,"port":null,"use_https":null,)"
        R"("model":null,"dsm_version":null,"serial":null,"hostname":null,"is_admin":null,"did":null,"certificate_sha256":null})");

    // Aggregate initialisation is positional, so these thirteen values follow the declared field
    // order, which is also the order the written keys must keep.
    signin::LoginResponse signed_in { true, std::nullopt, -400, "192.168.1.5", 5001, true, "DS920+", "7.2.1", "S1", "nas", false, "did\n1", "AB:CD" };
    EXPECT_EQ(signin::write_login_response(signed_in),
        R"({"success":true,"error":null,"error_code":-400,"host":"192.168.1.5","port":5001,"use_https":true,)"
        R"("model":"DS920+","dsm_version":"7.2.1","serial":"S1","hostname":"nas","is_admin":false,"did":"did\n1","certificate_sha256":"AB:CD"})");
}

TEST(ReplyRecords, DiscoveryResponseKeepsDeclaredOrder)
{
    discovery::DiscoveryResponse empty;
    // Empty lists are written as [] and a zero count as 0, with no key left out.
    EXPECT_EQ(discovery::write_discovery_response(empty), R"({"devices":[],"scanned_subnets":[],"elapsed_ms":0})");

    discovery::DiscoveryResponse found;
    // Device fields are positional too; the empty model here and the empty dsm_version in the next
    // device are both written as null.
    found.devices.push_back({ "192.168.1.10", 5001, "https", "https://192.168.1.10:5001", "nas", "DS220+", std::nullopt });
    found.devices.push_back({ "192.168.1.9", 5000, "http", "http://192.168.1.9:5000", "Ω", std::nullopt, "7.1" });
    found.scanned_subnets = { "192.168.1.0/24", "10.0.0.0/24" };
    // Larger than any 64-bit number: 2^64 * 3 + 5.
    found.elapsed_ms = (static_cast<unsigned __int128>(3) << 64) + 5;
    // elapsed_ms is written in full decimal: 3 × 18446744073709551616 + 5 = 55340232221128654853,
    // so the writer must not narrow it to 64 bits; the name Ω is written without escaping.
    EXPECT_EQ(discovery::write_discovery_response(found),
        R"({"devices":[)"
        R"({"host":"192.168.1.10","port":5001,"protocol":"https","address":"https://192.168.1.10:5001","name":"nas","model":"DS220+","dsm_version":null},)"
        R"({"host":"192.168.1.9","port":5000,"protocol":"http","address":"http://192.168.1.9:5000","name":"Ω","model":null,"dsm_version":"7.1"}],)"
        R"("scanned_subnets":["192.168.1.0/24","10.0.0.0/24"],"elapsed_ms":55340232221128654853})");
}

}
}

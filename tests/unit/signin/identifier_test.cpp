// Which typed addresses are QuickConnect IDs, and the ID taken from them.

#include "signin/quickconnect.h"

#include <gtest/gtest.h>

namespace tarvelo::quickconnect {
namespace {

constexpr std::string_view portal = "quickconnect.to";

TEST(QuickConnectIdentifier, TellsIdsAndPortalAddressesFromDeviceAddresses)
{
    struct Case {
        std::string_view typed;
        bool is_id;
    };
    Case const cases[] = {
        { "myid", true },
        { "MyNAS-01", true },
        { "a", true },
        { "diskstation", true }, // a bare host name looks like an ID and is resolved as one
        { "  myid\t", true },
        { "-myid", false },
        { "nas.local", false },
        { "192.168.1.20", false },
        { "nas:5001", false },
        { "my_id", false },
        { "", false },
        { "https://myid", false },
        { "myid.quickconnect.to", true },
        { "https://QuickConnect.To/myid", true },
        { "MYID.QUICKCONNECT.TO", true },
        { "http://nas.example/quickconnect.to", true }, // the domain anywhere counts
        { "quickconnect.top", true },
    };
    for (auto const& test : cases)
        EXPECT_EQ(is_quickconnect(test.typed, portal), test.is_id) << "typed: \"" << test.typed << "\"";

    EXPECT_TRUE(is_quickconnect(std::string(63, 'x'), portal));
    EXPECT_FALSE(is_quickconnect(std::string(64, 'x'), portal));
}

TEST(QuickConnectIdentifier, ExtractsTheIdAsTyped)
{
    struct Case {
        std::string_view typed;
        std::string_view id;
    };
    Case const cases[] = {
        { "https://quickconnect.to/myid/", "myid" },
        { "http://quickconnect.to/myid", "myid" },
        { "quickconnect.to/myid///", "myid" },
        { "  myid  ", "myid" },
        { "MyId", "MyId" },
        // The prefix tests are case-sensitive: the text stays as trimmed.
        { " HTTPS://quickconnect.to/myid ", "HTTPS://quickconnect.to/myid" },
        { "https://QuickConnect.to/myid", "QuickConnect.to/myid" },
        // The portal address with the ID in front is sent whole.
        { "myid.quickconnect.to", "myid.quickconnect.to" },
        { "https://myid.quickconnect.to/", "myid.quickconnect.to" },
        // Each prefix is removed once, in this order.
        { "https://http://quickconnect.to/myid", "myid" },
        { "http://https://myid", "https://myid" },
        { "quickconnect.tomyid", "quickconnect.tomyid" },
    };
    for (auto const& test : cases)
        EXPECT_EQ(extract_id(test.typed, portal), test.id) << "typed: \"" << test.typed << "\"";
}

}
}

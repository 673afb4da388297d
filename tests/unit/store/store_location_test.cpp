// Where the store lives, and the Base64 codec under its entries.

#include "base/base64.h"
#include "store/encrypted_store.h"
#include "store_fixture.h"

namespace tarvelo::testing {
namespace {

// The folder is expected to exist after data_dir returns, even though SetUp only created the home
// above it.
TEST_F(StoreTest, DataFolderFollowsTheConfigurationHome)
{
    EXPECT_EQ(store::data_dir(), home() / "app.tarvelo.pro");
    EXPECT_TRUE(std::filesystem::is_directory(home() / "app.tarvelo.pro"));

    // Without a usable XDG_CONFIG_HOME (unset, empty or relative), ~/.config.
    std::string const earlier_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", home().c_str(), 1);
    // XDG_CONFIG_HOME is tried unset, empty and relative, and each must fall back to HOME/.config.
    // TearDown puts XDG_CONFIG_HOME back afterwards.
    for (char const* configured : { static_cast<char const*>(nullptr), "", "relative/dir" }) {
        if (configured)
            ::setenv("XDG_CONFIG_HOME", configured, 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(store::data_dir(), home() / ".config" / "app.tarvelo.pro") << (configured ? configured : "unset");
    }
    ::setenv("HOME", earlier_home.c_str(), 1);
}

TEST(Base64, EncodesAndDecodesTheStandardAlphabetWithPadding)
{
    struct Case {
        std::string bytes;
        std::string text;
    };
    Case const cases[] = {
        { "", "" },
        { "f", "Zg==" },
        { "fo", "Zm8=" },
        { "foo", "Zm9v" },
        { "foob", "Zm9vYg==" },
        { "fooba", "Zm9vYmE=" },
        { "foobar", "Zm9vYmFy" },
        { std::string("\xfb\xff\xbf\x00", 4), "+/+/AA==" },
    };
    // Each case is checked in both directions, so every padded form must decode back to the exact
    // bytes, including the embedded zero byte.
    for (auto const& test_case : cases) {
        EXPECT_EQ(base64::encode(test_case.bytes), test_case.text);
        auto decoded = base64::decode(test_case.text);
        ASSERT_TRUE(decoded) << test_case.text << ": " << decoded.error();
        EXPECT_EQ(*decoded, test_case.bytes);
    }
    // A round trip of all 256 byte values covers the high-bit bytes too. value_or("") turns a
    // decode failure into a plain mismatch.
    std::string every_byte;
    for (int i = 0; i < 256; ++i)
        every_byte += static_cast<char>(i);
    EXPECT_EQ(base64::decode(base64::encode(every_byte)).value_or(""), every_byte);
}

}
}

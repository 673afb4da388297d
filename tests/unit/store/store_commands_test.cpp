// The three store commands, on a real configuration folder of their own.

#include "store/encrypted_store.h"
#include "store/file_name.h"
#include "base/base64.h"
#include "platform/crypto.h"
#include "store_fixture.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <vector>

namespace tarvelo::testing {
namespace {

namespace fs = std::filesystem;

// Returns only the permission bits (the 0777 mask drops the file type and the setuid, setgid and
// sticky bits), so tests can compare against plain values such as 0600. A failed stat is reported
// through EXPECT rather than ASSERT because the function returns a value; the zeroed struct then
// yields mode 0.
unsigned mode_of(fs::path const& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 0777;
}

// Collects the bare file names of one folder level, without recursing. Tests compare the result
// against an exact set, so any stray temporary, set-aside copy or extra key file makes them fail.
std::set<std::string> names_in(fs::path const& folder)
{
    std::set<std::string> names;
    for (auto const& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Checks both the order of the registered commands and that every one of them runs inline, so none
// of them is dispatched elsewhere.
TEST(StoreCommands, AreTheThreeInlineCommands)
{
    auto commands = store_commands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].name, "secure_save");
    EXPECT_EQ(commands[1].name, "secure_load");
    EXPECT_EQ(commands[2].name, "secure_delete");
    for (auto const& command : commands)
        EXPECT_EQ(command.mode, RunMode::Inline) << command.name;
}

TEST_F(StoreTest, SavedTextsLoadBackExactly)
{
    // Covers quotes and backslashes that JSON must escape, an empty text, multi-byte UTF-8 from
    // several scripts including a four-byte emoji, and a 100000-byte text. Each one is written
    // over the same entry in turn.
    std::string const texts[] = {
        "[{\"id\":\"1\",\"password\":\"p@ss \\\"w\\\"\"}]",
        "",
        "Grüße, 世界 🌍",
        std::string(100000, 'x'),
    };
    for (auto const& text : texts) {
        // A successful save answers JSON null, so any error text would fail this comparison.
        ASSERT_EQ(json_of(save("local-desktop", "nas_connections", text)), Json(nullptr));
        EXPECT_EQ(json_of(load("local-desktop", "nas_connections")), Json(text)) << text.substr(0, 40);
    }
    // An entry that was never saved, and a user with no store file at all, both load as null
    // rather than as an error.
    EXPECT_EQ(json_of(load("local-desktop", "absent")), Json(nullptr));
    EXPECT_EQ(json_of(load("nobody", "nas_connections")), Json(nullptr));
}

TEST_F(StoreTest, EachSaveSealsWithAFreshNonceAndKeepsNamesInClear)
{
    std::string const secret = "hunter2-secret";
    // Members are named by the JSON array of user id and entry, and that name is written into the
    // file in clear.
    std::string const member = R"(["local-desktop","nas_connections"])";
    ASSERT_TRUE(save("local-desktop", "nas_connections", secret));
    auto first = store_file("localdesktop.enc")[member].get<std::string>();
    ASSERT_TRUE(save("local-desktop", "nas_connections", secret));
    auto second = store_file("localdesktop.enc")[member].get<std::string>();

    // Two seals of the same text under the same key differ only if each save draws a new nonce.
    EXPECT_NE(first, second);
    // nonce (12) + ciphertext (n) + tag (16), in Base64.
    std::size_t sealed = 28 + secret.size();
    // For the 14-byte secret, sealed is 28 + 14 = 42 bytes, and Base64 pads that to 4 * ((42 + 2)
    // / 3) = 4 * 14 = 56 characters.
    EXPECT_EQ(second.size(), 4 * ((sealed + 2) / 3));
    auto file = contents(folder() / "localdesktop.enc");
    EXPECT_NE(file.find("nas_connections"), std::string::npos);
    EXPECT_NE(file.find("local-desktop"), std::string::npos);
    // The names appear in clear in the file, but the secret itself never does.
    EXPECT_EQ(file.find(secret), std::string::npos);
    EXPECT_EQ(json_of(load("local-desktop", "nas_connections")), Json(secret));
}

TEST_F(StoreTest, UserIdsThatFilterAlikeShareAFileButKeepTheirEntriesApart)
{
    ASSERT_TRUE(save("local-desktop", "a", "from dashed"));
    ASSERT_TRUE(save("localdesktop", "a", "from plain"));
    ASSERT_TRUE(save("localdesktop", "b", "only plain"));
    // Both user ids filter to the same file name. The single file then holds three members:
    // ["local-desktop","a"], ["localdesktop","a"] and ["localdesktop","b"].
    EXPECT_EQ(names_in(folder()), (std::set<std::string> { ".master.key", "localdesktop.enc" }));
    EXPECT_EQ(store_file("localdesktop.enc").size(), 3u);

    EXPECT_EQ(json_of(load("local-desktop", "a")), Json("from dashed"));
    EXPECT_EQ(json_of(load("localdesktop", "a")), Json("from plain"));
    // Sharing a file does not share entries: a load looks only at the member named by its own
    // pair.
    EXPECT_EQ(json_of(load("local-desktop", "b")), Json(nullptr));

    // Deleting one user's member leaves the other user's member of the same entry name in place.
    ASSERT_TRUE(remove("localdesktop", "a"));
    EXPECT_EQ(json_of(load("local-desktop", "a")), Json("from dashed"));
    EXPECT_EQ(json_of(load("localdesktop", "a")), Json(nullptr));
}

// Files of earlier versions name each member by its entry alone, whichever user id
// of the file sealed it.
TEST_F(StoreTest, OlderFilesStillLoadAndMoveToTheirUsersNames)
{
    ASSERT_TRUE(save("local-desktop", "seed", "x"));
    auto file = store_file("localdesktop.enc");
    // Moves the sealed text to the bare entry name, which is the layout of the older files, and
    // then drops the pair-named member.
    file["nas_connections"] = file[store::member_name("local-desktop", "seed")];
    file.erase(store::member_name("local-desktop", "seed"));
    write(folder() / "localdesktop.enc", file.dump());

    // A load falls back to the bare entry name when the pair name is absent.
    EXPECT_EQ(json_of(load("local-desktop", "nas_connections")), Json("x"));
    // Another user id of the file cannot open it, and its saves leave it as it is.
    EXPECT_EQ(error_of(load("localdesktop", "nas_connections")), "Decryption failed (wrong key or corrupted data)");
    // The other user's save and delete act only on its own pair-named member, so the bare member
    // stays byte for byte as it was.
    ASSERT_TRUE(save("localdesktop", "nas_connections", "plain's own"));
    ASSERT_TRUE(remove("localdesktop", "nas_connections"));
    EXPECT_EQ(store_file("localdesktop.enc")["nas_connections"], file["nas_connections"]);
    EXPECT_EQ(json_of(load("local-desktop", "nas_connections")), Json("x"));

    // Its own user's next save moves it to the pair name.
    ASSERT_TRUE(save("local-desktop", "nas_connections", "y"));
    // The save under the pair name also removes the bare member, so the older layout does not
    // linger beside the new one.
    EXPECT_FALSE(store_file("localdesktop.enc").contains("nas_connections"));
    EXPECT_EQ(json_of(load("local-desktop", "nas_connections")), Json("y"));
}

TEST_F(StoreTest, StoreFileNamesKeepLettersAndNumbersOfEveryScript)
{
    struct Case {
        char const* user;
        char const* file;
    };
    // File names keep letters and numbers of any script and drop punctuation, spaces, control
    // characters, marks and symbols. An id with none of these yields the bare ".enc", and slashes
    // and dots never survive, so every path stays directly inside the folder.
    Case const cases[] = {
        { "local-desktop", "localdesktop.enc" },
        { "", ".enc" },
        { "-._ !@#$%^&*()/\\", ".enc" },
        { "../../etc/passwd", "etcpasswd.enc" },
        { "a\nb\tc\x01", "abc.enc" },
        { "Ωμέγα-Дом_用户·ユーザー", "ΩμέγαДом用户ユーザー.enc" },
        // Arabic-Indic and Devanagari digits (Nd); the virama (a mark, not alphabetic) goes.
        { "عربي ١٢٣ हिन्दी ४२", "عربي١٢٣हिनदी४२.enc" },
        { "Ⅻ½²", "Ⅻ½².enc" },                              // Nl, No, No
        { "x\xe2\x80\x8by", "xy.enc" },                       // zero-width space
        { "🙂a😀", "a.enc" },                                 // symbols are not letters
    };
    for (auto const& test_case : cases) {
        EXPECT_EQ(store::store_path(test_case.user), folder() / test_case.file) << test_case.user;
    }

    // Two different ids that both filter to nothing share ".enc" and still load their own entries.
    ASSERT_TRUE(save("", "k", "v"));
    ASSERT_TRUE(save("?!", "k2", "v2"));
    EXPECT_TRUE(fs::exists(folder() / ".enc"));
    EXPECT_EQ(json_of(load("", "k")), Json("v"));
    EXPECT_EQ(json_of(load("?!", "k2")), Json("v2"));
}

TEST_F(StoreTest, ShortOrDamagedEntriesFailToLoad)
{
    // The seed save is needed because each case below edits an existing store file.
    ASSERT_TRUE(save("u", "seed", "x")); // creates the master key and the file
    // Base64 of a run of identical filler bytes, used to build entries of an exact decoded length.
    auto bytes = [](std::size_t count) { return base64::encode(std::string(count, '\x5a')); };
    struct Case {
        std::string entry;
        std::string error;
    };
    // Each entry is stored under the bare name "entry", which loads read through the older-layout
    // fallback. An empty entry and exactly 12 decoded bytes, the nonce length, report too short.
    // Malformed Base64 reports the decoder's own message with the symbol and offset.
    std::vector<Case> cases = {
        { "", "Data too short" },
        { bytes(12), "Data too short" },
        { "QQ", "Base64 decode error: Invalid padding" },
        { "QQ=", "Base64 decode error: Invalid padding" },
        { "Q", "Base64 decode error: Invalid input length: 1" },
        { "QUJDR", "Base64 decode error: Invalid input length: 5" },
        { "QR==", "Base64 decode error: Invalid last symbol 82, offset 1." },
        { "QUJ=", "Base64 decode error: Invalid last symbol 74, offset 2." },
        { "QQ!=", "Base64 decode error: Invalid symbol 33, offset 2." },
        { "QUJD QUJD", "Base64 decode error: Invalid symbol 32, offset 4." },
        { "Q===", "Base64 decode error: Invalid symbol 61, offset 1." },
        { "QQ==QQ==", "Base64 decode error: Invalid symbol 61, offset 2." },
        { "QUJD-_==", "Base64 decode error: Invalid symbol 45, offset 4." },
    };
    // Entries of 13 through 27 bytes pass the length check, but they cannot hold a 12-byte nonce
    // plus a 16-byte tag, so they fail at decryption.
    for (std::size_t count = 13; count <= 27; ++count)
        cases.push_back({ bytes(count), "Decryption failed (wrong key or corrupted data)" });
    // 12 bytes encode to 4 * ((12 + 2) / 3) = 16 Base64 characters.
    ASSERT_EQ(bytes(12).size(), 16u);

    for (auto const& test_case : cases) {
        // The file is reread on every pass so each case starts from the saved contents with only
        // "entry" replaced.
        auto file = store_file("u.enc");
        file["entry"] = test_case.entry;
        write(folder() / "u.enc", file.dump());
        EXPECT_EQ(error_of(load("u", "entry")), test_case.error) << "entry text " << test_case.entry;
    }

    // A changed byte of a good entry breaks its tag.
    ASSERT_TRUE(save("u", "good", "some text"));
    auto file = store_file("u.enc");
    auto const good = store::member_name("u", "good");
    auto sealed = *base64::decode(file[good].get<std::string>());
    // With a 12-byte nonce and the 9-byte "some text", bytes 12 through 20 are ciphertext, so
    // index 20 flips the last ciphertext byte and the tag no longer matches.
    sealed[20] ^= 1;
    file[good] = base64::encode(sealed);
    write(folder() / "u.enc", file.dump());
    EXPECT_EQ(error_of(load("u", "good")), "Decryption failed (wrong key or corrupted data)");
}

TEST_F(StoreTest, DecryptedBytesThatAreNotUtf8AreReported)
{
    // Seal invalid UTF-8 with the user's real key, as no save through the bridge can.
    auto key = store::derive_key("u", store::MasterKeyPersistence::Required);
    // Required persistence makes this the same key a save would store, so the load below opens
    // what is sealed here.
    ASSERT_TRUE(key) << key.error();
    auto cipher = crypto::AesGcm::create(*key);
    ASSERT_TRUE(cipher);
    struct Case {
        std::string plaintext;
        std::string error;
    };
    Case const cases[] = {
        { "a\xff", "UTF-8 error: invalid utf-8 sequence of 1 bytes from index 1" },
        { "ab\xe2\x82", "UTF-8 error: incomplete utf-8 byte sequence from index 2" },
        { "\xed\xa0\x80", "UTF-8 error: invalid utf-8 sequence of 1 bytes from index 0" }, // a surrogate
        { "\xf0\x9f\x98x", "UTF-8 error: invalid utf-8 sequence of 3 bytes from index 0" },
    };
    for (auto const& test_case : cases) {
        // A fixed nonce is enough here because each case replaces the whole file with one entry.
        std::string nonce(12, '\x01');
        auto sealed = cipher->seal(nonce, test_case.plaintext);
        ASSERT_TRUE(sealed);
        write(folder() / "u.enc", Json { { "bad", base64::encode(nonce + *sealed) } }.dump());
        // The error reports the decoder's sequence length and byte index instead of returning the
        // bytes.
        EXPECT_EQ(error_of(load("u", "bad")), test_case.error);
    }
}

TEST_F(StoreTest, DeletingRewritesTheFileWithTheOtherMembers)
{
    // Deleting from a user with no store file writes an empty JSON object and still succeeds.
    ASSERT_TRUE(remove("local-desktop", "nothing"));
    EXPECT_EQ(contents(folder() / "localdesktop.enc"), "{}");
    EXPECT_FALSE(fs::exists(folder() / ".master.key")); // deleting derives no key

    ASSERT_TRUE(save("local-desktop", "a", "1"));
    ASSERT_TRUE(save("local-desktop", "b", "2"));
    auto before = store_file("localdesktop.enc");
    // Deleting an absent entry succeeds and leaves the other members unchanged.
    EXPECT_EQ(json_of(remove("local-desktop", "absent")), Json(nullptr));
    EXPECT_EQ(store_file("localdesktop.enc"), before);

    EXPECT_EQ(json_of(remove("local-desktop", "a")), Json(nullptr));
    EXPECT_EQ(json_of(load("local-desktop", "a")), Json(nullptr));
    EXPECT_EQ(json_of(load("local-desktop", "b")), Json("2"));
}

// A key file lost or changed by an editor, a sync tool or a restore that skipped
// dot-files: entries sealed with the earlier key must never be written over.
TEST_F(StoreTest, AMasterKeyThatCannotBeUsedWhileEntriesExistIsNeverReplaced)
{
    struct Case {
        char const* name;
        std::optional<std::string> key_file; // none: missing
        std::string error;
    };
    // The size in the message is the key file's actual length, compared against the 32 bytes a key
    // must hold.
    auto const size_error = [](int size) {
        return "Storage error: the master key file .master.key holds " + std::to_string(size)
            + " bytes instead of 32, so the saved passwords cannot be opened; nothing was changed";
    };
    ASSERT_TRUE(save("local-desktop", "a", "sealed with the first key"));
    auto const first_key = contents(folder() / ".master.key");
    ASSERT_EQ(first_key.size(), 32u);
    // Each case damages the key in one way: removed, grown to 33 bytes, cut to 5 bytes, or
    // emptied.
    Case const cases[] = {
        { "missing", std::nullopt,
            "Storage error: the master key file .master.key is missing and the keyring does not give the key (no session bus), so the saved passwords cannot be opened; nothing was changed" },
        { "a newline added", first_key + "\n", size_error(33) },
        { "cut short", first_key.substr(0, 5), size_error(5) },
        { "emptied", "", size_error(0) },
    };
    for (auto const& test_case : cases) {
        // The key file is reset before every case, so the cases do not depend on one another.
        fs::remove(folder() / ".master.key");
        if (test_case.key_file)
            write(folder() / ".master.key", *test_case.key_file);
        auto const store_before = contents(folder() / "localdesktop.enc");

        EXPECT_EQ(error_of(load("local-desktop", "a")), test_case.error) << test_case.name;
        EXPECT_EQ(error_of(save("local-desktop", "b", "lost")), test_case.error) << test_case.name;
        // A user with no entries of its own is refused too: a new key would be made while the
        // other user's file still holds entries sealed with the first one.
        EXPECT_EQ(error_of(save("someone-else", "c", "lost")), test_case.error) << test_case.name;
        EXPECT_EQ(contents(folder() / "localdesktop.enc"), store_before) << test_case.name;
        EXPECT_EQ(fs::exists(folder() / ".master.key"), test_case.key_file.has_value()) << test_case.name;
        if (test_case.key_file)
            EXPECT_EQ(contents(folder() / ".master.key"), *test_case.key_file) << test_case.name;
        // Only the store file, plus the key file when one was written, remains in the folder: no
        // new key and no temporary appear.
        EXPECT_EQ(names_in(folder()).size(), test_case.key_file ? 2u : 1u) << test_case.name;
    }

    // The file put back whole opens everything again.
    write(folder() / ".master.key", first_key);
    EXPECT_EQ(json_of(load("local-desktop", "a")), Json("sealed with the first key"));

    // Once no store file holds an entry, a new key is made.
    ASSERT_TRUE(remove("local-desktop", "a"));
    // With no entry left in any store file, a key of the wrong size is replaced by a new 32-byte
    // key instead of being refused.
    write(folder() / ".master.key", "short");
    ASSERT_TRUE(save("local-desktop", "b", "sealed with the second key"));
    auto const second_key = contents(folder() / ".master.key");
    EXPECT_EQ(second_key.size(), 32u);
    EXPECT_NE(second_key, first_key);
    EXPECT_EQ(json_of(load("local-desktop", "b")), Json("sealed with the second key"));
}

TEST_F(StoreTest, AStoreFileThatCannotBeParsedIsNeverOverwritten)
{
    ASSERT_TRUE(save("local-desktop", "seed", "x"));
    // Covers text that is not JSON, a JSON array, an object with a non-text value, and a cut-off
    // object.
    std::string const damaged[] = { "not json at all", "[\"an\",\"array\"]", R"({"a":"text","b":1})", "{\"a\":\"cut" };
    std::string const error = "Storage error: the store file localdesktop.enc is not a JSON object of texts; it was left unchanged";
    for (auto const& content : damaged) {
        write(folder() / "localdesktop.enc", content);
        EXPECT_EQ(error_of(save("local-desktop", "new", "y")), error) << content;
        // Deleting from such a file reports no error, yet the check below shows the file is left
        // untouched.
        EXPECT_EQ(json_of(remove("local-desktop", "a")), Json(nullptr));
        // Read as empty, the page would start a new list and save it over this one.
        EXPECT_EQ(error_of(load("local-desktop", "a")), error) << content;
        EXPECT_EQ(contents(folder() / "localdesktop.enc"), content);
    }
}

// On the user's word (the page's offer), what cannot be opened is renamed aside,
// whole and private, and a new list starts.
TEST_F(StoreTest, SettingAsideKeepsTheUnreadableFilesAndStartsANewList)
{
    // The setAside flag accepts that what cannot be opened is moved out of the way so the save can
    // go ahead.
    auto set_aside_save = [&](std::string const& text) {
        return call("secure_save", { { "userUid", "local-desktop" }, { "key", "nas_connections" }, { "data", text }, { "setAside", true } });
    };
    // Finds the renamed copies by their prefix, the original name followed by ".unreadable-".
    auto aside = [&](std::string const& name) {
        std::vector<fs::path> found;
        for (auto const& item : fs::directory_iterator(folder()))
            if (item.path().filename().string().starts_with(name + ".unreadable-"))
                found.push_back(item.path());
        return found;
    };

    // A damaged store file.
    ASSERT_TRUE(save("local-desktop", "nas_connections", "[]"));
    write(folder() / "localdesktop.enc", "{\"cut");
    ASSERT_EQ(json_of(set_aside_save("[1]")), Json(nullptr));
    auto damaged = aside("localdesktop.enc");
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_EQ(contents(damaged[0]), "{\"cut");
    // The renamed copy is mode 0600 whatever mode the damaged file had.
    EXPECT_EQ(mode_of(damaged[0]), 0600u);
    EXPECT_EQ(json_of(load("local-desktop", "nas_connections")), Json("[1]"));

    // A key file of the wrong size: the key file and every store file it sealed go.
    ASSERT_TRUE(save("other", "k", "v"));
    auto const key_before = contents(folder() / ".master.key");
    // The extra newline gives the key file 33 bytes, and 0644 shows that the renamed key is
    // narrowed to 0600.
    write(folder() / ".master.key", key_before + "\n");
    ::chmod((folder() / ".master.key").c_str(), 0644);
    ASSERT_EQ(json_of(set_aside_save("[2]")), Json(nullptr));
    auto keys = aside(".master.key");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(contents(keys[0]), key_before + "\n");
    EXPECT_EQ(mode_of(keys[0]), 0600u);
    // Every store file is set aside along with the key, since no file sealed by that key can be
    // opened any more. That gives localdesktop.enc its second copy and other.enc its first.
    EXPECT_EQ(aside("other.enc").size(), 1u);
    EXPECT_EQ(aside("localdesktop.enc").size(), 2u);
    EXPECT_EQ(json_of(load("local-desktop", "nas_connections")), Json("[2]"));
    // Other users' entries are gone from the new list, because their files went aside with the
    // key.
    EXPECT_EQ(json_of(load("other", "k")), Json(nullptr));
    EXPECT_EQ(contents(folder() / ".master.key").size(), 32u);

    // Files that open, with an entry the page could not use: a copy is kept.
    auto const before = contents(folder() / "localdesktop.enc");
    ASSERT_EQ(json_of(set_aside_save("[3]")), Json(nullptr));
    auto copies = aside("localdesktop.enc");
    // Even when everything opens, a set-aside save keeps a copy of the current file: the third
    // copy, and the only one equal to the contents before.
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(std::count_if(copies.begin(), copies.end(), [&](fs::path const& path) { return contents(path) == before; }), 1);
    EXPECT_EQ(json_of(load("local-desktop", "nas_connections")), Json("[3]"));
}

TEST_F(StoreTest, LoadingCanTellWhereTheMasterKeyLives)
{
    ASSERT_TRUE(save("local-desktop", "nas_connections", "[]"));
    Json const arguments = { { "userUid", "local-desktop" }, { "key", "nas_connections" }, { "withKeyPlace", true } };
    // With withKeyPlace, the answer becomes an object holding the text and the key's place, which
    // is "file" in this fixture.
    EXPECT_EQ(json_of(call("secure_load", arguments)), (Json { { "text", "[]" }, { "keyPlace", "file" } }));
    // Without the flag, the answer is the bare text.
    EXPECT_EQ(json_of(load("local-desktop", "nas_connections")), Json("[]"));
}

TEST_F(StoreTest, AStoreFileThatCannotBeReadIsNeverOverwritten)
{
    // A folder in the store file's place cannot be read, whatever the caller's rights.
    fs::create_directories(folder() / "localdesktop.enc" / "inside");
    EXPECT_EQ(error_of(save("local-desktop", "a", "x")),
        "Storage error: cannot read the store file localdesktop.enc (Is a directory); it was left unchanged");
    // Deleting reports no error here either, and the directory is still intact afterwards.
    EXPECT_EQ(json_of(remove("local-desktop", "a")), Json(nullptr));
    EXPECT_EQ(error_of(load("local-desktop", "a")),
        "Storage error: cannot read the store file localdesktop.enc (Is a directory); it was left unchanged");
    EXPECT_TRUE(fs::is_directory(folder() / "localdesktop.enc" / "inside"));
}

TEST_F(StoreTest, AMasterKeyThatCannotBeReadIsNeverReplaced)
{
    // A directory in the key file's place fails the read of the key itself, before any store file
    // is written.
    fs::create_directories(folder() / ".master.key" / "inside");
    std::string const expected = "Storage error: cannot read the master key file (Is a directory); it was left unchanged";
    EXPECT_EQ(error_of(save("local-desktop", "a", "x")), expected);
    EXPECT_EQ(error_of(load("local-desktop", "a")), expected);
    EXPECT_TRUE(fs::is_directory(folder() / ".master.key" / "inside"));
    EXPECT_FALSE(fs::exists(folder() / "localdesktop.enc"));
}

TEST_F(StoreTest, SaveRejectsWhenTheFolderCannotBeMade)
{
    // Pointing the configuration root at a regular file makes every folder beneath it impossible
    // to create (ENOTDIR).
    write(home() / "file", "");
    ::setenv("XDG_CONFIG_HOME", (home() / "file").c_str(), 1);
    // The error names the master key file, since a save writes the key before the store file.
    EXPECT_EQ(error_of(save("local-desktop", "a", "x")), "Storage error: cannot write the master key file (Not a directory)");
    EXPECT_EQ(json_of(remove("local-desktop", "a")), Json(nullptr));
    // Reading goes on with a key that is not kept: there is nothing it could open anyway.
    EXPECT_EQ(json_of(load("local-desktop", "a")), Json(nullptr));
}

TEST_F(StoreTest, AFailedWriteLeavesTheEarlierFileWhole)
{
    ASSERT_TRUE(save("local-desktop", "a", "kept"));
    auto before = contents(folder() / "localdesktop.enc");
    {
        // Files may not grow beyond a few bytes: the next rewrite fails half-way.
        struct rlimit earlier {};
        ::getrlimit(RLIMIT_FSIZE, &earlier);
        // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of killing the
        // test process.
        auto earlier_signal = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tiny = earlier;
        // 16 bytes is smaller than any sealed store file, so the rewrite is cut short.
        tiny.rlim_cur = 16;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
        auto saved = save("local-desktop", "b", "lost");
        // Deleting an absent entry reports no error under the same limit.
        auto deleted = remove("local-desktop", "absent");
        ::setrlimit(RLIMIT_FSIZE, &earlier);
        ::signal(SIGXFSZ, earlier_signal);

        // The old limit and signal handler are restored before any checks, so test output is not
        // cut short.
        EXPECT_EQ(error_of(saved), "Storage error: cannot write the store file localdesktop.enc (File too large)");
        EXPECT_EQ(json_of(deleted), Json(nullptr));
    }
    EXPECT_EQ(contents(folder() / "localdesktop.enc"), before);
    EXPECT_EQ(json_of(load("local-desktop", "a")), Json("kept"));
    // The failed write leaves neither a partial store file nor its temporary behind.
    EXPECT_EQ(names_in(folder()), (std::set<std::string> { ".master.key", "localdesktop.enc" })); // no temporary left
}

TEST_F(StoreTest, SaveRejectsWhenTheFolderIsReadOnly)
{
    ASSERT_TRUE(save("local-desktop", "a", "kept"));
    // In a child process, so that the read-only mount (needed because root ignores
    // file modes) or the dropped rights stay out of the other tests.
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports one line through the pipe and leaves with _exit, so the test framework's
    // teardown never runs twice.
    if (child == 0) {
        ::close(pipe_ends[0]);
        std::string outcome = "cannot make the folder read-only";
        bool read_only = false;
        if (::geteuid() == 0) {
            auto path = folder();
            // A new mount namespace, made recursively private so nothing propagates back, then a
            // bind mount of the folder onto itself remounted read-only. Only root may do this, and
            // only this process sees the change.
            read_only = ::unshare(CLONE_NEWNS) == 0
                && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                && ::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0
                && ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
        } else {
            // For other users, a folder without write permission is enough.
            read_only = ::chmod(folder().c_str(), 0500) == 0;
        }
        if (read_only) {
            auto saved = save("local-desktop", "b", "lost");
            outcome = error_of(saved) + "|" + json_of(load("local-desktop", "a")).dump();
        }
        ::write(pipe_ends[1], outcome.data(), outcome.size());
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string outcome;
    char buffer[512];
    ssize_t count;
    // Reads until end of input, which arrives once the child exits and its write end closes.
    while ((count = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0)
        outcome.append(buffer, static_cast<std::size_t>(count));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);

    // Skips the test when neither way of making the folder read-only worked, instead of failing
    // it.
    if (outcome == "cannot make the folder read-only")
        GTEST_SKIP() << "this machine allows neither a private read-only mount nor a folder mode that binds";
    std::string const reason = ::geteuid() == 0 ? "Read-only file system" : "Permission denied";
    // The save fails with the errno text of the chosen method, while the earlier entry still
    // loads.
    EXPECT_EQ(outcome, "Storage error: cannot write the store file localdesktop.enc (" + reason + ")|\"kept\"");
    EXPECT_EQ(json_of(load("local-desktop", "b")), Json(nullptr));
}

TEST_F(StoreTest, FilesArePrivateToTheUser)
{
    ASSERT_TRUE(save("local-desktop", "a", "x"));
    // The folder, the key and the store file each end up readable only by their owner.
    EXPECT_EQ(mode_of(folder()), 0700u);
    EXPECT_EQ(mode_of(folder() / ".master.key"), 0600u);
    EXPECT_EQ(mode_of(folder() / "localdesktop.enc"), 0600u);
}

TEST_F(StoreTest, FoldersAreMadePrivateWhateverTheUmask)
{
    // A umask of 0 would leave new folders open to everyone unless the store sets their modes
    // itself.
    auto const earlier_umask = ::umask(0);
    ::setenv("XDG_CONFIG_HOME", (home() / "made" / "config").c_str(), 1);
    auto saved = save("local-desktop", "a", "x");
    ::umask(earlier_umask);
    ASSERT_TRUE(saved) << saved.error();
    // Every folder the save had to create is 0700, from the first missing one down to the store's
    // own folder.
    for (auto const& made : { home() / "made", home() / "made" / "config", home() / "made" / "config" / "app.tarvelo.pro" })
        EXPECT_EQ(mode_of(made), 0700u) << made;

    // The store's own folder, found wider, is narrowed; its parent is not the store's.
    ::setenv("XDG_CONFIG_HOME", home().c_str(), 1);
    fs::create_directories(folder());
    ::chmod(home().c_str(), 0755);
    ::chmod(folder().c_str(), 0755);
    // A load is enough to narrow an existing store folder.
    ASSERT_TRUE(load("local-desktop", "a"));
    EXPECT_EQ(mode_of(folder()), 0700u);
    EXPECT_EQ(mode_of(home()), 0755u);
}

TEST_F(StoreTest, FilesFoundWiderAreNarrowedWhenRead)
{
    ASSERT_TRUE(save("local-desktop", "a", "x"));
    // Both files are widened to 0666 before the load.
    for (auto const& name : { ".master.key", "localdesktop.enc" })
        ::chmod((folder() / name).c_str(), 0666);
    EXPECT_EQ(json_of(load("local-desktop", "a")), Json("x"));
    // The load narrows both files back to 0600 while reading them.
    for (auto const& name : { ".master.key", "localdesktop.enc" })
        EXPECT_EQ(mode_of(folder() / name), 0600u) << name;
}

TEST_F(StoreTest, TemporariesOfEarlierRunsAreRemovedByTheNextWrite)
{
    ASSERT_TRUE(save("local-desktop", "a", "kept"));
    // What a process killed between creating and renaming its temporary leaves.
    write(folder() / ".write-Ab12Cd", "half a store file");
    write(folder() / ".write-XyZ987", "");
    // The temporary still exists after the load, which therefore removed nothing.
    ASSERT_TRUE(load("local-desktop", "a")); // reading writes nothing, removes nothing
    EXPECT_TRUE(fs::exists(folder() / ".write-Ab12Cd"));

    // Deleting an absent entry still rewrites the file, and that write clears the leftover
    // temporaries.
    ASSERT_TRUE(remove("local-desktop", "absent"));
    EXPECT_EQ(names_in(folder()), (std::set<std::string> { ".master.key", "localdesktop.enc" }));
    EXPECT_EQ(json_of(load("local-desktop", "a")), Json("kept"));
}

// Two processes (the app started twice, or the app and tarvelo-host) save different
// entries of one store at once; each save rereads the file under the folder's lock,
// so none of the acknowledged saves is lost. The first save of all also makes the
// master key, which both processes must agree on.
TEST_F(StoreTest, ConcurrentProcessesLoseNoAcknowledgedSave)
{
    constexpr int processes = 3;
    constexpr int saves_each = 100;
    // A start barrier: every child blocks in read until the parent closes the write end, so the
    // saves truly overlap.
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (int process = 0; process < processes; ++process) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(start[1]);
            char go;
            (void)::read(start[0], &go, 1); // all start together once the pipe closes
            int failures = 0;
            for (int index = 0; index < saves_each; ++index) {
                auto name = "p" + std::to_string(process) + "-" + std::to_string(index);
                if (!store::save("local-desktop", name, "value of " + name))
                    ++failures;
            }
            ::_exit(failures);
        }
        children.push_back(child);
    }
    ::close(start[0]);
    ::close(start[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save was refused";
    }

    int lost = 0;
    for (int process = 0; process < processes; ++process) {
        for (int index = 0; index < saves_each; ++index) {
            auto name = "p" + std::to_string(process) + "-" + std::to_string(index);
            // All 300 entries must load with their own value: a rewrite made from a stale copy of
            // the file would lose some of them.
            if (json_of(load("local-desktop", name)) != Json("value of " + name))
                ++lost;
        }
    }
    EXPECT_EQ(lost, 0) << "of " << processes * saves_each << " acknowledged saves";
    // Only one key and one store file exist, so all processes used the same master key and left no
    // temporaries.
    EXPECT_EQ(names_in(folder()), (std::set<std::string> { ".master.key", "localdesktop.enc" }));
}

TEST_F(StoreTest, ArgumentsAreReadBeforeAnythingTouchesTheDisk)
{
    struct Case {
        char const* command;
        Json arguments;
        std::string error;
    };
    // Each case omits a key, gives it the wrong type, or passes an array instead of an object. The
    // error names the first argument found wrong.
    Case const cases[] = {
        { "secure_save", { { "userUid", "u" }, { "key", "k" } },
            "invalid args `data` for command `secure_save`: command secure_save missing required key data" },
        { "secure_save", { { "data", "d" } },
            "invalid args `userUid` for command `secure_save`: command secure_save missing required key userUid" },
        { "secure_load", { { "userUid", 5 }, { "key", "k" } },
            "invalid args `userUid` for command `secure_load`: invalid type: integer `5`, expected a string" },
        { "secure_delete", { { "userUid", "u" }, { "key", nullptr } },
            "invalid args `key` for command `secure_delete`: invalid type: null, expected a string" },
        { "secure_load", Json::array({ "u", "k" }),
            "invalid args `userUid` for command `secure_load`: command secure_load missing required key userUid" },
    };
    for (auto const& test_case : cases)
        EXPECT_EQ(error_of(call(test_case.command, test_case.arguments)), test_case.error) << test_case.command;
    // The store folder is never created, because arguments are checked before any file access.
    EXPECT_FALSE(fs::exists(folder()));
}

}
}

/*
 * Checks what the engine keeps and reads back: the preference store, the data folder, compressed
 * and encoded text, bundled resources and the command line. The preference tests mostly set values
 * through one object, save, and open a second object on the same path, so that the assertions see
 * the file and not the first object's memory. Tests that touch the disk work in a temporary folder
 * of their own. Where a message is expected, the log capture is created before the call that logs
 * it. The resource tests run on the engine of their fixture and read pixels only after a step has
 * drawn a frame.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "engine/Base64.h"
#include "engine/DataFolder.h"
#include "engine/LaunchOptions.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "engine/Zlib.h"
#include "engine/web/HttpClient.h"
#include "support/EngineFixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

TEST(PreferencesTest, RoundTripAndTypes) {
    testsupport::TempDir dir;
    {
        // The inner scope ends this object before the file is read, so nothing below can come from
        // its memory.
        Preferences p(dir.File("prefs.json"));
        p.SetInt("i", 7);
        p.SetFloat("f", 1.5f);
        p.SetString("s", "héllo 你好");
        EXPECT_TRUE(p.Save());
    }
    Preferences q(dir.File("prefs.json"));
    EXPECT_EQ(q.GetInt("i"), 7);
    EXPECT_FLOAT_EQ(q.GetFloat("f"), 1.5f);
    EXPECT_EQ(q.GetString("s"), "héllo 你好");
    EXPECT_EQ(q.GetInt("s", -1), -1) << "a value of another type reads as the default";
    EXPECT_FALSE(q.HasKey("none"));
    q.DeleteKey("i");
    // The default of 3 differs from the 7 in the store, so getting 3 shows that the key is really
    // gone.
    EXPECT_EQ(q.GetInt("i", 3), 3);
}

// Saves that would write what the store holds already leave it alone; any change, a store changed by another
// hand or a store gone is written.
TEST(PreferencesTest, ASaveOfNothingNewLeavesTheStoreAlone) {
    testsupport::TempDir dir;
    const std::string store = dir.File("prefs.json");
    // Each write puts a new file in the store's place.
    auto fileId = [&] {
        struct stat st {};
        return ::stat(store.c_str(), &st) == 0 ? static_cast<long long>(st.st_ino) : -1;
    };
    Preferences p(store);
    p.SetInt("i", 7);
    ASSERT_TRUE(p.Save());
    const long long first = fileId();
    // Without this check a store that was never created would give -1 twice, and the equality
    // below would pass for the wrong reason.
    ASSERT_NE(first, -1);
    p.SetInt("i", 7);
    EXPECT_TRUE(p.Save());
    EXPECT_EQ(fileId(), first) << "the same values again: not written";
    p.SetString("s", "x");
    EXPECT_TRUE(p.Save());
    const long long second = fileId();
    EXPECT_NE(second, first) << "a new value: written";
    // The added space changes the bytes but not the JSON's meaning, and the object's own values
    // are unchanged. Only a look at the file itself can tell that it needs writing. The temporary
    // stream closes at the end of the statement, so the byte is on disk before the save.
    std::ofstream(store, std::ios::app) << " ";
    EXPECT_TRUE(p.Save());
    EXPECT_NE(fileId(), second) << "changed by another hand: written over";
    p.DeleteKey("s");
    EXPECT_TRUE(p.Save());
    // The values were saved just before, so the only reason left to write is that the file is
    // missing.
    fs::remove(store);
    EXPECT_TRUE(p.Save());
    ASSERT_TRUE(fs::exists(store)) << "the store gone: written again";
    Preferences q(store);
    EXPECT_EQ(q.GetInt("i"), 7);
    EXPECT_FALSE(q.HasKey("s"));
}

// A value set again is written only when the store would read back something else: another value, another
// type, a float's other zero, a key deleted.
TEST(PreferencesTest, AValueSetAgainIsWrittenOnlyWhenItDiffers) {
    // Every row starts from a new store holding i = 7, f = 0.0 and s = "x", makes one change and
    // saves again. The flag says whether the file's text must differ afterwards. The lambdas
    // capture nothing, which is what lets them convert to plain function pointers.
    struct Row {
        const char* what;
        void (*change)(Preferences&);
        bool written;
    } rows[] = {
        {"the same int", [](Preferences& p) { p.SetInt("i", 7); }, false},
        {"the same float", [](Preferences& p) { p.SetFloat("f", 0.0f); }, false},
        {"the same text", [](Preferences& p) { p.SetString("s", "x"); }, false},
        {"another int", [](Preferences& p) { p.SetInt("i", 8); }, true},
        {"the int as a float", [](Preferences& p) { p.SetFloat("i", 7.0f); }, true},
        {"the float's other zero", [](Preferences& p) { p.SetFloat("f", -0.0f); }, true},
        {"the text as an int", [](Preferences& p) { p.SetInt("s", 0); }, true},
        {"a key deleted", [](Preferences& p) { p.DeleteKey("s"); }, true},
        {"an absent key deleted", [](Preferences& p) { p.DeleteKey("none"); }, false},
        {"all deleted", [](Preferences& p) { p.DeleteAll(); }, true},
    };
    for (const Row& row : rows) {
        testsupport::TempDir dir;
        const std::string store = dir.File("prefs.json");
        auto text = [&] {
            std::ifstream in(store, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        Preferences p(store);
        p.SetInt("i", 7);
        p.SetFloat("f", 0.0f);
        p.SetString("s", "x");
        ASSERT_TRUE(p.Save());
        const std::string before = text();
        row.change(p);
        EXPECT_TRUE(p.Save());
        // This compares the text, so a rewrite with identical bytes would pass as not written; the
        // inode test above is the one that catches that.
        EXPECT_EQ(text() != before, row.written) << row.what;
        // What was saved reads back as what was set.
        Preferences q(store);
        // All three keys are compared, not just the changed one, so a change that damages a
        // neighbour shows as well. The reloaded object must agree with the one in memory,
        // including about keys that are gone.
        for (const char* key : {"i", "f", "s"}) {
            EXPECT_EQ(q.HasKey(key), p.HasKey(key)) << row.what << ": " << key;
            EXPECT_EQ(q.GetInt(key, -1), p.GetInt(key, -1)) << row.what << ": " << key;
            EXPECT_EQ(q.GetString(key, "-"), p.GetString(key, "-")) << row.what << ": " << key;
            // The sign bit is compared because -0.0 == 0.0 is true, so comparing the values would
            // not notice a lost sign.
            EXPECT_EQ(std::signbit(q.GetFloat(key, 1)), std::signbit(p.GetFloat(key, 1))) << row.what << ": " << key;
        }
    }
}

TEST(PreferencesTest, CorruptStoreIsSetAsideNotOverwritten) {
    testsupport::TempDir dir;
    {
        // An object cut off after its key: no entry can be recovered, so the whole file counts as
        // corrupt.
        std::ofstream(dir.File("prefs.json")) << "{\"broken\": ";
    }
    // The store is read in the constructor, so the capture has to exist before the object does.
    LogCapture cap;
    Preferences p(dir.File("prefs.json"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "corrupt"));
    ASSERT_FALSE(p.setAsidePath().empty());
    EXPECT_TRUE(fs::exists(p.setAsidePath()));
    // The copy must hold the exact bytes, so that the user's data can still be recovered by hand
    // after the save below puts a new store in the old place.
    EXPECT_EQ(*ReadWholeFile(p.setAsidePath()), "{\"broken\": ");
    p.SetInt("x", 1);
    EXPECT_TRUE(p.Save());
    EXPECT_EQ(Preferences(dir.File("prefs.json")).GetInt("x"), 1);
}

// 4294967296 is 2^32 and would wrap to 0 in 32 bits; -2147483649 is one below the smallest int;
// 18446744073709551615 is 2^64 - 1 and would turn into -1. 1e30 is far outside an int, 1e300 is
// beyond a float's largest value of about 3.4e38, and "1" is text where a number is due.
TEST(PreferencesTest, NumbersBeyondTheirTypeMakeTheStoreCorrupt) {
    // Each would not survive the conversion to the stored type.
    for (const char* store : {R"({"a": {"t": "i", "v": 4294967296}})", R"({"a": {"t": "i", "v": -2147483649}})",
                              R"({"a": {"t": "i", "v": 18446744073709551615}})", R"({"a": {"t": "i", "v": 1e30}})",
                              R"({"a": {"t": "f", "v": 1e300}})", R"({"a": {"t": "f", "v": "1"}})"}) {
        testsupport::TempDir dir;
        std::ofstream(dir.File("prefs.json")) << store;
        LogCapture cap;
        Preferences p(dir.File("prefs.json"));
        EXPECT_FALSE(p.setAsidePath().empty()) << store;
        EXPECT_TRUE(cap.Contains(LogLevel::Error, "corrupt")) << store;
        EXPECT_FALSE(p.HasKey("a")) << store;
    }
    testsupport::TempDir dir;
    // The accepted side of the limits: the smallest int itself, and a float just under the largest
    // one. Neither may cause the file to be set aside.
    std::ofstream(dir.File("prefs.json")) << R"({"i": {"t": "i", "v": -2147483648}, "f": {"t": "f", "v": 3.0e38}})";
    Preferences p(dir.File("prefs.json"));
    EXPECT_TRUE(p.setAsidePath().empty());
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would give a wider type.
    EXPECT_EQ(p.GetInt("i"), -2147483647 - 1);
    EXPECT_FLOAT_EQ(p.GetFloat("f"), 3.0e38f);
}

TEST(PreferencesTest, ABadEntryIsDroppedAndTheGoodOnesStay) {
    testsupport::TempDir dir;
    // An entry is an object with a type letter "t" and a value "v". The three bad ones fail in
    // different ways: a value that does not match its type, no type at all, and an array instead
    // of an object. They stand between good entries, so a reader that stopped at the first bad one
    // would lose "Name" or "Level".
    const std::string original =
        R"({"Volume": {"t": "f", "v": 0.5}, "Broken": {"t": "i", "v": "seven"}, "Name": {"t": "s", "v": "Ada"},)"
        R"( "NoType": {"v": 1}, "Level": {"t": "i", "v": 3}, "Odd": [1, 2]})";
    std::ofstream(dir.File("prefs.json")) << original;
    {
        LogCapture cap;
        Preferences p(dir.File("prefs.json"));
        EXPECT_FLOAT_EQ(p.GetFloat("Volume"), 0.5f);
        EXPECT_EQ(p.GetString("Name"), "Ada");
        EXPECT_EQ(p.GetInt("Level"), 3);
        for (const char* bad : {"Broken", "NoType", "Odd"}) {
            EXPECT_FALSE(p.HasKey(bad)) << bad;
            EXPECT_TRUE(cap.Contains(LogLevel::Error, std::string("\"") + bad + "\" is corrupt")) << bad;
        }
        ASSERT_FALSE(p.setAsidePath().empty());
        EXPECT_EQ(*ReadWholeFile(p.setAsidePath()), original) << "the file set aside holds the original";
        // This save replaces the damaged store with the good entries alone; the clean second start
        // below depends on it.
        EXPECT_TRUE(p.Save());
    }
    // The next start reads the good entries without a complaint.
    LogCapture cap;
    // Opened under a new capture, so the errors logged by the first load cannot be mistaken for
    // errors of this one.
    Preferences again(dir.File("prefs.json"));
    EXPECT_EQ(again.GetString("Name"), "Ada");
    EXPECT_EQ(again.GetInt("Level"), 3);
    EXPECT_FALSE(again.HasKey("Broken"));
    EXPECT_TRUE(again.setAsidePath().empty());
    EXPECT_FALSE(cap.Contains(LogLevel::Error, "corrupt"));
}

TEST(PreferencesTest, AStoreThatCannotBeSetAsideIsNeverSavedOver) {
    testsupport::TempDir dir;
    const std::string store = dir.File("prefs.json");
    std::ofstream(store) << "{\"broken\": ";
    // Every name the set-aside copy could take in the next seconds is a folder with something in it.
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // The copy's name ends in the time in seconds, which may tick on before the constructor runs,
    // so a range of names is blocked. A file cannot be renamed over a folder. The test holds as
    // long as the constructor runs within 30 seconds of reading the clock.
    for (auto t = now - 1; t <= now + 30; ++t) {
        fs::create_directories(store + ".corrupt-" + std::to_string(t) + "/full");
    }
    LogCapture cap;
    Preferences p(store);
    EXPECT_TRUE(p.setAsidePath().empty());
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "cannot be set aside"));
    p.SetInt("x", 1);
    // The save has to fail: with no copy set aside, writing would destroy the only remaining
    // original.
    EXPECT_FALSE(p.Save());
    EXPECT_EQ(*ReadWholeFile(store), "{\"broken\": ") << "the unreadable original is kept";
}

TEST(PreferencesTest, TheStoreAndTheDataFolderAreTheUsersAlone) {
    testsupport::TempDir dir;
    const std::string root = dir.File("data");
    fs::create_directories(root);
    // The folder is opened to everyone first, so that the narrow rights checked below must come
    // from the DataFolder constructor and not from the process's umask.
    fs::permissions(root, fs::perms::all, fs::perm_options::replace);
    DataFolder folder(root);
    EXPECT_EQ(fs::status(root).permissions() & fs::perms::all, fs::perms::owner_all);
    Preferences p(root + "/prefs.json");
    p.SetString("Account", "x");
    ASSERT_TRUE(p.Save());
    // Owner read and write only, 0600. The mask leaves out the set-id and sticky bits, which are
    // not under test.
    EXPECT_EQ(fs::status(root + "/prefs.json").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(DataFolderTest, TempFilesLeftByACrashAreRemovedAtTheNextStart) {
    testsupport::TempDir dir;
    fs::create_directories(dir.File("clips"));
    // Leftovers are recognised by ".tmp" followed by digits up to the end of the name, in
    // subfolders too. "keep.tmp" has no digits and "notes.tmpx" has a letter there, so both count
    // as the user's own files and must survive.
    for (const char* name : {"prefs.json.tmp123456", "clips/a.anim.tmp7", "prefs.json", "keep.tmp", "notes.tmpx",
                             "clips/b.anim"})
        std::ofstream(dir.File(name)) << "x";
    LogCapture cap;
    // Constructing the folder does the clean-up; no further call is needed.
    DataFolder folder(dir.path());
    for (const char* gone : {"prefs.json.tmp123456", "clips/a.anim.tmp7"})
        EXPECT_FALSE(fs::exists(dir.File(gone))) << gone;
    for (const char* kept : {"prefs.json", "keep.tmp", "notes.tmpx", "clips/b.anim"})
        EXPECT_TRUE(fs::exists(dir.File(kept))) << kept;
    EXPECT_TRUE(cap.Contains("prefs.json.tmp123456"));
}

TEST(DataFolderTest, AFailedWriteIsAnnounced) {
    testsupport::TempDir dir;
    // A regular file stands where the path needs a folder, so the write fails whoever runs the
    // test. Taking away permissions would not stop root.
    std::ofstream(dir.File("file")) << "not a folder";
    std::vector<std::string> failed;
    auto sub = FileWriteFailedEvent().Subscribe([&](const std::string& path) { failed.push_back(path); });
    LogCapture cap;
    EXPECT_FALSE(WriteFileAtomic(dir.File("file/prefs.json"), "{}"));
    EXPECT_TRUE(WriteFileAtomic(dir.File("fine.json"), "{}"));
    // Comparing the whole list checks two things: the failure is announced once with its full
    // path, and the successful write is not announced.
    EXPECT_EQ(failed, std::vector<std::string>{dir.File("file/prefs.json")});
}

TEST(PreferencesTest, OverridesWinAndAreNeverSaved) {
    testsupport::TempDir dir;
    Preferences p(dir.File("prefs.json"));
    p.SetString("HeadServer", "stored");
    p.SetOverride("HeadServer", "https://127.0.0.1:9");
    // "Level" exists only as an override, and overrides are given as text, so reading it as an int
    // must convert "2".
    p.SetOverride("Level", "2");
    EXPECT_EQ(p.GetString("HeadServer"), "https://127.0.0.1:9");
    EXPECT_EQ(p.GetInt("Level"), 2);
    // Saved while both overrides are in force: the stored "HeadServer" must reach the file, not
    // the value that hides it.
    p.Save();
    Preferences q(dir.File("prefs.json"));
    EXPECT_EQ(q.GetString("HeadServer"), "stored");
    EXPECT_FALSE(q.HasKey("Level"));
}

// The same rules for a folder on disk and for one without a root (held in memory).
TEST(DataFolderTest, PathsStayInsideTheFolder) {
    testsupport::TempDir dir;
    for (const DataFolder& df : {DataFolder(dir.path()), DataFolder()}) {
        SCOPED_TRACE(df.root().empty() ? "in memory" : "on disk");
        EXPECT_TRUE(df.Write("sub/a.txt", "abc"));
        EXPECT_EQ(*df.Read("sub/a.txt"), "abc");
        EXPECT_TRUE(df.Exists("sub/a.txt"));
        EXPECT_TRUE(df.Exists("sub")) << "a folder with a file in it";
        // Names come back relative to the listed folder, without the "sub/" in front.
        EXPECT_EQ(df.List("sub"), std::vector<std::string>{"a.txt"});
        EXPECT_TRUE(df.Delete("sub/a.txt"));
        EXPECT_FALSE(df.Exists("sub/a.txt"));
        EXPECT_FALSE(df.Read("sub/a.txt").has_value());
        LogCapture cap;
        // The paths are judged by where they end up. "a/../../b" enters a, returns to the root and
        // then steps above it, so it is refused although it starts inside. The empty path and ".."
        // name no file in the folder.
        for (const char* bad : {"../escape", "/etc/passwd", "a/../../b", "", ".."}) {
            EXPECT_FALSE(df.Write(bad, "x")) << bad;
            EXPECT_FALSE(df.Read(bad).has_value()) << bad;
        }
        EXPECT_TRUE(cap.Contains("refused path"));
        // Dots alone are no reason to refuse: this path resolves to a/c.txt, which is how it is
        // read back on the next line.
        EXPECT_TRUE(df.Write("a/./b/../c.txt", "ok")) << "a path that stays inside is fine";
        EXPECT_EQ(*df.Read("a/c.txt"), "ok");
        EXPECT_TRUE(df.Write("a/d/e.txt", "e"));
        // Only direct children are listed: the subfolder d appears by its name, and the e.txt
        // inside it does not.
        EXPECT_EQ(df.List("a"), (std::vector<std::string>{"c.txt", "d"}));
    }
}

// A folder without a root writes nothing on disk (not into the current folder either), has no paths to hand
// out, and its copies see the same files.
TEST(DataFolderTest, AFolderWithoutARootIsHeldInMemory) {
    testsupport::TempDir dir;
    const auto cwd = fs::current_path();
    // The current folder becomes the empty temporary one, so a stray write to a relative path
    // would land there and fail the emptiness check below.
    fs::current_path(dir.path());
    DataFolder df;
    // Copied before anything is written, so finding the file through the copy shows that the two
    // share their storage and not just the contents at the time of copying.
    const DataFolder copy = df;
    EXPECT_TRUE(df.Write("wave", "clip"));
    EXPECT_EQ(copy.Read("wave"), "clip");
    EXPECT_FALSE(df.Resolve("wave").has_value());
    EXPECT_TRUE(fs::is_empty(dir.path()));
    EXPECT_FALSE(DataFolder().Exists("wave")) << "another folder holds its own files";
    // The current folder belongs to the whole process, so it is put back for later tests and
    // before the temporary folder goes away.
    fs::current_path(cwd);
}

TEST(ZlibTest, InflateWithCap) {
    std::string text(100000, 'a');
    auto packed = ZlibDeflate(text);
    EXPECT_EQ(*ZlibInflate(packed), text);
    // The text is 100000 bytes, one more than this cap. The result is a failure, not the first
    // 99999 bytes.
    EXPECT_FALSE(ZlibInflate(packed, 99999).has_value()) << "beyond the cap";
    EXPECT_FALSE(ZlibInflate("not zlib").has_value());
    EXPECT_FALSE(ZlibInflate(packed.substr(0, packed.size() / 2)).has_value()) << "truncated";
}

// A kept inflater reads each stream as a new one, whatever the one before it did: ended, failed halfway,
// stopped at the cap.
TEST(ZlibTest, KeptInflaterReadsEachStreamAfresh) {
    const std::string text(100000, 'a'), other = "MC\n1 2 3\n";
    const std::string packed = ZlibDeflate(text), short_ = ZlibDeflate(other);
    struct Case {
        const char* name;
        std::string data;
        size_t cap;
    };
    // The order matters: each failing stream is followed by a good one, which would come out wrong
    // if the inflater carried over state from the failure. Cases must not be sorted or run on
    // their own.
    const Case cases[] = {
        {"whole", packed, 1u << 20},
        {"a shorter one after a longer", short_, 1u << 20},
        {"truncated", packed.substr(0, packed.size() / 2), 1u << 20},
        {"after a truncated one", short_, 1u << 20},
        {"beyond the cap", packed, 99999},
        {"after one stopped at the cap", packed, 1u << 20},
        {"not zlib", "not zlib", 1u << 20},
        {"after one that is not zlib", short_, 1u << 20},
        {"empty", "", 1u << 20},
        {"its first bytes only", packed.substr(0, 2), 1u << 20},
        {"once more", short_, 1u << 20},
    };
    ZlibInflater inflater;
    inflater.MakeWindow();
    // Filled beforehand to show that the output is replaced and not appended to, and that a failed
    // call leaves it empty.
    std::string out = "left from before";
    for (const auto& c : cases) {
        // The one-shot function serves as the reference, so the table needs no expected results of
        // its own.
        const auto fresh = ZlibInflate(c.data, c.cap);
        EXPECT_EQ(inflater.Inflate(c.data, out, c.cap), fresh.has_value()) << c.name;
        EXPECT_EQ(out, fresh.value_or("")) << c.name;
    }
}

TEST(Base64Test, RoundTripsAndDecodesOnlyTheStrictForm) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += char(i);
    // Lengths 0 to 5 meet each remainder of division by three twice, and so each padding: none,
    // two signs for one byte left over, one sign for two.
    for (size_t n = 0; n < 6; ++n) EXPECT_EQ(*Base64Decode(Base64Encode(all.substr(0, n))), all.substr(0, n));
    EXPECT_EQ(*Base64Decode(Base64Encode(all)), all);
    EXPECT_EQ(Base64Encode("ab"), "YWI=");
    EXPECT_EQ(Base64Encode("abc"), "YWJj");
    EXPECT_EQ(*Base64Decode("YQ=="), "a");
    EXPECT_EQ(*Base64Decode(""), "");
    // "Y===" is refused because one character carries 6 bits, less than a byte. "YQ==YQ==" is two
    // valid texts joined, but padding may stand only at the very end. White space is not skipped,
    // not even a final newline.
    for (const char* bad : {"YQ=", "YQ", " YQ==", "YQ== ", "Y Q=", "Y=Q=", "=YQ=", "Y===", "YWJj\n", "YW*j", "YQ==YQ=="})
        EXPECT_FALSE(Base64Decode(bad).has_value()) << bad;
}

TEST(UrlEscapeTest, KeepsUnreservedBytesAndEscapesTheRestUpperCase) {
    EXPECT_EQ(UrlEscape("aZ09-_.~"), "aZ09-_.~");
    EXPECT_EQ(UrlEscape("a b&c=d/e?"), "a%20b%26c%3Dd%2Fe%3F");
    // The two UTF-8 bytes of one letter are escaped separately; the function works on bytes, not
    // characters.
    EXPECT_EQ(UrlEscape("\xC3\xA9"), "%C3%A9");
    // The length is given because a string built from the bare literal would end at the zero byte.
    EXPECT_EQ(UrlEscape(std::string("a\0b", 3)), "a%00b");
    EXPECT_EQ(UrlEscape(""), "");
    std::string all;
    for (int i = 0; i < 256; ++i) all += char(i);
    EXPECT_EQ(UrlUnescape(UrlEscape(all)), all);
    // 26 + 26 letters, 10 digits and 4 marks stay as they are, which makes 66. The other 190 byte
    // values take three characters each, so the result is 66 + 570 = 636 long.
    EXPECT_EQ(UrlEscape(all).size(), 66u + 190u * 3u);
}

TEST(UrlEscapeTest, UnescapesEveryWholeEscapeAndLeavesTheRest) {
    // An escape counts only with two hex digits after the sign; otherwise the sign is kept and
    // reading goes on at the next character. In "%%41" the first sign is followed by "%4", so it
    // stays, and then "%41" gives "A". A plus stays a plus and does not become a space.
    struct Row {
        const char* escaped;
        // A std::string and not a C string, since one row expects a zero byte inside the text.
        std::string plain;
    } rows[] = {
        {"a%20b", "a b"}, {"%41%42c", "ABc"}, {"%c3%A9", "\xC3\xA9"}, {"a+b", "a+b"}, {"%", "%"}, {"%4", "%4"},
        {"%zz%4g", "%zz%4g"}, {"100%", "100%"}, {"%%41", "%A"}, {"%00x", std::string("\0x", 2)}, {"", ""},
    };
    for (const Row& row : rows) EXPECT_EQ(UrlUnescape(row.escaped), row.plain) << row.escaped;
}

class ResourcesTest : public testsupport::RenderTest {};

TEST_F(ResourcesTest, LoadsEachKindOfSampleResource) {
    auto& r = eng().resources();
    EXPECT_EQ(*r.LoadText("Samples/hello"), "Hello from the resource loader.\n");
    auto j = r.LoadJson("Samples/record");
    ASSERT_TRUE(j);
    EXPECT_EQ((*j)["values"].size(), 3u);
    EXPECT_EQ(*r.LoadCompressedText("Samples/packed"), "compressed text resource\nsecond line\n");
    auto s = r.LoadSprite("Samples/logo");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->texture->width, 128);
    LogCapture cap;
    EXPECT_FALSE(r.LoadText("Samples/missing"));
    EXPECT_TRUE(cap.Contains("resource not found: Samples/missing"));
    // A name that climbs out of the resource folder loads nothing.
    EXPECT_FALSE(r.LoadText("../CMakeCache"));
}

// A loaded sprite is kept once for all who draw it with the same pivot and scale; another pivot or scale is
// a description of its own, and clearing the cache lets go of them.
TEST_F(ResourcesTest, SharedSpritesAreOnePerImagePivotAndScale) {
    auto& r = eng().resources();
    // Held for the whole test as the one the later loads are compared with.
    const SharedSprite first = r.LoadSharedSprite("Samples/logo", {0.5f, 0.5f}, 100);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->texture, r.LoadTexture("Samples/logo"));
    EXPECT_EQ(first->name, "Samples/logo");
    EXPECT_EQ(first->rect, Rect(0, 0, 128, static_cast<float>(first->texture->height)));
    struct Row {
        Vec2 pivot;
        float ppu;
        bool same;
    };
    // The last row repeats the first after two other descriptions have been loaded, which shows
    // that these did not push the first one out of the cache.
    const std::vector<Row> rows = {
        {{0.5f, 0.5f}, 100, true}, {{0.5f, 0}, 100, false}, {{0.5f, 0.5f}, 64, false}, {{0.5f, 0.5f}, 100, true}};
    for (const Row& row : rows) {
        const SharedSprite s = r.LoadSharedSprite("Samples/logo", row.pivot, row.ppu);
        ASSERT_TRUE(s);
        EXPECT_EQ(s.SameAs(first), row.same) << row.pivot.y << " " << row.ppu;
        EXPECT_EQ(s->pivot, row.pivot);
        EXPECT_EQ(s->pixelsPerUnit, row.ppu);
        EXPECT_EQ(s.SameAs(r.LoadSharedSprite("Samples/logo", row.pivot, row.ppu)), true);
    }
    // The handles made in the loop are gone by now, so clearing the cache must lower the count by
    // exactly one, the cache's own hold. The sprite itself lives on through this test's handle,
    // and the next load makes a new one.
    const uint32_t held = first.holders();
    r.ClearCache();
    EXPECT_EQ(first.holders(), held - 1);
    EXPECT_FALSE(r.LoadSharedSprite("Samples/logo", {0.5f, 0.5f}, 100).SameAs(first));
    LogCapture cap;
    EXPECT_FALSE(r.LoadSharedSprite("Samples/missing"));
    EXPECT_TRUE(cap.Contains("resource not found: Samples/missing"));
}

TEST_F(ResourcesTest, SpritesAreDrawnWhereTheCameraSeesThem) {
    NewScene();
    auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
    // The size is half the visible height: 2 x 1.8 = 3.6 units over 360 pixels.
    cam->orthographicSize = 1.8f;  // 360 px tall: 100 px a unit
    cam->backgroundColor = Color::Black();
    auto* o = GameObject::Create("logo");
    o->SetPosition({1, 0, 0});
    auto* sr = o->AddComponent<SpriteRenderer>();
    sr->sprite = eng().resources().LoadSprite("Samples/logo");
    Step();
    const auto& draws = eng().renderer()->lastFrameDraws();
    ASSERT_EQ(draws.size(), 2u);  // background, sprite
    EXPECT_EQ(draws[1].what, "Samples/logo");
    // One unit right of the centre is 320 + 100 = 420, and the 128 pixel wide sprite reaches 64 to
    // either side, so its left edge is at 356.
    EXPECT_NEAR(draws[1].screen.x, 320 + 100 - 64, 0.5);
    Image img;
    ASSERT_TRUE(eng().renderer()->ReadPixels(img));
    // Column 420 is the sprite's middle, 40 pixels below its centre. The point checked further
    // down, at x = 100, lies well left of the edge at 356 and so shows the background.
    Color c = img.PixelAt(420, 180 + 40);  // inside the red body
    EXPECT_GT(c.r, 0.6f);
    EXPECT_LT(c.g, 0.4f);
    EXPECT_EQ(img.PixelAt(100, 100), Color::Black());
    testsupport::TempDir dir;
    EXPECT_TRUE(eng().renderer()->SaveScreenshot(dir.File("s.png")));
    // Decoding the saved file shows that it is a readable image of the full frame width, not just
    // that something was written.
    auto back = DecodeImageFile(dir.File("s.png"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 640);
}

TEST(LaunchOptionsTest, ParsesAndRejects) {
    std::string err;
    const char* ok[] = {"c",      "--headless", "--frames", "12", "--set", "A=b=c", "--set", "K=", "--connect",
                        "127.0.0.1:8005", "--fps"};
    // The count covers the whole array, whose first entry is the program's name and is not read as
    // an option.
    auto o = LaunchOptions::Parse(11, ok, err);
    ASSERT_TRUE(o) << err;
    EXPECT_TRUE(o->headless);
    EXPECT_TRUE(o->fps);
    // With a count of 1 only the program's name is seen, which gives the defaults.
    EXPECT_FALSE(LaunchOptions::Parse(1, ok, err)->fps);
    EXPECT_EQ(o->frames, 12);
    ASSERT_EQ(o->settings.size(), 2u);
    // The setting is split at its first equals sign: "A=b=c" gives the key A and the value "b=c",
    // and "K=" gives an empty value, which is allowed. An empty key, as in "=x" below, is not.
    EXPECT_EQ(o->settings[0].second, "b=c");
    EXPECT_EQ(o->settings[1].second, "");
    EXPECT_EQ(o->connect, "127.0.0.1:8005");
    struct Bad {
        std::vector<const char*> args;
        const char* says;
    };
    // Each row breaks one rule, and the message must name the option or the form expected. 99999
    // is above 65535, the highest port number, and "--frames" as the last argument has no value to
    // take.
    for (const Bad& b : {Bad{{"c", "--what"}, "unknown option"}, Bad{{"c", "--frames", "-3"}, "--frames"},
                         Bad{{"c", "--frames"}, "needs a value"}, Bad{{"c", "--set", "=x"}, "KEY=VALUE"},
                         Bad{{"c", "--connect", "h:99999"}, "HOST:PORT"}, Bad{{"c", "--size", "10x10"}, "--size"}}) {
        // Cleared so that the message of the row before cannot satisfy this one.
        err.clear();
        EXPECT_FALSE(LaunchOptions::Parse(static_cast<int>(b.args.size()), b.args.data(), err));
        EXPECT_NE(err.find(b.says), std::string::npos) << err;
    }
}

}  // namespace

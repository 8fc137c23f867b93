// The clip store over a real data folder: the defaults installed once, the enciphered index and its checks,
// saves under new guids, reordering and deleting, the game payload, received clips (also hostile ones), and a
// process killed in the middle of saves.
#include "customanim/CustomAnimManager.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/Guid.h"
#include "core/StringCipher.h"
#include "customanim/ClipBytes.h"
#include "customanim/CustomAnimPlaybackCore.h"
#include "customanim/StoredNames.h"
#include "customanim/TrackPayloads.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/OpenSslLibrary.h"
#include "engine/Zlib.h"
#include "support/EngineFixture.h"

using namespace game;
namespace fs = std::filesystem;

namespace {

// The guid goes inside the contents, so a test can deliver a clip under one guid that carries
// another. With zip false the encoded bytes stay uncompressed, as the store expects for clips
// marked compress 0.
std::string ClipFile(const std::string& guid, const std::string& pack, bool zip = true) {
    AnimContents c{guid, "received", pack, "v2"};
    const auto plain = ClipBytes::EncodeContents(c);
    return zip ? engine::ZlibDeflate(plain) : plain;
}

// Builds the smallest pack with something to play: one head track holding one span, with keys at
// tick 0 and at the last tick. The tick count changes the span's length and its last key, so
// SimplePack(90) and SimplePack() give different bytes and a test can tell which save it reads
// back. The count must fit in int16_t.
std::string SimplePack(int ticks = 60) {
    AngleAnimData span;
    span.SetTimeDivident(60);
    span.l = static_cast<int16_t>(ticks);
    span.k = {{0, 0}, {static_cast<int16_t>(ticks), 30}};
    std::vector<AngleAnimData> spans{span};
    AnimDataPack pack;
    pack.tracks.push_back({ECustomAnimatable::Head, TrackPayloads::EncodeHinge(spans)});
    return pack.SerializeToBytes();
}

// Each test gets its own temporary folder, which outlives the engine and store as Restart replaces
// them. What a test finds after a Restart therefore has to come from the files.
class ClipStoreTest : public ::testing::Test {
protected:
    void SetUp() override { Restart(); }
    void TearDown() override { m_engine.reset(); }

    // A new process on the same data folder: a fresh engine, a fresh store, Initialize.
    CustomAnimManager& Restart(bool initialize = true) {
        // The old engine is destroyed first. Assigning the new one straight over it would build
        // the second engine while the first was still alive on the same folder.
        m_engine.reset();
        ResetSingletons();
        auto cfg = engine::EngineConfig::Test();
        cfg.dataDir = dir.path();
        m_engine = std::make_unique<engine::Engine>(cfg);
        // The member is set again on every restart, so tests go through it and not through a
        // pointer taken before the restart.
        store = CustomAnimManager::Instance();
        if (initialize) store->Initialize();
        return *store;
    }
    // Marks the defaults installed so that a test starts from an empty store.
    CustomAnimManager& RestartEmpty() {
        // The preference is saved to disk at once, because the engine that Restart creates knows
        // only what the folder holds.
        m_engine->prefs().SetInt(CustomAnimManager::kInstalledPreference, 1);
        m_engine->prefs().Save();
        // The file prefs.json stays because it holds the flag just written; without it Initialize
        // would install the defaults again.
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename() != "prefs.json") fs::remove(e.path());
        return Restart();
    }
    // Decrypts the index with the store's own pass phrase, so tests can check its exact text or
    // edit it and put it back with WriteIndexJson.
    std::string IndexJson() {
        const auto text = testsupport::ReadFile(dir.File(CustomAnimManager::kIndexFile));
        return Utils::StringCipher::Decrypt(text, CustomAnimManager::kDefaultPassPhrase);
    }
    void WriteIndexJson(const std::string& json) {
        // The stream is a temporary, closed at the end of the statement, so the whole text is in
        // the file before a following Restart reads it.
        std::ofstream(dir.File(CustomAnimManager::kIndexFile), std::ios::binary)
            << Utils::StringCipher::Encrypt(json, CustomAnimManager::kDefaultPassPhrase);
    }
    std::vector<std::string> Names() { return testsupport::StoredNames(*store); }

    // Declared before the engine, so it is destroyed after it and the folder still exists while
    // the engine shuts down.
    testsupport::TempDir dir;
    std::unique_ptr<engine::Engine> m_engine;
    CustomAnimManager* store = nullptr;
};

}  // namespace

TEST_F(ClipStoreTest, DefaultsAreInstalledOnce) {
    EXPECT_EQ(Names(), (std::vector<std::string>{"Wave", "Nod", "Cheer", "Turn around"}));
    EXPECT_EQ(store->permanentCount(), 4);
    EXPECT_EQ(m_engine->prefs().GetInt(CustomAnimManager::kInstalledPreference), 1);
    // Initialize, or making the instance, also puts this store in place as the one reached through
    // the interface.
    EXPECT_EQ(IAnimationClipStore::current(), store);
    for (const auto& g : store->animGuids()) {
        std::string raw, version, name;
        ASSERT_TRUE(store->LoadAnimation(g, raw, version, name));
        AnimDataPack pack;
        EXPECT_TRUE(pack.DeserializeFromBytes(raw, version)) << name;
        EXPECT_EQ(version, "v2");
    }
    // Index 1 is "Nod" in the order checked above. Its file is called "nod" and not after a guid,
    // and deleting the clip removes that file too.
    store->DeleteAnimation(store->animGuids()[1]);
    EXPECT_FALSE(fs::exists(dir.File("nod")));
    // The deleted default must not return: the saved preference decides about installing, not
    // whether the clips are present.
    Restart();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Wave", "Cheer", "Turn around"}));
}

TEST_F(ClipStoreTest, JumpClipsAndDefaultJumpPack) {
    ASSERT_NE(store->takeoffAnim(), nullptr);
    ASSERT_NE(store->landingAnim(), nullptr);
    // The two jump clips are ready playback cores held beside the list; they are not among the
    // four names that the previous test finds in the store.
    EXPECT_NEAR(store->takeoffAnim()->fullLength(), 0.2f, 1e-6f);
    EXPECT_NEAR(store->landingAnim()->fullLength(), 0.3f, 1e-6f);
    EXPECT_EQ(store->takeoffAnim()->startTime(), 0);
    EXPECT_EQ(store->defaultJumpState().kind, ECustomAnimKind::Jump);
    EXPECT_EQ(store->defaultJumpState().tracks.size(), 8u);
    // The jump clips are resources only: nothing of them reaches the data folder.
    EXPECT_FALSE(fs::exists(dir.File("takeoff")));
}

TEST_F(ClipStoreTest, GarbageIndexIsDeleted) {
    RestartEmpty();
    std::ofstream(dir.File("animIndex")) << "not a cipher text";
    // The capture has to exist before Restart, since the index is read and the message logged
    // during Initialize.
    engine::LogCapture log;
    Restart();
    EXPECT_TRUE(log.Contains("Fail to decrypt index file."));
    EXPECT_FALSE(fs::exists(dir.File("animIndex")));
    // The defaults do not come back either, because RestartEmpty left their preference set.
    EXPECT_TRUE(store->animGuids().empty());
}

// A run that cannot open the cipher's libraries cannot tell a sound index from a broken one: it keeps the
// file as it is, writes nothing over it, and the next run that can read it finds every clip.
TEST_F(ClipStoreTest, AnIndexUnreadableForWantOfTheCipherIsKept) {
    RestartEmpty();
    store->SaveAnimation("", SimplePack(), "v2", "a");
    store->SaveAnimation("", SimplePack(), "v2", "b");
    const std::string index = testsupport::ReadFile(dir.File(CustomAnimManager::kIndexFile));
    // With a null table the process behaves as if OpenSSL could not be loaded. The exchange is
    // process-wide, so the returned table is kept and put back below.
    const engine::OpenSslLibrary* table = engine::OpenSslLibrary::Exchange(nullptr);
    {
        engine::LogCapture log;
        Restart();
        EXPECT_TRUE(log.Contains("The index file cannot be read now: OpenSSL cannot be loaded"));
        EXPECT_FALSE(log.Contains("Fail to decrypt index file."));
        EXPECT_TRUE(store->animGuids().empty());
        EXPECT_THROW(store->SaveAnimation("", SimplePack(), "v2", "c"), std::exception);
    }
    // The libraries back in the same run: still nothing written over the index this run did not read.
    engine::OpenSslLibrary::Exchange(table);
    // The cipher works again here, so this refusal comes from the store itself, which remembers
    // that it never read the index. Saving now would replace an index of two clips with one that
    // lists only "d".
    EXPECT_THROW(store->SaveAnimation("", SimplePack(), "v2", "d"), ClipStoreError);
    EXPECT_EQ(testsupport::ReadFile(dir.File(CustomAnimManager::kIndexFile)), index);
    Restart();
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ClipStoreTest, IndexChecksAtStart) {
    RestartEmpty();
    const auto a = store->SaveAnimation("", SimplePack(), "v2", "a");
    const auto b = store->SaveAnimation("", SimplePack(), "v2", "b");
    const auto c = store->SaveAnimation("", SimplePack(), "v2", "c");
    auto j = nlohmann::json::parse(IndexJson());
    ASSERT_EQ(j["anims"].size(), 3u);
    EXPECT_EQ(j.dump().find(' '), std::string::npos);
    // Checked on the raw text because parsing loses the key order: filePath comes first, then
    // md5sum.
    EXPECT_NE(IndexJson().find("{\"filePath\":\"" + a + "\",\"md5sum\":\""), std::string::npos);
    // a: lower-case digest; b: its file is gone; c: stays.
    std::string md5 = j["anims"][0]["md5sum"];
    // The stored digest is upper-case hex and the comparison is case-sensitive, so lowering the
    // letters is enough to make a's entry fail.
    for (auto& ch : md5) ch = static_cast<char>(std::tolower(ch));
    j["anims"][0]["md5sum"] = md5;
    // An entry whose path leads out of the data folder must be dropped like the others.
    j["anims"].push_back({{"filePath", "../escape"}, {"md5sum", "00"}, {"compress", 1}});
    // A plain nlohmann::json object sorts its keys, which would put compress first. The ordered
    // type keeps them as inserted, so the edited index has the same layout as one the store
    // writes.
    nlohmann::ordered_json out;
    out["anims"] = nlohmann::ordered_json::array();
    for (auto& e : j["anims"])
        out["anims"].push_back({{"filePath", e["filePath"]}, {"md5sum", e["md5sum"]}, {"compress", e["compress"]}});
    WriteIndexJson(out.dump());
    fs::remove(dir.File(b));
    engine::LogCapture log;
    Restart();
    EXPECT_TRUE(log.Contains("Checksum comparison for file " + a + " failed."));
    // Of the four entries, a fails its digest, b has no file and the escaping path is refused,
    // which leaves c alone.
    EXPECT_EQ(store->animGuids(), (std::vector<std::string>{c}));
    // The index is saved once without them; the orphan file stays.
    EXPECT_EQ(nlohmann::json::parse(IndexJson())["anims"].size(), 1u);
    EXPECT_TRUE(fs::exists(dir.File(a)));
}

TEST_F(ClipStoreTest, SavesGiveNewGuidsAndKeepTheFirstFileName) {
    RestartEmpty();
    // A guid the store does not know is no error: the clip is saved as a new one.
    const auto g1 = store->SaveAnimation("unknown", SimplePack(), "v2");
    const auto g2 = store->SaveAnimation(g1, SimplePack(90), "v2", std::string("Hop"));
    EXPECT_NE(g1, g2);
    // A guid in text form is 32 hex digits and 4 hyphens.
    EXPECT_EQ(g1.size(), 36u);
    // Saving over a known guid replaces that entry under a new guid, so the list still has one
    // clip and g1 can no longer be found.
    EXPECT_EQ(store->animGuids(), (std::vector<std::string>{g2}));
    std::string name;
    bool permanent = false;
    EXPECT_TRUE(store->GetAnimationInfo(g2, name, permanent));
    EXPECT_EQ(name, "Hop");
    EXPECT_TRUE(permanent);
    EXPECT_FALSE(store->GetAnimationInfo(g1, name, permanent));
    const auto g3 = store->SaveAnimation(g2, SimplePack(), "v2");  // no override: the name stays
    store->GetAnimationInfo(g3, name, permanent);
    EXPECT_EQ(name, "Hop");
    // A name that is passed counts as an override even when default-constructed, unlike the
    // omitted one that let g3 keep "Hop".
    const auto g4 = store->SaveAnimation(g3, SimplePack(), "v2", std::string());
    store->GetAnimationInfo(g4, name, permanent);
    EXPECT_EQ(name, "");
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir.path())) files.push_back(e.path().filename().string());
    // Four saves changed the guid from g1 to g4 but left one clip file, still named g1. File name
    // and guid therefore part ways after the first rewrite, and code must not derive one from the
    // other.
    EXPECT_EQ(std::count(files.begin(), files.end(), g1), 1);
    EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const std::string& f) { return f.size() == 36; }), 1);
    EXPECT_EQ(std::count_if(files.begin(), files.end(),
                            [](const std::string& f) { return f.find(".new") != std::string::npos; }),
              0);
    // The file holds the current guid, and a restart reads it back.
    Restart();
    EXPECT_EQ(store->animGuids(), (std::vector<std::string>{g4}));
}

TEST_F(ClipStoreTest, GamePayloadIsTheFileOnDisk) {
    RestartEmpty();
    const auto g = store->SaveAnimation("", SimplePack(), "v2", std::string("x"));
    int compress = -1;
    std::string data;
    ASSERT_TRUE(store->GetCompressedAnimationData(g, compress, data));
    EXPECT_EQ(compress, 1);
    // The bytes sent are those of the file, not a fresh compression of the clip.
    EXPECT_EQ(data, testsupport::ReadFile(dir.File(g)));
    // On an unknown guid both outputs are reset: compress drops from 1 to 0 and data loses the
    // bytes of the call before.
    EXPECT_FALSE(store->GetCompressedAnimationData("nope", compress, data));
    EXPECT_EQ(compress, 0);
    EXPECT_TRUE(data.empty());

    // A file that the index marks None is read as is and sent with compress 0.
    const std::string plain = ClipFile("0f0e0d0c-0b0a-4908-8706-050403020100", SimplePack(), false);
    std::ofstream(dir.File("plain"), std::ios::binary) << plain;
    auto j = nlohmann::json::parse(IndexJson());
    WriteIndexJson("{\"anims\":[{\"filePath\":\"" + std::string(j["anims"][0]["filePath"]) + "\",\"md5sum\":\"" +
                   std::string(j["anims"][0]["md5sum"]) + "\",\"compress\":1},{\"filePath\":\"plain\",\"md5sum\":\"" +
                   Md5UpperHex(plain) + "\",\"compress\":0}]}");
    Restart();
    ASSERT_EQ(store->animGuids().size(), 2u);
    // The clip is found by the guid inside its contents, although its file is named "plain".
    ASSERT_TRUE(store->GetCompressedAnimationData("0f0e0d0c-0b0a-4908-8706-050403020100", compress, data));
    EXPECT_EQ(compress, 0);
    EXPECT_EQ(data, plain);
}

TEST_F(ClipStoreTest, ShuffleIsAStableMoveToFront) {
    RestartEmpty();
    const auto a = store->SaveAnimation("", SimplePack(), "v2", std::string("A"));
    const auto b = store->SaveAnimation("", SimplePack(), "v2", std::string("B"));
    const auto c = store->SaveAnimation("", SimplePack(), "v2", std::string("C"));
    // The listed guids go to the front in the order given and the rest keep theirs: A, B, C with
    // {c, a} becomes C, A, B.
    store->ShuffleIndexBasedOn({c, a});
    EXPECT_EQ(Names(), (std::vector<std::string>{"C", "A", "B"}));
    // Unknown guids are skipped and a repeated one counts once; C is already in front, so nothing
    // moves.
    store->ShuffleIndexBasedOn({"missing", c, c});
    EXPECT_EQ(Names(), (std::vector<std::string>{"C", "A", "B"}));
    Restart();
    EXPECT_EQ(Names(), (std::vector<std::string>{"C", "A", "B"}));
    (void)b;
}

TEST_F(ClipStoreTest, ReceivedClipsAreTemporary) {
    RestartEmpty();
    const std::string g = "11111111-2222-4333-8444-555555555555";
    store->SetCompressedAnimationData(g, true, ClipFile(g, SimplePack()), false);
    // A guid already in the store is not overwritten. The second delivery has 90 ticks, but the
    // load below still returns the first one with 60.
    store->SetCompressedAnimationData(g, true, ClipFile(g, SimplePack(90)), false);
    EXPECT_EQ(store->animGuids(), (std::vector<std::string>{g}));
    // Temporary clips appear in animGuids but not in permanentCount, so the two numbers can
    // differ.
    EXPECT_EQ(store->permanentCount(), 0);
    std::string raw, version, name;
    ASSERT_TRUE(store->LoadAnimation(g, raw, version, name));
    EXPECT_EQ(raw, SimplePack());
    int compress = 0;
    std::string data;
    EXPECT_FALSE(store->GetCompressedAnimationData(g, compress, data));  // never sent on
    EXPECT_FALSE(fs::exists(dir.File(g)));
    EXPECT_FALSE(fs::exists(dir.File("animIndex")));
    store->PurgeTemporaryAnimations();
    EXPECT_TRUE(store->animGuids().empty());

    // A game keeps a bounded number of them: the oldest goes first.
    for (size_t i = 0; i < CustomAnimManager::kMaxTemporaryClips + 3; ++i) {
        // Every clip needs a fresh guid here, as a repeated one would be ignored and never fill
        // the store.
        const auto id = NewGuid();
        store->SetCompressedAnimationData(id, true, ClipFile(id, SimplePack()), false);
    }
    EXPECT_EQ(store->animGuids().size(), CustomAnimManager::kMaxTemporaryClips);
}

TEST_F(ClipStoreTest, HostileReceivedClipsAreLoggedAndDropped) {
    RestartEmpty();
    const std::string g = "11111111-2222-4333-8444-555555555555";
    // A span of length 10 whose d is 0 can still be encoded, so refusing it is up to the receiving
    // side.
    AngleAnimData zeroDiv;
    zeroDiv.d = 0;
    zeroDiv.l = 10;
    std::vector<AngleAnimData> bad{zeroDiv};
    AnimDataPack badPack;
    badPack.tracks.push_back({ECustomAnimatable::Head, TrackPayloads::EncodeHinge(bad)});
    // Ten mebibytes of zeros deflate to very little, so the size of the received data gives no
    // hint of what it inflates to.
    AnimContents bomb{g, "", std::string(10u << 20, '\0'), "v2"};
    // The zip field is the flag passed to the store, not a fact about the data: the last case
    // sends compressed bytes as plain. In "another guid" the contents carry a different guid from
    // the one they are delivered under.
    struct Case {
        const char* what;
        std::string data;
        bool zip;
    } cases[] = {
        {"not zlib", "garbage", true},
        {"not a clip", engine::ZlibDeflate("\x92\x01\x02"), true},
        {"another guid", ClipFile("99999999-2222-4333-8444-555555555555", SimplePack()), true},
        {"d 0", ClipFile(g, badPack.SerializeToBytes()), true},
        {"version v9", engine::ZlibDeflate(ClipBytes::EncodeContents({g, "", SimplePack(), "v9"})), true},
        {"10 MB inflated", engine::ZlibDeflate(ClipBytes::EncodeContents(bomb)), true},
        {"compressed sent as plain", ClipFile(g, SimplePack()), false},
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps an earlier case's message from satisfying this one's
        // check.
        engine::LogCapture log;
        store->SetCompressedAnimationData(g, c.zip, c.data, false);
        EXPECT_TRUE(store->animGuids().empty()) << c.what;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Create custom animation from compressed data failed"))
            << c.what;
    }
    // nil tracks read as an empty clip: stored, and refused later by playback (nothing to play).
    store->SetCompressedAnimationData(
        g, false, ClipBytes::EncodeContents({g, "", std::string("\x82\xa6tracks\xc0\xa4kind\x00", 15), "v2"}), false);
    // The explicit length 15 above keeps the final zero byte, which a plain C string would have
    // cut off.
    EXPECT_EQ(store->animGuids().size(), 1u);
}

TEST_F(ClipStoreTest, AnUnfinishedSaveIsCompletedAtStart) {
    RestartEmpty();
    const auto g1 = store->SaveAnimation("", SimplePack(), "v2", std::string("one"));
    const std::string before = testsupport::ReadFile(dir.File(g1));
    // The new contents go into the file still named g1, and the index now holds their digest.
    const auto g2 = store->SaveAnimation(g1, SimplePack(90), "v2");
    // As if killed after the index was written and before the clip moved into place.
    const std::string after = testsupport::ReadFile(dir.File(g1));
    std::ofstream(dir.File(g1 + ".new"), std::ios::binary) << after;
    // With the old bytes back under g1, the file no longer matches the index. Had the start not
    // moved the .new file into place, the checksum test would have dropped the clip.
    std::ofstream(dir.File(g1), std::ios::binary) << before;
    Restart();
    EXPECT_EQ(store->animGuids(), (std::vector<std::string>{g2}));
    EXPECT_EQ(testsupport::ReadFile(dir.File(g1)), after);
    EXPECT_FALSE(fs::exists(dir.File(g1 + ".new")));
}

TEST_F(ClipStoreTest, KilledDuringSavesLosesNothing) {
    RestartEmpty();
    store->SaveAnimation("", SimplePack(), "v2", std::string("first"));
    // The fixed seed repeats the same series of delays on every run, though the point each kill
    // hits still depends on scheduling.
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        // The engine is gone before the fork, so the child does not inherit a live one; fork
        // copies only the calling thread.
        m_engine.reset();
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            engine::SilenceConsole();
            auto cfg = engine::EngineConfig::Test();
            cfg.dataDir = dir.path();
            engine::Engine child(cfg);
            // Drops the singletons copied from the parent, so the child's store is built anew on
            // its own engine.
            ResetSingletons();
            auto* s = CustomAnimManager::Instance();
            s->Initialize();
            // The loop has no exit: the child must never return into the test runner, and only the
            // kill below ends it.
            for (int i = 0;; ++i) {
                const auto guids = s->animGuids();
                // Mixes new clips with rewrites so that kills can land in both. From one clip, i =
                // 0 to 3 add four; at i = 4 there are five, 4 % 3 is 1, and guids[4] is rewritten
                // with 34 ticks.
                if (guids.size() < 4 || i % 3 == 0)
                    s->SaveAnimation("", SimplePack(30 + i % 50), "v2", std::to_string(i));
                else
                    s->SaveAnimation(guids[i % guids.size()], SimplePack(30 + i % 50), "v2");
            }
        }
        // Waits 5 to 44 ms, so some kills come early in the child's run and others after more
        // saves.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + rng() % 40));
        // SIGKILL cannot be caught, so no destructor or flush in the child can tidy up after the
        // interrupted save.
        kill(pid, SIGKILL);
        // Waits until the child is really gone; otherwise it could still be writing to the folder
        // while Restart reads it, and it would stay behind as a zombie.
        waitpid(pid, nullptr, 0);
        engine::LogCapture log;
        Restart();
        // An interrupted save has to be recovered quietly, so even one error logged during the
        // start fails the round.
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u) << "round " << round;
        // The clip saved before the first round may have been rewritten under other guids, but
        // nothing deletes clips, so at least one must remain.
        ASSERT_GE(store->permanentCount(), 1) << "round " << round;
        for (const auto& g : store->animGuids()) {
            std::string raw, version, name;
            ASSERT_TRUE(store->LoadAnimation(g, raw, version, name));
            AnimDataPack pack;
            // Being listed is not enough: each clip must also decode, which a half-written file
            // would not.
            EXPECT_TRUE(pack.DeserializeFromBytes(raw, version));
        }
    }
}

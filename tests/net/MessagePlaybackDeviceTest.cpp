/*
 * Plays recorded server messages through the playback device into a ServerMessageParser and checks
 * what arrives and when. The parser's processor notes its calls as text, so a played record shows
 * up as a named entry in proc.calls. A playing test loads a recording, calls Start and then runs
 * engine frames, since records come out as engine time passes. Recordings are made with
 * SaveJsonRecording and read back with LoadJsonRecording, so the round trip is covered too.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "net/MessagePlaybackDevice.h"
#include "net/ServerMessageParser.h"
#include "engine/Log.h"
#include "support/EngineFixture.h"
#include "support/RecordingProcessor.h"

using namespace game;

namespace {

class MessagePlaybackDeviceTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        NewScene();
        device = engine::GameObject::Create("Playback")->AddComponent<MessagePlaybackDevice>();
        parser = std::make_unique<ServerMessageParser>(proc);
        device->SetPlaybackCallback([this](const std::string& text, const std::string& bytes) {
            parser->Parse(nullptr, text, bytes);
            playedAt.push_back(eng().time().time());
        });
        device->SetOnPauseCallback([this] { ++pauses; });
    }
    // Runs frames of 0.1 s until the given playback time.
    void RunTo(double seconds) {
        while (eng().time().time() - start < seconds - 1e-6) eng().Frame(0.1f);
    }
    void Start() {
        // Taken before playback starts, so that RunTo counts from the same moment as the record
        // times.
        start = eng().time().time();
        device->PlaybackStart();
    }
    static MessagePlaybackDevice::Records Rec(float time, const std::string& text, const std::string& action = "") {
        return {time, text, action};
    }

    MessagePlaybackDevice* device = nullptr;
    testsupport::RecordingProcessor proc;
    std::unique_ptr<ServerMessageParser> parser;
    std::vector<double> playedAt;
    int pauses = 0;
    double start = 0;
};

TEST_F(MessagePlaybackDeviceTest, RecordsPlayOnTheirTimesInOrderIntoTheParser) {
    ASSERT_TRUE(device->LoadJsonRecording(MessagePlaybackDevice::SaveJsonRecording(
        {Rec(0.5f, "HX\n0.5\n"), Rec(0.6f, "FM\n"), Rec(1.0f, "SD\n")})));
    Start();
    // The first frame ends at 0.4, before any record is due. The next ends at 0.7, past both 0.5
    // and 0.6, so one frame has to play two records in order.
    eng().Frame(0.4f);
    EXPECT_TRUE(proc.calls.empty());
    eng().Frame(0.3f);
    EXPECT_EQ(proc.calls, (std::vector<std::string>{"RecvPlayerHeatUpdate(record)", "RecvFrameComplete()"}));
    ASSERT_EQ(playedAt.size(), 2u);
    EXPECT_EQ(playedAt[0], playedAt[1]) << "both play in one frame";
    RunTo(1.0);
    EXPECT_EQ(proc.calls.back(), "RecvServerForceShutdown()");
    EXPECT_TRUE(device->records().empty());
}

TEST_F(MessagePlaybackDeviceTest, PauseHoldsUntilResumedAndKeepsTheGapsAfterIt) {
    ASSERT_TRUE(device->LoadJsonRecording(MessagePlaybackDevice::SaveJsonRecording(
        {Rec(1.f, "FM\n"), Rec(2.f, "", "RECORD_PAUSE"), Rec(2.5f, "AP\n"), Rec(3.5f, "SD\n")})));
    Start();
    // Ten seconds is well past the last record at 3.5, so only the pause can be holding the rest
    // back.
    RunTo(10);
    EXPECT_EQ(proc.calls, (std::vector<std::string>{"RecvFrameComplete()"}));
    EXPECT_EQ(pauses, 1);
    EXPECT_TRUE(device->paused());
    device->ResumePause();
    const double resumedAt = eng().time().time();
    eng().Frame(0.1f);
    EXPECT_EQ(proc.calls.back(), "RecvApocalypseUpdate(record)") << "the record after the pause plays next frame";
    // Times after a pause count anew from the resume. The record at 2.5 is due at once, and the
    // one at 3.5 follows 3.5 - 2.5 = 1 second later. At 10.9 only 0.9 seconds have passed, so it
    // must not have played.
    RunTo(10.9);
    EXPECT_EQ(proc.calls.size(), 2u);
    while (eng().time().time() < resumedAt + 1.0 - 1e-6) eng().Frame(0.1f);
    EXPECT_EQ(proc.calls.back(), "RecvServerForceShutdown()") << "one second after the resumed record";
}

TEST_F(MessagePlaybackDeviceTest, BadRecordingsAreLoggedAndKeepNothing) {
    // A good recording is loaded first, so the empty list after the first bad one shows that a
    // failed load also drops what was there before.
    ASSERT_TRUE(device->LoadJsonRecording(MessagePlaybackDevice::SaveJsonRecording({Rec(0, "FM\n")})));
    // Numbers beyond what they are kept in are refused, not converted.
    for (const std::string bad : {"not json", "{\"recs\": 3}", "{\"recs\":[{\"time\":0,\"bytes\":[300]}]}", "{}",
                                  "{\"recs\":[{\"time\":0,\"bytes\":[83,7.8e33,10]}]}",
                                  "{\"recs\":[{\"time\":0,\"bytes\":[18446744073709551615]}]}",
                                  "{\"recs\":[{\"time\":0,\"bytes\":[65.5]}]}",
                                  "{\"recs\":[{\"time\":1e300,\"bytes\":[65]}]}"}) {
        // A fresh capture for each text, so every failure has to log its own error.
        engine::LogCapture log;
        EXPECT_FALSE(device->LoadJsonRecording(bad)) << bad;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Fail to load json recording"));
        EXPECT_TRUE(device->records().empty());
    }
}

}  // namespace

/*
 * Drives the client's game-server connection over a loopback socket against a scripted peer
 * process. RemoteIOController delivers a handle, the handle's input callback passes text and bytes
 * to ServerMessageParser, and the parser calls the processor, which notes each call as a string
 * and answers the greeting with a login. The tests pump frames until a flag or a call shows up,
 * then compare the noted calls, the log and the commands the peer wrote to its record file. A peer
 * must be running before Connect, and a test that connects again first clears the flags it waits
 * on.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "core/FrameCounter.h"
#include "core/PreUpdateManager.h"
#include "net/RemoteIOController.h"
#include "net/ServerMessageParser.h"
#include "engine/Log.h"
#include "engine/Zlib.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "support/EngineFixture.h"
#include "support/PeerProcess.h"
#include "support/RecordingProcessor.h"

using namespace game;
using testsupport::Is;

namespace {

// The session's part of the road: answers the greeting with a login, ticks the frame counter at each
// frame mark and commits the self player's heat to its stream.
class SessionProcessor : public testsupport::RecordingProcessor {
public:
    // Borrowed from the fixture, which owns the connection. While it is null a greeting is
    // recorded but not answered.
    IRemoteIOHandle* handle = nullptr;
    PlayerController* self = nullptr;
    void RecvSequenceNumber(const std::string& serverId, const std::string& lineageId, int a, int b, int seq,
                            int version) override {
        RecordingProcessor::RecvSequenceNumber(serverId, lineageId, a, b, seq, version);
        // The login repeats the greeting's number: the peer greets with 4242, so the line reads
        // "4242 hash 1" after the account.
        if (handle) handle->OutputString("LOGIN tester@example.org " + std::to_string(seq) + " hash 1");
    }
    void RecvFrameComplete() override {
        RecordingProcessor::RecvFrameComplete();
        // Committed records depend on this count: without the tick, the heat committed below would
        // not be applied.
        FrameCounter::Tick();
    }
    void RecvPlayerHeatUpdate(std::shared_ptr<PlayerHeatUpdate> update) override {
        RecordingProcessor::RecvPlayerHeatUpdate(update);
        // The record is only queued here. PreUpdateManager applies it in a later frame, once the
        // frame mark has come.
        if (self) self->Commit(update);
    }
};

class GamePeerTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The counter is shared by the whole process, so ticks from an earlier test must not carry
        // over.
        FrameCounter::Reset();
        NewScene();
        engine::GameObject::Create("PreUpdate")->AddComponent<PreUpdateManager>();
        auto* players = engine::GameObject::Create("Players")->AddComponent<PlayerManager>();
        // Id 1 is also the id in the status and tile lines that the scripts send.
        self = players->CreatePlayer(1, 0, nullptr);
        io = engine::GameObject::Create("Session")->AddComponent<RemoteIOController>();
        processor.self = self;
        parser = std::make_unique<ServerMessageParser>(processor);
        // One frame for the new components to start before a test connects.
        Step();
    }

    std::string Script(const nlohmann::json& script) {
        // A new name for each call ("script1.json", "script2.json"), so a second script never
        // overwrites one already handed to a peer.
        const auto path = dir.File("script" + std::to_string(++scripts) + ".json");
        std::ofstream(path) << script.dump();
        return path;
    }

    // Connects to the peer and wires the parser as the input callback.
    void Connect(int port) {
        // The answer comes through the callback while frames are pumped, so callers wait on the
        // flags after this returns. The callbacks capture the fixture and write to its members.
        io->InitClient(
            [this](bool ok, std::exception_ptr e, std::shared_ptr<IRemoteIOHandle> h) {
                accepted = ok;
                acceptError = e;
                handle = h;
                // Set for success and failure alike, so a test can wait for the answer first and
                // look at accepted afterwards.
                answered = true;
                if (!ok) return;
                // Set before the input callback, so that the greeting, the first message, already
                // finds a handle to answer on.
                processor.handle = h.get();
                h->SetInputCB([this](IRemoteIOHandle& hh, const std::string& text, const std::string& bytes) {
                    parser->Parse(&hh, text, bytes);
                });
                // The exception tells who ended the connection: it is null after the client's own
                // close and set after a shutdown by the peer or a malformed stream.
                h->SetCloseCB([this](IRemoteIOHandle&, std::exception_ptr e) {
                    closed = true;
                    closeError = e;
                });
            },
            "127.0.0.1", port);
    }

    // Reads the file afresh on each call and gives an empty list if it does not exist yet, so it
    // can be polled while the peer writes.
    std::vector<std::string> Recorded(const std::string& file) {
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }

    testsupport::TempDir dir;
    int scripts = 0;
    SessionProcessor processor;
    // Built on processor, which is declared before it and so is destroyed after it.
    std::unique_ptr<ServerMessageParser> parser;
    PlayerController* self = nullptr;
    RemoteIOController* io = nullptr;
    std::shared_ptr<IRemoteIOHandle> handle;
    bool answered = false, accepted = false, closed = false;
    std::exception_ptr acceptError, closeError;
};

TEST_F(GamePeerTest, GreetingOneBytePerSegmentGetsTheSameAnswerAsWhole) {
    std::vector<std::vector<std::string>> answers;
    for (bool bytewise : {false, true}) {
        SCOPED_TRACE(bytewise ? "bytewise" : "whole");
        processor.calls.clear();
        // A flag left from the first round would end the wait below at once.
        answered = closed = false;
        const auto record = dir.File(std::string("record-") + (bytewise ? "b" : "w") + ".txt");
        // The peer sends "ACCEPTED" only after the login, then closes. That close is what ends
        // each round.
        std::vector<std::string> args = {"--record", record,
                                         "--script", Script({{"steps", {{{"expect", "LOGIN"}}, {{"send", "ACCEPTED\n"}}}}, {"close", true}})};
        if (bytewise) args.push_back("--bytewise");
        testsupport::PeerProcess peer("game_peer.py", args);
        ASSERT_TRUE(peer.running());
        Connect(peer.port());
        ASSERT_TRUE(PumpUntil([&] { return closed; }));
        EXPECT_TRUE(Is<RemoteShutdownException>(closeError));
        EXPECT_TRUE(peer.WaitExit(10));
        answers.push_back(Recorded(record));
        EXPECT_EQ(processor.calls, (std::vector<std::string>{"RecvSequenceNumber(localpeer,none,0,0,4242,1)",
                                                             "RecvLoginResponse(true,0)"}));
    }
    EXPECT_EQ(answers[0], (std::vector<std::string>{"LOGIN tester@example.org 4242 hash 1"}));
    // How the greeting was cut into segments must leave no trace in what the client sends.
    EXPECT_EQ(answers[0], answers[1]);
}

TEST_F(GamePeerTest, ScriptedStreamOfBothFramingsSplitAnywhere) {
    const std::string status = "PU\n1 19 0 0 0 0 0 0 0 0 0 0 0.5 0 0 3 4 20 60 0 0;0;0;0;0;0;0 0 0 -1\n";
    // Mixes messages ended by '#' with messages that state their length, most of them cut at
    // awkward places. The parser must see whole messages only, in the order sent. The compressed
    // status arrives as an ordinary RecvPlayerStatusUpdate.
    const auto script = Script({{"close", true},
                                {"steps",
                                 {{{"expect", "LOGIN"}},
                                  {{"send", "ACCEPTED\n"}, {"backslash", true}},
                                  {{"mc", {{"w", 2}, {"h", 1}, {"x", 10}, {"y", 20}, {"cells", "3:0:0 3:0:512"}}}, {"split", {1, 3, 7, 12}}},
                                  {{"send", "HX\n0.75\n"}, {"framing", "length"}, {"bytewise", true}},
                                  {{"cm", status}},
                                  {{"send", "MX\n1 2 3 0 -1 0 0 0"}, {"split", {5}}},
                                  {{"fm", true}},
                                  {{"raw", "$3#a#bPONG\n#"}}}}});
    const auto record = dir.File("record.txt");
    testsupport::PeerProcess peer("game_peer.py", {"--script", script, "--record", record});
    ASSERT_TRUE(peer.running());
    Connect(peer.port());
    ASSERT_TRUE(PumpUntil([&] { return !processor.calls.empty() && processor.calls.back() == "RecvFrameComplete()"; }));
    EXPECT_EQ(processor.calls, (std::vector<std::string>{"RecvSequenceNumber(localpeer,none,0,0,4242,1)",
                                                         "RecvLoginResponse(true,0)", "RecvMapChunkUpdate(record)",
                                                         "RecvPlayerHeatUpdate(record)", "RecvPlayerStatusUpdate(1,record)",
                                                         "RecvMapTileUpdate(record)", "RecvFrameComplete()"}));
    EXPECT_EQ(processor.Record<MapChunkUpdate>(0)->chunkData, "3:0:0 3:0:512");
    // The heat record was made before the frame mark: it applies in the pre-update after it, not before.
    EXPECT_EQ(self->heat(), 0.f);
    Step();
    EXPECT_EQ(self->heat(), 0.75f);
    ASSERT_TRUE(PumpUntil([&] { return closed; }));
    // A misread of the raw bytes at the end of the script would show here as a
    // MalformedStreamException instead.
    EXPECT_TRUE(Is<RemoteShutdownException>(closeError));
}

TEST_F(GamePeerTest, MalformedLengthHeadersCloseTheConnection) {
    // No number, one more than the largest 32-bit int (2147483647), and a negative length.
    for (const char* raw : {"$x#", "$2147483648#", "$-1#"}) {
        SCOPED_TRACE(raw);
        // Still true from the round before, which would end the wait before this peer has sent its
        // header.
        closed = false;
        engine::LogCapture log;
        testsupport::PeerProcess peer("game_peer.py", {"--script", Script({{"steps", {{{"raw", raw}}}}})});
        Connect(peer.port());
        ASSERT_TRUE(PumpUntil([&] { return closed; }));
        EXPECT_TRUE(Is<MalformedStreamException>(closeError));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Malformed data from the game server"));
        // The controller must also let go of the connection, not only report it.
        EXPECT_EQ(io->contextCount(), 0u);
    }
}

// Script texts stand for bytes (one code point per byte).
std::string ScriptBytes(const std::string& bytes) {
    std::string out;
    // Read as unsigned, since with a signed char the bytes from 0x80 up would be negative and pass
    // the test below.
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out += char(c);
        } else {
            // A byte from 0x80 up becomes two UTF-8 bytes. For 0x9C they are 0xC0 | 2 = 0xC2 and
            // 0x80 | 0x1C = 0x9C. JSON text has to be valid UTF-8, so raw deflated bytes could not
            // go into the script as they are.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Hostile messages on an open connection: each is logged and dropped, the connection stays open and the
// message after them still arrives.
TEST_F(GamePeerTest, HostileMessagesAreLoggedAndDroppedWhileTheStreamGoesOn) {
    // 64 MiB of one character deflate to a tiny part of that, so the message is small and only
    // inflating it is costly.
    const std::string bomb = engine::ZlibDeflate(std::string(64u << 20, '0'), 9);
    std::string nested = "FM\n";
    // Each turn wraps the message so far in one more compressed layer, 40 in all around a plain
    // frame mark.
    for (int i = 0; i < 40; ++i) nested = "CM\n#" + engine::ZlibDeflate(nested);
    struct Row {
        const char* name;
        std::string payload;
        bool fails;           // logged as an error (else skipped without a word, as a short tile line is)
        const char* logged;   // a fragment of the error line, when it is fixed
    };
    // Nine of the ten rows must log an error. The rows with a zlib bomb have a well-formed head,
    // so it is the payload that gets refused.
    const Row rows[] = {
        {"non-numeric fields", "PU\nx y z\n", true, "'x'"},
        {"short tile line", "MX\n1 2\n", false, nullptr},
        {"non-numeric responsible", "MX\n1 2 3 0 bad 0 0 0\n", true, " +Failed convertion from bad to an int."},
        {"non-numeric heat", "HX\nabc\n", true, "'abc'"},
        {"extra greeting line", "SN\n1\n2\n3\n4\n5\n6\n", true, "Wrong format"},
        {"chunk head short", "MC\n1 1 0\n#" + engine::ZlibDeflate("1:2:3"), true, "Wrong number"},
        {"zlib bomb in a chunk", "MC\n1 1 0 0\n#" + bomb, true, "Compressed payload of MC"},
        {"zlib bomb in a wrapper", "CM\n#" + bomb, true, "Compressed payload of CM"},
        {"chunk not zlib", "MC\n1 1 0 0\n#not zlib at all", true, "Compressed payload of MC"},
        {"wrappers nested deep", nested, true, "nested deeper than"},
    };
    nlohmann::json steps = nlohmann::json::array({{{"expect", "LOGIN"}}, {{"send", "ACCEPTED\n"}}});
    // Sent with a stated length because deflated bytes can contain '#', which would end a message
    // in the other framing.
    for (const auto& r : rows) steps.push_back({{"send", ScriptBytes(r.payload)}, {"framing", "length"}});
    // Messages are handled in order, so when this mark arrives all rows are done. Its
    // RecvFrameComplete also proves that the stream goes on.
    steps.push_back({{"fm", true}});
    testsupport::PeerProcess peer("game_peer.py", {"--script", Script({{"steps", steps}})});
    ASSERT_TRUE(peer.running());
    engine::LogCapture log;
    Connect(peer.port());
    ASSERT_TRUE(PumpUntil([&] { return !processor.calls.empty() && processor.calls.back() == "RecvFrameComplete()"; }));
    // Nothing from the rows may reach the processor, not even in part.
    EXPECT_EQ(processor.calls, (std::vector<std::string>{"RecvSequenceNumber(localpeer,none,0,0,4242,1)",
                                                         "RecvLoginResponse(true,0)", "RecvFrameComplete()"}));
    EXPECT_FALSE(closed) << "hostile messages do not end the connection";
    const auto failing = std::count_if(std::begin(rows), std::end(rows), [](const Row& r) { return r.fails; });
    // A lower bound, as one message may log more than one line.
    EXPECT_GE(log.Count(engine::LogLevel::Error), size_t(failing));
    for (const auto& r : rows) {
        if (r.logged) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error, r.logged)) << r.name;
        }
    }
    handle->CloseConnection();
    Step();
    EXPECT_TRUE(closed);
}

TEST_F(GamePeerTest, ClientCommandsLeaveInOrderAndTheClientCanClose) {
    const auto record = dir.File("record.txt");
    testsupport::PeerProcess peer("game_peer.py", {"--record", record, "--script", Script({{"steps", {{{"expect", "KA"}}}}})});
    Connect(peer.port());
    // The one call is the greeting. The processor answers it within that call, so the login is
    // already ahead of the commands below.
    ASSERT_TRUE(PumpUntil([&] { return processor.calls.size() == 1; }));
    handle->OutputString("MOVE 1 2 @3 0 1");
    // The peer records this as "USE 4 5": the '#' ends the command and is not part of it. The
    // single empty entry after it comes from OutputEmpty.
    handle->OutputString("USE 4 5#");
    handle->OutputEmpty();
    handle->OutputString("KA 0 0");
    ASSERT_TRUE(PumpUntil([&] { return Recorded(record).size() >= 5; }));
    EXPECT_EQ(Recorded(record), (std::vector<std::string>{"LOGIN tester@example.org 4242 hash 1", "MOVE 1 2 @3 0 1",
                                                          "USE 4 5", "", "KA 0 0"}));
    handle->CloseConnection();
    Step();
    EXPECT_TRUE(closed);
    // The client's own close carries no exception, unlike a close by the peer.
    EXPECT_FALSE(closeError);
    EXPECT_TRUE(peer.WaitExit(10)) << "the peer sees the client's close";
}

// A game server serves one session after another: each connection is greeted and played from the start, and
// the peer keeps listening for the next (a second life in one run).
TEST_F(GamePeerTest, ServesOneSessionAfterAnother) {
    const auto record = dir.File("record.txt");
    testsupport::PeerProcess peer(
        "game_peer.py", {"--connections", "0", "--record", record, "--script",
                         Script({{"steps", {{{"expect", "LOGIN"}}, {{"send", "ACCEPTED\n"}}}}, {"close", true}})});
    ASSERT_TRUE(peer.running());
    for (int life = 0; life < 3; ++life) {
        SCOPED_TRACE(life);
        processor.calls.clear();
        // Cleared for each life, or the wait would return on the previous session's close.
        answered = accepted = closed = false;
        Connect(peer.port());
        ASSERT_TRUE(PumpUntil([&] { return closed; }));
        EXPECT_TRUE(accepted);
        EXPECT_EQ(processor.calls, (std::vector<std::string>{"RecvSequenceNumber(localpeer,none,0,0,4242,1)",
                                                             "RecvLoginResponse(true,0)"}));
    }
    // One login for each of the three lives, all in the same record file.
    EXPECT_EQ(Recorded(record).size(), 3u);
    EXPECT_FALSE(peer.WaitExit(0.5)) << "still listening for the next session";
}

TEST_F(GamePeerTest, RefusedConnectReportsTheRejectionCode) {
    int port = 0;
    {
        // Started only to obtain a port. The peer is gone at the end of the block, so nothing
        // listens there when Connect tries it.
        testsupport::PeerProcess peer("game_peer.py", {});
        port = peer.port();
    }
    Connect(port);
    ASSERT_TRUE(PumpUntil([&] { return answered; }));
    EXPECT_FALSE(accepted);
    try {
        // An exception_ptr can only be examined by throwing it again. Any type other than
        // SocketException lands in the last handler and fails the test.
        std::rethrow_exception(acceptError);
    } catch (const engine::SocketException& e) {
        EXPECT_EQ(e.errorCode(), 10061);
    } catch (...) {
        ADD_FAILURE() << "not a socket exception";
    }
}

}  // namespace

/*
 * Checks the client's server connection through a fake socket whose operations finish only when a
 * test says so, which keeps the work of a completion apart from the work of the frame pump. A test
 * connects, finishes a socket operation by hand and then calls Step to run a frame. The order
 * matters: what a completion brings in waits in the connection until the next pump hands it to the
 * accept, input or close callback. Those callbacks write into the fixture, where the test compares
 * them. The remaining checks cover the mapping of platform error codes and a controller that
 * starts without a pump to join.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/LogBudget.h"
#include "core/PreUpdateManager.h"
#include "net/RemoteIOController.h"
#include "engine/Log.h"
#include "support/EngineFixture.h"

using namespace game;
using testsupport::Is;

namespace {

// A socket whose completions the test runs by hand (standing in for the worker thread). Like the real socket
// it lets go of a completion once it ran and of every pending one when closed: a completion holds its
// connection, so one kept beyond that would keep the connection alive for good.
class FakeSocket : public engine::ITcpSocket {
public:
    // The endpoint is dropped because nothing is dialled: the connect stays pending until
    // FinishConnect runs the stored completion.
    void AsyncConnect(const engine::Endpoint&, Done done) override { connectDone = std::move(done); }
    // Keeps the caller's buffer by pointer, so it must stay valid until Receive copies into it or
    // Close drops the completion. The counter tells a receive that was armed again from one that
    // is still pending.
    void AsyncReceive(uint8_t* buffer, size_t maxBytes, Received done) override {
        ++receivesArmed;
        recvBuffer = buffer;
        recvMax = maxBytes;
        recvDone = std::move(done);
    }
    void AsyncSend(std::vector<uint8_t> bytes, Done done) override {
        // inFlight is only ever appended to, so it is the history of started sends, while sendDone
        // is the single pending one. A second send started too early would show as an extra entry
        // here and would overwrite the first completion.
        inFlight.emplace_back(bytes.begin(), bytes.end());
        sendDone = std::move(done);
    }
    // Only noted down: pending completions stay in place until Close.
    void Shutdown() override { shutdownCalled = true; }
    void Close() override {
        closed = true;
        // The completions move into locals, which die at the end of the function, after the
        // members are cleared. Destroying one may release the connection, and whatever runs then
        // finds the members already empty. None of them is called, so a closed socket reports no
        // result.
        Done connect = std::move(connectDone), send = std::move(sendDone);
        Received recv = std::move(recvDone);
        connectDone = nullptr;
        sendDone = nullptr;
        recvDone = nullptr;
    }

    // An ASSERT in a helper leaves the helper, not the test that called it: a missing connect is
    // recorded as a failure and the test goes on.
    void FinishConnect(std::exception_ptr error = nullptr) {
        ASSERT_TRUE(connectDone) << "no connect started";
        auto done = std::move(connectDone);
        connectDone = nullptr;
        done(error);
    }

    // An empty string completes with zero bytes and no error, which is how a test plays a server
    // that closed the connection.
    void Receive(const std::string& bytes) {
        ASSERT_TRUE(recvDone) << "no receive armed";
        // The bytes are never split over several receives, so a piece larger than the armed buffer
        // fails here, before the copy.
        ASSERT_LE(bytes.size(), recvMax);
        std::memcpy(recvBuffer, bytes.data(), bytes.size());
        auto done = std::move(recvDone);
        // Cleared before the call because the completion may arm the next receive from inside;
        // clearing afterwards would wipe that new one.
        recvDone = nullptr;
        done(nullptr, bytes.size());
    }
    void FinishSend(std::exception_ptr error = nullptr) {
        ASSERT_TRUE(sendDone);
        auto done = std::move(sendDone);
        sendDone = nullptr;
        // Recorded with or without an error, so sent lists the finished sends, failed ones too.
        // The last entry of inFlight is the pending one as long as sends go out one at a time.
        sent.push_back(inFlight.back());
        done(error);
    }

    Done connectDone;
    Received recvDone;
    Done sendDone;
    uint8_t* recvBuffer = nullptr;
    size_t recvMax = 0;
    int receivesArmed = 0;
    std::vector<std::string> inFlight, sent;
    bool shutdownCalled = false, closed = false;
};

// Makes a new socket for each request and keeps the latest, so comparing last with an earlier
// pointer shows whether another connection was tried.
class FakeFactory : public engine::ISocketFactory {
public:
    std::vector<engine::Endpoint> Resolve(const std::string& host, int port) override {
        // One reserved name plays the failed lookup; any other host resolves to loopback with the
        // port that was asked for.
        if (host == "nowhere") throw engine::SocketException(engine::SocketError::HostNotFound, "No such host is known");
        return {{"127.0.0.1", port, false}};
    }
    std::shared_ptr<engine::ITcpSocket> CreateTcpSocket(bool) override {
        last = std::make_shared<FakeSocket>();
        return last;
    }
    std::shared_ptr<FakeSocket> last;
};

class RemoteIOControllerTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        factory = std::make_shared<FakeFactory>();
        eng().SetService<engine::ISocketFactory>(factory);
        NewScene();
        // The manager has to exist before the Step below, in which the controller starts and looks
        // for it; a controller that finds none logs an error.
        engine::GameObject::Create("PreUpdate")->AddComponent<PreUpdateManager>();
        io = engine::GameObject::Create("Session")->AddComponent<RemoteIOController>();
        Step();  // the pump subscribes when the component starts
    }

    // Connects and takes the handle from the accept callback, with the input and close callbacks set.
    void Connect() {
        io->InitClient(
            [this](bool ok, std::exception_ptr e, std::shared_ptr<IRemoteIOHandle> h) {
                accepts.push_back(ok);
                acceptError = e;
                handle = h;
                // The handle is null when the name does not resolve or the port is out of range,
                // so it is touched only on success.
                if (ok) {
                    h->SetInputCB([this](IRemoteIOHandle& hh, const std::string& text, const std::string&) {
                        got.push_back(text);
                        // Runs after the text is recorded, so a hook that throws still leaves its
                        // message in got.
                        if (onInput) onInput(hh, text);
                    });
                    h->SetCloseCB([this](IRemoteIOHandle&, std::exception_ptr e) {
                        ++closes;
                        closeError = e;
                    });
                }
            },
            "localhost", 4000);
        socket = factory->last;
        socket->FinishConnect();
        Step();
        // Expects exactly one answer, so a test that connects more than once has to clear accepts
        // in between.
        ASSERT_EQ(accepts, (std::vector<bool>{true}));
    }


    std::shared_ptr<FakeFactory> factory;
    RemoteIOController* io = nullptr;
    std::shared_ptr<FakeSocket> socket;
    std::shared_ptr<IRemoteIOHandle> handle;
    std::vector<bool> accepts;
    // A null pointer means no error: closeError stays null when this side asked for the close and
    // holds the cause when the server or the stream ended it.
    std::exception_ptr acceptError, closeError;
    std::vector<std::string> got;
    int closes = 0;
    std::function<void(IRemoteIOHandle&, const std::string&)> onInput;
};

// Follows received bytes from the completion to the callback. A#B# completes two messages, so no
// further receive is armed until the pump has handed both over. The piece par completes none, so
// it is kept, the receive is armed again at once, and the next piece is joined to it.
TEST_F(RemoteIOControllerTest, MessagesOfOneReceiveArriveTogetherInTheNextPump) {
    Connect();
    EXPECT_EQ(socket->receivesArmed, 1) << "the connect completion arms the first receive";
    socket->Receive("A#B#");
    EXPECT_FALSE(socket->recvDone) << "a receive that completed a message is not re-armed on the worker";
    EXPECT_TRUE(got.empty());
    Step();
    EXPECT_EQ(got, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(socket->receivesArmed, 2);
    socket->Receive("par");
    EXPECT_TRUE(socket->recvDone) << "a receive that completed nothing re-arms at once";
    // Byte 0xE9 is 233, above 127, so par, t and the replaced byte read as part? once the # ends
    // the message.
    socket->Receive(std::string("t\xe9#", 3));
    Step();
    EXPECT_EQ(got.back(), "part?") << "bytes above 127 read as ?";
}

// One fixture serves all the cases, so what piles up is reset by hand and each round connects
// afresh. In each round a single Step must close the socket without a Shutdown, drop the
// connection from the controller and call the close callback once.
TEST_F(RemoteIOControllerTest, CloseAndErrorPaths) {
    struct Case {
        const char* name;
        std::string receive;
        bool shutdownExpected;
        std::function<bool(const std::exception_ptr&)> check;
        const char* logged;
    };
    // 2147483648 is one more than a signed 32-bit length can hold. The OK# in front of it is a
    // finished message, there to show that it is dropped together with the failure.
    const Case cases[] = {
        // The server's close is the one shared failure, told from the others without a rethrow.
        {"server closed: zero bytes", "", false,
         [](const std::exception_ptr& e) { return e == RemoteShutdown() && Is<RemoteShutdownException>(e); }, nullptr},
        {"header not a number", "$x#", false, Is<MalformedStreamException>, "Malformed data from the game server"},
        {"2 GiB header", "OK#$2147483648#", false, Is<MalformedStreamException>, "Length header out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        accepts.clear();
        got.clear();
        closes = 0;
        engine::LogCapture log;
        Connect();
        socket->Receive(c.receive);
        Step();
        EXPECT_TRUE(got.empty()) << "messages completed before the failure are not delivered";
        EXPECT_EQ(closes, 1);
        EXPECT_TRUE(c.check(closeError));
        EXPECT_EQ(socket->shutdownCalled, c.shutdownExpected);
        EXPECT_TRUE(socket->closed);
        EXPECT_EQ(io->contextCount(), 0u);
        if (c.logged) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.logged));
        } else {
            EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "Malformed"));
        }
        // The handle is still held after its connection has closed, so late output is possible.
        // The Step gives a wrongly queued text its chance to go out before the check.
        handle->OutputString("late");
        Step();
        EXPECT_TRUE(socket->inFlight.empty()) << "a closed handle does nothing";
    }
}

TEST_F(RemoteIOControllerTest, SendsLeaveOneAtATimeInOrder) {
    Connect();
    handle->OutputString("A");
    handle->OutputString("B#");
    handle->OutputEmpty();
    handle->OutputString(std::string("caf\xc3\xa9", 5));
    EXPECT_TRUE(socket->inFlight.empty()) << "nothing is sent outside the pump";
    Step();
    EXPECT_EQ(socket->inFlight, (std::vector<std::string>{"A#"}));
    Step();
    EXPECT_EQ(socket->inFlight.size(), 1u) << "one send in flight";
    socket->FinishSend();
    Step();
    // This completion belongs to B#. Its error is kept until the pump logs it, so the capture can
    // begin after the completion. The same Step also starts the next message, which the following
    // FinishSend relies on.
    socket->FinishSend(std::make_exception_ptr(engine::SocketException(engine::SocketError::ConnectionReset, "reset")));
    engine::LogCapture log;
    Step();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[RemoteIOManager]: Error: reset"));
    socket->FinishSend();
    Step();
    socket->FinishSend();
    EXPECT_EQ(socket->sent, (std::vector<std::string>{"A#", "B#", "#", "caf??#"}));
    EXPECT_EQ(closes, 0) << "a failed send leaves the connection open";
}

// Both calls take effect in the next pump, where the close wins and the waiting text is dropped. A
// close asked for by this side uses Shutdown as well as Close and reports no error.
TEST_F(RemoteIOControllerTest, CloseConnectionThenOutputInTheSameFrame) {
    Connect();
    handle->CloseConnection();
    handle->OutputString("X");
    Step();
    EXPECT_TRUE(socket->inFlight.empty());
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(closeError);
    EXPECT_TRUE(socket->shutdownCalled);
    EXPECT_TRUE(socket->closed);
}

// A close asked for during delivery is carried out one pump later. The first Step hands over 1, 2
// and 3 and arms the second receive; the second Step closes.
TEST_F(RemoteIOControllerTest, ReceiverClosingOnTheFirstOfThreeStillGetsTheOthers) {
    Connect();
    onInput = [](IRemoteIOHandle& h, const std::string& text) {
        if (text == "1") h.CloseConnection();
    };
    socket->Receive("1#2#3#");
    Step();
    EXPECT_EQ(got, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(socket->receivesArmed, 2) << "re-armed";
    EXPECT_EQ(closes, 0);
    Step();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(closeError);
}

// An exception from the input callback is caught for each message on its own, so it costs neither
// the rest of the batch nor the connection's pump.
TEST_F(RemoteIOControllerTest, ReceiverErrorIsLoggedAndTheNextMessageFollows) {
    Connect();
    onInput = [](IRemoteIOHandle&, const std::string& text) {
        if (text == "bad") throw std::runtime_error("receiver failed");
    };
    engine::LogCapture log;
    socket->Receive("bad#good#");
    Step();
    EXPECT_EQ(got, (std::vector<std::string>{"bad", "good"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "receiver failed"));
}

// A peer whose every message fails adds a bounded amount to the log: past the connection's budget the errors
// are counted, and the count is told when the connection's controller goes.
TEST_F(RemoteIOControllerTest, AFloodOfFailingMessagesIsLoggedWithinABudget) {
    Connect();
    onInput = [](IRemoteIOHandle&, const std::string&) { throw std::runtime_error(std::string(1000, 'e')); };
    engine::LogCapture log;
    // 400 receives of two messages make 800 failures with 1000 characters each, at least 800000
    // bytes of log if every one were written.
    for (int i = 0; i < 400; ++i) {
        socket->Receive("bad#bad#");
        Step();
    }
    size_t bytes = 0;
    for (const auto& l : log.lines()) bytes += l.text.size();
    EXPECT_LT(bytes, LogBudget::kDefaultBytes + 1024);
    EXPECT_EQ(got.size(), 800u) << "every message is still handed over";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Further log lines of the game server's connection are left out."));
    // Destroying the object ends the controller, and io must not be used from here on. The Step
    // lets the destruction take effect, which brings out the final count.
    engine::GameObject::Destroy(&io->gameObject());
    Step();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "more log lines of the game server's connection were left out."));
}

// A failed lookup is answered inside InitClient with a null handle, while a refused connect is a
// completion that waits for the pump and comes with a handle although ok is false. Callers must
// therefore expect the callback before InitClient returns.
TEST_F(RemoteIOControllerTest, ConnectFailures) {
    engine::LogCapture log;
    io->InitClient(
        [this](bool ok, std::exception_ptr e, std::shared_ptr<IRemoteIOHandle> h) {
            accepts.push_back(ok);
            acceptError = e;
            handle = h;
        },
        "nowhere", 1);
    EXPECT_EQ(accepts, (std::vector<bool>{false})) << "a failed resolution answers at once";
    EXPECT_FALSE(handle);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);

    accepts.clear();
    io->InitClient([this](bool ok, std::exception_ptr e, std::shared_ptr<IRemoteIOHandle> h) {
        accepts.push_back(ok);
        acceptError = e;
        handle = h;
    }, "localhost", 2);
    factory->last->FinishConnect(
        std::make_exception_ptr(engine::SocketException(engine::SocketError::ConnectionRefused, "refused")));
    EXPECT_TRUE(accepts.empty()) << "reported by the pump";
    Step();
    ASSERT_EQ(accepts, (std::vector<bool>{false}));
    EXPECT_TRUE(handle);
    try {
        std::rethrow_exception(acceptError);
    } catch (const engine::SocketException& e) {
        // The same number that SocketErrorTest expects for ECONNREFUSED.
        EXPECT_EQ(e.errorCode(), 10061);
    }
    Step();
    EXPECT_EQ(accepts.size(), 1u) << "each outcome is reported once";
    EXPECT_EQ(io->contextCount(), 0u);
}

TEST_F(RemoteIOControllerTest, APortOutOfRangeFailsAtOnceWithoutASocket) {
    // Valid ports fit in 16 bits, and -1 and 65536 are the nearest misses. The check has to come
    // before any narrowing, which would turn 65536 into 0 and 70000 into 4464.
    for (int port : {-1, 65536, 70000, 2147483647}) {
        SCOPED_TRACE(port);
        accepts.clear();
        factory->last.reset();
        io->InitClient(
            [this](bool ok, std::exception_ptr e, std::shared_ptr<IRemoteIOHandle> h) {
                accepts.push_back(ok);
                acceptError = e;
                handle = h;
            },
            "localhost", port);
        EXPECT_EQ(accepts, (std::vector<bool>{false}));
        EXPECT_TRUE(Is<std::out_of_range>(acceptError));
        EXPECT_FALSE(handle);
        EXPECT_FALSE(factory->last) << "no socket is made";
        EXPECT_EQ(io->contextCount(), 0u);
    }
    accepts.clear();
    io->InitClient([this](bool ok, std::exception_ptr, std::shared_ptr<IRemoteIOHandle>) { accepts.push_back(ok); },
                   "localhost", 65535);
    ASSERT_TRUE(factory->last) << "the highest port is a port";
}

// The first Step closes the connection and runs the callback, the second makes the new socket, and
// the third reports its connect. The accept callback given to InitClient is kept and used again,
// so accepts ends with two entries.
TEST_F(RemoteIOControllerTest, ReconnectFromTheCloseCallbackConnectsAgainOneFrameLater) {
    Connect();
    // Holding the old socket keeps its address from being used again, so the pointer comparisons
    // below are reliable.
    auto first = socket;
    handle->SetCloseCB([this](IRemoteIOHandle& h, std::exception_ptr) {
        ++closes;
        h.ClientReconnect();
    });
    handle->ClientReconnect();
    EXPECT_EQ(factory->last, first) << "an open connection does not reconnect";
    first->Receive("");
    Step();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(factory->last, first) << "the reconnect waits one frame";
    Step();
    ASSERT_NE(factory->last, first);
    factory->last->FinishConnect();
    Step();
    EXPECT_EQ(accepts, (std::vector<bool>{true, true}));
}

// A connection made from the input callback joins the list of connections while the pump walks it (the list
// grows, and may move): the connection being handled still gets the rest of its messages in this pump, the new
// one is pumped from the next pump on.
TEST_F(RemoteIOControllerTest, AConnectionMadeWhileAMessageIsHandledIsPumpedFromTheNextPump) {
    Connect();
    auto first = socket;
    std::vector<bool> laterAccepts;
    onInput = [&](IRemoteIOHandle&, const std::string& text) {
        // Without this test B would open a connection too, and the count below would be 3.
        if (text != "A") return;
        io->InitClient(
            [&](bool ok, std::exception_ptr, std::shared_ptr<IRemoteIOHandle>) { laterAccepts.push_back(ok); },
            "localhost", 4001);
    };
    first->Receive("A#B#");
    Step();
    EXPECT_EQ(got, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(io->contextCount(), 2u);
    ASSERT_NE(factory->last, first);
    EXPECT_TRUE(laterAccepts.empty()) << "the new connection is not pumped in the pump that made it";
    factory->last->FinishConnect();
    Step();
    EXPECT_EQ(laterAccepts, (std::vector<bool>{true}));
    EXPECT_EQ(first->receivesArmed, 2) << "the first connection was armed again after its messages";
}

TEST(SocketErrorTest, PlatformCodesMapToTheRejectionNumbering) {
    struct Case {
        int err, code;
    };
    // The keys are errno names because their values differ between platforms, while the results
    // are fixed numbers. A code outside the mapping, here 12345, gives -1.
    const Case cases[] = {{ETIMEDOUT, 10060}, {ECONNREFUSED, 10061}, {ECONNRESET, 10054}, {EHOSTUNREACH, 10065},
                          {ENETUNREACH, 10051}, {ECONNABORTED, 10053}, {ENOTCONN, 10057}, {EADDRINUSE, 10048},
                          {EPIPE, 10058}, {12345, -1}};
    for (const auto& c : cases) EXPECT_EQ(engine::SocketErrorFromErrno(c.err), c.code) << c.err;
}

}  // namespace

namespace {

TEST_F(RemoteIOControllerTest, AConnectionThatFindsNoPreUpdateManagerSaysSo) {
    engine::LogCapture log;
    engine::GameObject::Create("Quiet")->AddComponent<RemoteIOController>();
    Step();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u) << "one that finds the manager is quiet";
    // The Step after this lets the manager go before the second controller starts and looks for
    // it. The look-up happens at the start, so the error appears only after that controller's own
    // Step.
    engine::GameObject::Destroy(&PreUpdateManager::singleton()->gameObject());
    Step();
    engine::GameObject::Create("Lost")->AddComponent<RemoteIOController>();
    Step();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "RemoteIOController found no PreUpdateManager"));
}

}  // namespace

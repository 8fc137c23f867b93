#pragma once
// The TCP connection of an online game to its game server. Socket completions run on a worker thread and
// touch only their own connection's state, handing results over through SyncedBool flags; once per frame, in
// the pre-update event, the pump on the main thread reports the connect outcome, closes ended connections,
// delivers completed messages, re-arms the receive and starts the next queued send (one at a time).
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/LogBudget.h"
#include "core/SyncedBool.h"
#include "net/IRemoteIOHandle.h"
#include "net/RecvState.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/net/Socket.h"

namespace game {

class RemoteIOController : public engine::Component {
public:
    // Preference keys of the framing limits.
    static constexpr const char* kMaxMessageLengthKey = "ProtocolMaxMessageLength";

    struct SendState : IOJob {
        std::shared_ptr<engine::ITcpSocket> socket;
        std::string content;
        SyncedBool sending;
        std::exception_ptr exception;
    };

    class IOHandleImpl;

    struct IOContext {
        explicit IOContext(int maxMessageLength) : recvState(maxMessageLength) {}
        std::shared_ptr<engine::ITcpSocket> workSocket;
        RecvState recvState;
        std::vector<std::shared_ptr<SendState>> sendStates;
        SyncedBool accepted;
        SyncedBool terminated;
        std::shared_ptr<IOHandleImpl> userHandle;
        bool closedByPump = false;  // main thread only: the pump closed it and lets it go at its end
        // The connect's failure; written by the worker before the connect outcome is handed over.
        std::exception_ptr exception;
        // The failure that ended the connection: the connect's, else the receive's.
        std::exception_ptr Failure() const;
    };

    class IOHandleImpl : public IRemoteIOHandle {
    public:
        IOHandleImpl(std::shared_ptr<IOContext> context, RemoteIOController* owner);
        void SetInputCB(RemoteInputCB cb) override { m_inputCB = std::move(cb); }
        void SetCloseCB(RemoteCloseCB cb) override { m_closeCB = std::move(cb); }
        void OutputString(const std::string& text) override;
        void OutputEmpty() override { OutputString(""); }
        void ClientReconnect() override;
        void CloseConnection() override;

        // Pump only.
        void Recv(const std::string& text, const std::string& bytes);
        void Close();
        bool open() const { return static_cast<bool>(m_context.lock()); }

    private:
        std::weak_ptr<IOContext> m_context;
        RemoteInputCB m_inputCB;
        RemoteCloseCB m_closeCB;
        engine::Ref<RemoteIOController> m_instance;
    };

    // Bounds the next connects: one that has not completed after this many seconds (of unscaled time) is
    // abandoned and reported as a timed-out connect (SocketError::TimedOut); 0 waits as long as the system does.
    void SetConnectTimeout(double seconds) { m_connectTimeout = seconds; }
    // Resolves the address on the calling thread (first address of the result) and connects.
    void InitClient(RemoteAcceptCB acceptCB, const std::string& address, int port);
    void InitClient(RemoteAcceptCB acceptCB, const engine::Endpoint& endpoint);

    static std::string CookString(const std::string& text);
    static bool HasEndFlag(const std::string& text) { return !text.empty() && text.back() == '#'; }
    static std::string TrimEndFlag(const std::string& text) { return text.empty() ? text : text.substr(0, text.size() - 1); }
    // Bytes as ASCII text: each byte above 127 reads as "?".
    static std::string AsciiText(const std::string& bytes);

    // The pump (subscribed to the pre-update event when the component starts).
    void PreUpdate();

    void Start() override;
    void OnDestroy() override;

    size_t contextCount() const { return m_contexts.size(); }

private:
    static void ArmReceive(const std::shared_ptr<IOContext>& context);
    static void StartSend(const std::shared_ptr<SendState>& job);

    std::shared_ptr<engine::ITcpSocket> m_socket;
    // The connect's wait, made with each connect (a late completion of an abandoned one keeps its own).
    std::shared_ptr<SyncedBool> m_waiting;
    std::vector<std::shared_ptr<IOContext>> m_contexts;
    RemoteAcceptCB m_acceptCB;
    bool m_isServer = true;
    engine::Endpoint m_remoteEP;
    engine::Subscription m_preUpdate;
    double m_connectTimeout = 0;
    double m_connectDeadline = 0;  // 0: no connect being timed
    // The errors the peer's messages cause while they are handled.
    LogBudget m_log{"the game server's connection"};
    // Abandons the connect in progress as timed out.
    void TimeOutConnect();
};

}  // namespace game

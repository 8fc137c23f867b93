#pragma once
// One open game-server connection as its user sees it. Callbacks run on the main thread. After the
// connection has closed, the operations do nothing.
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace game {

class IRemoteIOHandle;

// A message as text (each byte above 127 read as "?") and the same message as bytes.
using RemoteInputCB = std::function<void(IRemoteIOHandle& handle, const std::string& text, const std::string& bytes)>;
// The error that ended the connection, or none when it was closed with CloseConnection.
using RemoteCloseCB = std::function<void(IRemoteIOHandle& handle, std::exception_ptr error)>;
using RemoteAcceptCB =
    std::function<void(bool accepted, std::exception_ptr error, std::shared_ptr<IRemoteIOHandle> handle)>;

class IRemoteIOHandle {
public:
    virtual ~IRemoteIOHandle() = default;
    virtual void SetInputCB(RemoteInputCB cb) = 0;
    virtual void SetCloseCB(RemoteCloseCB cb) = 0;
    // Queues one outgoing message ("#" is appended unless it ends with one).
    virtual void OutputString(const std::string& text) = 0;
    // Queues the end mark alone.
    virtual void OutputEmpty() = 0;
    // Connects again to the same address one frame later; only while the connection is being closed.
    virtual void ClientReconnect() = 0;
    // The next pump closes the connection and calls the close callback.
    virtual void CloseConnection() = 0;
};

// The server closed the connection (a receive returned no bytes).
class RemoteShutdownException : public std::runtime_error {
public:
    RemoteShutdownException() : std::runtime_error("The remote host closed the connection") {}
};

// The failure every connection closed by the server reports: one RemoteShutdownException, made once and shared,
// so that a connection's normal end neither throws nor allocates, and is told from other failures by
// comparing with it (no rethrow).
const std::exception_ptr& RemoteShutdown();

// The server sent bytes that cannot be framed (a length header that is not a number, negative or beyond
// the cap; a message beyond the cap).
class MalformedStreamException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace game

#pragma once
// TCP sockets for game code: asynchronous connect, receive and send whose completions run on a worker
// thread, and a synchronous host-name resolution. Error codes use the Windows-socket numbering (a timed-out
// connect is 10060, a refused one 10061), whatever the platform's own codes are.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// A socket failure with its Windows-socket style error code.
class SocketException : public std::runtime_error {
public:
    SocketException(int errorCode, const std::string& message) : std::runtime_error(message), m_errorCode(errorCode) {}
    int errorCode() const { return m_errorCode; }

private:
    int m_errorCode;
};

// Socket error codes in the numbering the rest of the game reads.
namespace SocketError {
constexpr int Unknown = -1;
constexpr int OperationAborted = 995;
constexpr int Interrupted = 10004;
constexpr int AccessDenied = 10013;
constexpr int InvalidArgument = 10022;
constexpr int TooManyOpenSockets = 10024;
constexpr int WouldBlock = 10035;
constexpr int InProgress = 10036;
constexpr int AlreadyInProgress = 10037;
constexpr int MessageSize = 10040;
constexpr int AddressFamilyNotSupported = 10047;
constexpr int AddressAlreadyInUse = 10048;
constexpr int AddressNotAvailable = 10049;
constexpr int NetworkDown = 10050;
constexpr int NetworkUnreachable = 10051;
constexpr int NetworkReset = 10052;
constexpr int ConnectionAborted = 10053;
constexpr int ConnectionReset = 10054;
constexpr int NoBufferSpaceAvailable = 10055;
constexpr int IsConnected = 10056;
constexpr int NotConnected = 10057;
constexpr int Shutdown = 10058;
constexpr int TimedOut = 10060;
constexpr int ConnectionRefused = 10061;
constexpr int HostDown = 10064;
constexpr int HostUnreachable = 10065;
constexpr int HostNotFound = 11001;
constexpr int TryAgain = 11002;
constexpr int NoRecovery = 11003;
constexpr int NoData = 11004;
}  // namespace SocketError

// The Windows-socket style code of a platform error number (errno); Unknown for others.
int SocketErrorFromErrno(int err);
// The cause a code stands for, in a few lower-case words ("connection refused"); "socket error" for others.
std::string SocketErrorWords(int code);

struct Endpoint {
    std::string address;  // numeric address text
    int port = 0;
    bool v6 = false;
};

class ITcpSocket {
public:
    using Done = std::function<void(std::exception_ptr error)>;
    using Received = std::function<void(std::exception_ptr error, size_t bytes)>;

    virtual ~ITcpSocket() = default;
    // The completions run on a worker thread; an error is a SocketException.
    virtual void AsyncConnect(const Endpoint& endpoint, Done done) = 0;
    // Receives at most maxBytes into buffer, which must stay valid until the completion. A completion
    // with 0 bytes and no error means the peer closed the connection.
    virtual void AsyncReceive(uint8_t* buffer, size_t maxBytes, Received done) = 0;
    // Sends all bytes.
    virtual void AsyncSend(std::vector<uint8_t> bytes, Done done) = 0;
    // Shuts both directions down; throws SocketException on failure.
    virtual void Shutdown() = 0;
    // Closes the socket; pending operations complete with an error.
    virtual void Close() = 0;
};

class ISocketFactory {
public:
    virtual ~ISocketFactory() = default;
    // Resolves a host name or numeric address; throws SocketException on failure or an empty result.
    virtual std::vector<Endpoint> Resolve(const std::string& host, int port) = 0;
    virtual std::shared_ptr<ITcpSocket> CreateTcpSocket(bool v6) = 0;
};

// The engine's socket factory: the registered service, else the built-in one (registered on first use).
ISocketFactory& GetSocketFactory();
std::shared_ptr<ISocketFactory> MakeAsioSocketFactory();

}  // namespace engine

// The socket layer on standalone Asio: one io_context with one worker thread runs every socket operation,
// so operations on one socket never overlap; completions run there too.
#include <asio.hpp>

#include <cerrno>
#include <future>
#include <mutex>
#include <thread>

#include "engine/Engine.h"
#include "engine/net/Socket.h"

namespace engine {

// Several platform codes may share one result, as EPIPE and ESHUTDOWN do. EAGAIN equals
// EWOULDBLOCK on Linux, so a case of its own would be a duplicate label there.
int SocketErrorFromErrno(int err) {
    switch (err) {
        case ECANCELED: return SocketError::OperationAborted;
        case EINTR: return SocketError::Interrupted;
        case EACCES: return SocketError::AccessDenied;
        case EINVAL: return SocketError::InvalidArgument;
        case EMFILE: return SocketError::TooManyOpenSockets;
        case EWOULDBLOCK: return SocketError::WouldBlock;
        case EINPROGRESS: return SocketError::InProgress;
        case EALREADY: return SocketError::AlreadyInProgress;
        case EMSGSIZE: return SocketError::MessageSize;
        case EAFNOSUPPORT: return SocketError::AddressFamilyNotSupported;
        case EADDRINUSE: return SocketError::AddressAlreadyInUse;
        case EADDRNOTAVAIL: return SocketError::AddressNotAvailable;
        case ENETDOWN: return SocketError::NetworkDown;
        case ENETUNREACH: return SocketError::NetworkUnreachable;
        case ENETRESET: return SocketError::NetworkReset;
        case ECONNABORTED: return SocketError::ConnectionAborted;
        case ECONNRESET: return SocketError::ConnectionReset;
        case ENOBUFS: return SocketError::NoBufferSpaceAvailable;
        case EISCONN: return SocketError::IsConnected;
        case ENOTCONN: return SocketError::NotConnected;
        case EPIPE:
        case ESHUTDOWN: return SocketError::Shutdown;
        case ETIMEDOUT: return SocketError::TimedOut;
        case ECONNREFUSED: return SocketError::ConnectionRefused;
        case EHOSTDOWN: return SocketError::HostDown;
        case EHOSTUNREACH: return SocketError::HostUnreachable;
        default: return SocketError::Unknown;
    }
}

// Takes the SocketError numbering, not errno: a platform number has to go through
// SocketErrorFromErrno first.
std::string SocketErrorWords(int code) {
    switch (code) {
        case SocketError::OperationAborted: return "operation aborted";
        case SocketError::Interrupted: return "interrupted";
        case SocketError::AccessDenied: return "access denied";
        case SocketError::InvalidArgument: return "invalid argument";
        case SocketError::TooManyOpenSockets: return "too many open sockets";
        case SocketError::WouldBlock: return "operation would block";
        case SocketError::InProgress: return "operation in progress";
        case SocketError::AlreadyInProgress: return "operation already in progress";
        case SocketError::MessageSize: return "message too long";
        case SocketError::AddressFamilyNotSupported: return "address family not supported";
        case SocketError::AddressAlreadyInUse: return "address already in use";
        case SocketError::AddressNotAvailable: return "address not available";
        case SocketError::NetworkDown: return "network down";
        case SocketError::NetworkUnreachable: return "network unreachable";
        case SocketError::NetworkReset: return "connection reset by the network";
        case SocketError::ConnectionAborted: return "connection aborted";
        case SocketError::ConnectionReset: return "connection reset by the peer";
        case SocketError::NoBufferSpaceAvailable: return "no buffer space available";
        case SocketError::IsConnected: return "already connected";
        case SocketError::NotConnected: return "not connected";
        case SocketError::Shutdown: return "connection shut down";
        case SocketError::TimedOut: return "connection timed out";
        case SocketError::ConnectionRefused: return "connection refused";
        case SocketError::HostDown: return "host down";
        case SocketError::HostUnreachable: return "host unreachable";
        case SocketError::HostNotFound: return "host not found";
        case SocketError::TryAgain: return "host not found for now (try again)";
        case SocketError::NoRecovery: return "name lookup failed for good";
        case SocketError::NoData: return "the name has no address";
        default: return "socket error";
    }
}

namespace {

// Lookup failures and eof belong to Asio categories of their own, so they are compared by identity
// before the errno table is tried; their bare values would mean something else there. What is left
// in another category becomes Unknown.
int CodeOf(const asio::error_code& ec) {
    if (ec == asio::error::host_not_found) return SocketError::HostNotFound;
    if (ec == asio::error::host_not_found_try_again) return SocketError::TryAgain;
    if (ec == asio::error::no_recovery) return SocketError::NoRecovery;
    if (ec == asio::error::no_data) return SocketError::NoData;
    if (ec == asio::error::operation_aborted) return SocketError::OperationAborted;
    if (ec == asio::error::eof) return SocketError::ConnectionReset;
    if (ec.category() == asio::system_category()) return SocketErrorFromErrno(ec.value());
    return SocketError::Unknown;
}

// Success becomes a null pointer, which is how the completions tell it from failure. A failure is
// packed rather than thrown, since a throw on the worker could not reach the caller that started
// the operation.
std::exception_ptr ErrorOf(const asio::error_code& ec) {
    if (!ec) return nullptr;
    return std::make_exception_ptr(SocketException(CodeOf(ec), ec.message()));
}

class AsioSocketFactory;

// Each asynchronous call captures self, so the socket object lives until its completion has run
// even when the caller drops it. That needs the object to be owned by a shared_ptr, as
// CreateTcpSocket makes it.
class AsioTcpSocket : public ITcpSocket, public std::enable_shared_from_this<AsioTcpSocket> {
public:
    AsioTcpSocket(asio::io_context& io) : m_io(io), m_socket(io) {}

    void AsyncConnect(const Endpoint& endpoint, Done done) override {
        auto self = shared_from_this();
        // The endpoint is copied because the caller's reference may be gone when the worker gets
        // here. The lambda is mutable so that done can be moved on into the inner handler.
        asio::post(m_io, [self, endpoint, done = std::move(done)]() mutable {
            asio::error_code ec;
            auto address = asio::ip::make_address(endpoint.address, ec);
            // Text that is not a numeric address fails through done, on the worker like other
            // results; host names must go through Resolve first.
            if (ec) return done(ErrorOf(ec));
            asio::ip::tcp::endpoint ep(address, static_cast<unsigned short>(endpoint.port));
            self->m_socket.async_connect(ep, [self, done = std::move(done)](const asio::error_code& e) { done(ErrorOf(e)); });
        });
    }

    void AsyncReceive(uint8_t* buffer, size_t maxBytes, Received done) override {
        auto self = shared_from_this();
        asio::post(m_io, [self, buffer, maxBytes, done = std::move(done)]() mutable {
            // Completes as soon as some bytes have arrived, so a completion may carry fewer than
            // maxBytes and callers must loop for a full message.
            self->m_socket.async_read_some(asio::buffer(buffer, maxBytes),
                                           [self, done = std::move(done)](const asio::error_code& e, size_t n) {
                                               // The peer's orderly close reads as zero bytes.
                                               if (e == asio::error::eof) return done(nullptr, 0);
                                               done(ErrorOf(e), n);
                                           });
        });
    }

    void AsyncSend(std::vector<uint8_t> bytes, Done done) override {
        auto self = shared_from_this();
        // Asio does not copy the buffer. The shared vector keeps the bytes at one address while
        // the handlers are moved about, and the final handler's copy of the pointer holds it until
        // the write ends.
        auto data = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
        asio::post(m_io, [self, data, done = std::move(done)]() mutable {
            // async_write may take several partial writes, so a caller should start the next send
            // only after this one completes, or the bytes of the two could interleave.
            asio::async_write(self->m_socket, asio::buffer(*data),
                              [self, data, done = std::move(done)](const asio::error_code& e, size_t) { done(ErrorOf(e)); });
        });
    }

    void Shutdown() override {
        // The exception thrown inside the lambda reaches Shutdown's caller, either directly or
        // through the future in RunOnWorker.
        RunOnWorker([this] {
            asio::error_code ec;
            m_socket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
            if (ec) throw SocketException(CodeOf(ec), ec.message());
        });
    }

    void Close() override {
        RunOnWorker([this] { CloseNow(); });
    }
    // Belongs on the worker thread: Close gets there through RunOnWorker and the factory's
    // destructor through a post. Closing cancels pending operations, whose handlers then run with
    // operation_aborted; an error from the close itself is dropped.
    void CloseNow() {
        asio::error_code ec;
        m_socket.close(ec);
    }

private:
    // Runs fn on the worker thread and waits for it (at once when already there).
    void RunOnWorker(const std::function<void()>& fn) {
        // A completion that calls Close is already on the worker, and waiting there for a posted
        // task would deadlock. Once the context has stopped, a posted task would not run and the
        // wait would not end.
        if (m_io.get_executor().running_in_this_thread() || m_io.stopped()) return fn();
        std::packaged_task<void()> task(fn);
        auto result = task.get_future();
        // The task can be captured by reference because get() keeps this frame alive until it has
        // run; get() also rethrows what fn threw.
        asio::post(m_io, [&task] { task(); });
        result.get();
    }

    asio::io_context& m_io;
    asio::ip::tcp::socket m_socket;
};

class AsioSocketFactory : public ISocketFactory {
public:
    // The work guard keeps run() from returning while no operation is pending. Without it the
    // worker would find nothing to do at the start and leave.
    AsioSocketFactory() : m_work(asio::make_work_guard(m_io)), m_thread([this] { m_io.run(); }) {}
    ~AsioSocketFactory() override {
        // Close what is still open so that every pending operation completes, then let the worker run out.
        std::vector<std::shared_ptr<AsioTcpSocket>> open;
        {
            // Only weak pointers that still lock are collected; the strong ones keep those sockets
            // alive until the worker has closed them.
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto& w : m_sockets)
                if (auto s = w.lock()) open.push_back(std::move(s));
        }
        // Posted before the guard is released, so run() still has this work to do and cannot
        // return ahead of it.
        asio::post(m_io, [open = std::move(open)] {
            for (auto& s : open) s->CloseNow();
        });
        // With the guard gone, run() returns once the cancelled operations' handlers have
        // finished, and the join waits for that.
        m_work.reset();
        if (m_thread.joinable()) m_thread.join();
    }

    std::vector<Endpoint> Resolve(const std::string& host, int port) override {
        asio::ip::tcp::resolver resolver(m_io);
        asio::error_code ec;
        // The synchronous form blocks the calling thread for the lookup and leaves the worker free
        // for socket operations. One host may give several endpoints, of both address families.
        auto results = resolver.resolve(host, std::to_string(port), ec);
        if (ec) throw SocketException(CodeOf(ec), ec.message());
        std::vector<Endpoint> out;
        for (const auto& r : results) {
            const auto ep = r.endpoint();
            out.push_back({ep.address().to_string(), ep.port(), ep.address().is_v6()});
        }
        if (out.empty()) throw SocketException(SocketError::HostNotFound, "No such host is known");
        return out;
    }

    std::shared_ptr<ITcpSocket> CreateTcpSocket(bool) override {
        // The socket opens in the endpoint's address family when it connects.
        auto s = std::make_shared<AsioTcpSocket>(m_io);
        std::lock_guard<std::mutex> lock(m_mutex);
        // Dropping expired entries at each creation keeps the list near the number of live sockets
        // instead of growing with every connection made.
        std::erase_if(m_sockets, [](const std::weak_ptr<AsioTcpSocket>& w) { return w.expired(); });
        m_sockets.push_back(s);
        return s;
    }

private:
    // Members are initialised in this order: the context must exist before its guard, and both
    // before the thread that calls run().
    asio::io_context m_io;
    asio::executor_work_guard<asio::io_context::executor_type> m_work;
    std::thread m_thread;
    std::mutex m_mutex;
    // Weak, so that the factory can close open sockets at its end without prolonging the life of
    // those the game has dropped.
    std::vector<std::weak_ptr<AsioTcpSocket>> m_sockets;
};

}  // namespace

std::shared_ptr<ISocketFactory> MakeAsioSocketFactory() { return std::make_shared<AsioSocketFactory>(); }

ISocketFactory& GetSocketFactory() {
    auto& eng = Engine::Current();
    if (auto* f = eng.GetService<ISocketFactory>()) return *f;
    // Registered, so later calls return the same factory with its single worker thread instead of
    // starting another.
    eng.SetService<ISocketFactory>(MakeAsioSocketFactory());
    return *eng.GetService<ISocketFactory>();
}

}  // namespace engine

/*
 * Connects to a game server over TCP, queues text to send and hands received messages to
 * callbacks. InitClient makes a context and starts the connect; its completion arms the first
 * receive, and later completions arm the next one or stop to let the pump deliver. PreUpdate acts
 * on what the completions left behind and makes the callbacks. What crosses between the threads is
 * written before the flag that announces it, so the order of those writes has to be kept.
 */
#include "net/RemoteIOController.h"

#include <algorithm>
#include <stdexcept>

#include "core/PreUpdateManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Routine.h"

namespace game {

namespace {

std::string TextOf(const std::exception_ptr& e) {
    if (!e) return "";
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown error";
    }
}

// The shutdown pointer is compared first, so a plain close by the server is answered without a
// throw.
bool IsMalformedStream(const std::exception_ptr& e) {
    if (!e || e == RemoteShutdown()) return false;
    try {
        std::rethrow_exception(e);
    } catch (const MalformedStreamException&) {
        return true;
    } catch (...) {
        return false;
    }
}

// A port outside 0-65535 would otherwise wrap around (or be read modulo 2^16 by the resolver) and reach
// another service on that host.
void CheckPort(int port) {
    if (port < 0 || port > 65535)
        throw std::out_of_range("Specified argument was out of the range of valid values. (Parameter 'port': " +
                                std::to_string(port) + ")");
}

// The callback and endpoint are taken by value, as they must live in the coroutine's frame across
// the wait.
engine::Routine ReconnectNextFrame(RemoteIOController* self, RemoteAcceptCB cb, engine::Endpoint ep) {
    co_await engine::NextFrame();
    self->InitClient(std::move(cb), ep);
}

}  // namespace

namespace {

// Made with the program, not on the first close, so that no game's end allocates it.
const std::exception_ptr kRemoteShutdown = std::make_exception_ptr(RemoteShutdownException());

}  // namespace

const std::exception_ptr& RemoteShutdown() { return kRemoteShutdown; }

// ---- context and handle

std::exception_ptr RemoteIOController::IOContext::Failure() const {
    // The receive's exception is read only once its failed flag is set, as the worker writes it
    // just before. Null on an ended connection means that neither the connect nor the receive
    // recorded a failure, as after CloseConnection.
    if (exception) return exception;
    if (recvState.failed) return recvState.exception;
    return nullptr;
}

// The handle holds its context weakly: the context owns the handle through userHandle, and two
// owning pointers would keep both alive.
RemoteIOController::IOHandleImpl::IOHandleImpl(std::shared_ptr<IOContext> context, RemoteIOController* owner)
    : m_context(context), m_instance(owner) {}

void RemoteIOController::IOHandleImpl::OutputString(const std::string& text) {
    auto ctx = m_context.lock();
    if (!ctx || ctx->terminated) return;
    auto job = std::make_shared<SendState>();
    job->socket = ctx->workSocket;
    // "FOO" is queued as "FOO#", "FOO#" stays as it is and an empty text becomes "#".
    job->content = CookString(text);
    ctx->sendStates.push_back(std::move(job));
}

void RemoteIOController::IOHandleImpl::ClientReconnect() {
    auto* owner = m_instance.get();
    auto ctx = m_context.lock();
    // A reconnect needs a context that is still there and already terminated, so it works from the
    // close callback but not after Close has dropped the context.
    if (!owner || owner->m_isServer || !ctx || !ctx->terminated) return;
    owner->StartRoutine(ReconnectNextFrame(owner, owner->m_acceptCB, owner->m_remoteEP));
}

void RemoteIOController::IOHandleImpl::CloseConnection() {
    if (auto ctx = m_context.lock()) ctx->terminated.Assign(true);
}

void RemoteIOController::IOHandleImpl::Recv(const std::string& text, const std::string& bytes) {
    if (m_inputCB) m_inputCB(*this, text, bytes);
}

void RemoteIOController::IOHandleImpl::Close() {
    auto ctx = m_context.lock();
    if (m_closeCB) m_closeCB(*this, ctx ? ctx->Failure() : nullptr);
    // Dropped after the callback, which may still call ClientReconnect through it.
    m_context.reset();
}

// ---- text helpers

std::string RemoteIOController::CookString(const std::string& text) { return HasEndFlag(text) ? text : text + "#"; }

std::string RemoteIOController::AsciiText(const std::string& bytes) { return RecvState::MaskedText(bytes); }

// ---- connecting

void RemoteIOController::InitClient(RemoteAcceptCB acceptCB, const std::string& address, int port) {
    std::vector<engine::Endpoint> endpoints;
    // A bad port, a failed lookup and an empty result leave through one catch: the callback runs
    // before this returns, with no handle and no context added.
    try {
        CheckPort(port);
        endpoints = engine::GetSocketFactory().Resolve(address, port);
        if (endpoints.empty()) throw engine::SocketException(engine::SocketError::HostNotFound, "No such host is known");
    } catch (...) {
        if (acceptCB) acceptCB(false, std::current_exception(), nullptr);
        return;
    }
    InitClient(std::move(acceptCB), endpoints.front());
}

void RemoteIOController::InitClient(RemoteAcceptCB acceptCB, const engine::Endpoint& endpoint) {
    try {
        CheckPort(endpoint.port);
        m_remoteEP = endpoint;
        m_acceptCB = acceptCB;
        m_socket = engine::GetSocketFactory().CreateTcpSocket(endpoint.v6);
        m_isServer = false;
        static const std::string capKey = kMaxMessageLengthKey;
        const int cap = engine::Engine::Current().prefs().GetInt(capKey, RecvState::kDefaultMaxMessageLength);
        auto ctx = std::make_shared<IOContext>(cap > 0 ? cap : RecvState::kDefaultMaxMessageLength);
        ctx->userHandle = std::make_shared<IOHandleImpl>(ctx, this);
        m_contexts.push_back(ctx);
        m_waiting = std::make_shared<SyncedBool>(true);
        m_connectDeadline =
            m_connectTimeout > 0 ? engine::Engine::Current().time().unscaledTime() + m_connectTimeout : 0;
        // The completion gets its own references, as a later connect may replace both members
        // while this one is still running.
        auto socket = m_socket;
        auto waiting = m_waiting;
        socket->AsyncConnect(endpoint, [ctx, socket, waiting](std::exception_ptr error) {
            // Worker thread.
            if (error) {
                ctx->exception = error;
            } else {
                ctx->workSocket = socket;
                ArmReceive(ctx);
                ctx->accepted.Assign(true);
            }
            // Cleared last: once the pump sees false it reads accepted and the exception.
            waiting->Assign(false);
        });
    } catch (const std::exception& e) {
        engine::LogError(e.what());
        if (acceptCB) acceptCB(false, std::current_exception(), nullptr);
    }
}

// ---- worker side

void RemoteIOController::ArmReceive(const std::shared_ptr<IOContext>& context) {
    auto& state = context->recvState;
    // The lambda's shared pointer keeps the context, and so the buffer, alive until the completion
    // has run.
    context->workSocket->AsyncReceive(state.buffer.data(), RecvState::kBufferSize,
                                      [context](std::exception_ptr error, size_t n) {
                                          auto& rs = context->recvState;
                                          // A socket's error, or the server's close (no bytes), ends the
                                          // connection as it is, without a throw.
                                          std::exception_ptr failure = error ? error : n == 0 ? RemoteShutdown() : nullptr;
                                          if (!failure) {
                                              try {
                                                  // True means that messages wait to be delivered. The
                                                  // receive is then left unarmed, so the main thread
                                                  // has the state to itself until the pump arms it
                                                  // again.
                                                  if (rs.ConsumeBuffer(n)) {
                                                      rs.finished.Assign(true);
                                                      return;
                                                  }
                                                  ArmReceive(context);
                                                  return;
                                              } catch (...) {
                                                  failure = std::current_exception();
                                              }
                                          }
                                          // The exception goes in before both flags, since Failure
                                          // reads it as soon as failed is set.
                                          rs.exception = std::move(failure);
                                          rs.failed.Assign(true);
                                          context->terminated.Assign(true);
                                      });
}

void RemoteIOController::StartSend(const std::shared_ptr<SendState>& job) {
    if (job->sending) return;
    job->sending.Assign(true);
    std::vector<uint8_t> bytes(job->content.begin(), job->content.end());
    for (auto& b : bytes)
        if (b > 127) b = '?';
    if (!job->socket) {
        // The job ends as failed, so the pump logs it and removes it from the queue instead of
        // waiting for it.
        job->exception =
            std::make_exception_ptr(engine::SocketException(engine::SocketError::NotConnected, "Not connected"));
        job->finished.Assign(true);
        return;
    }
    job->socket->AsyncSend(std::move(bytes), [job](std::exception_ptr error) {
        // Worker thread.
        job->exception = error;
        job->finished.Assign(true);
    });
}

// ---- main thread

void RemoteIOController::Start() {
    if (auto* mgr = PreUpdateManager::singleton())
        m_preUpdate = mgr->preUpdateEvent().Subscribe([this] { PreUpdate(); });
    else
        engine::LogError("RemoteIOController found no PreUpdateManager: its connection is not pumped.");
}

void RemoteIOController::TimeOutConnect() {
    m_connectDeadline = 0;
    if (m_contexts.empty()) return;
    // The late completion writes only into the context and the flag it was given: both are let go here, so
    // nothing reads what it writes. Closing the socket ends the attempt.
    auto ctx = m_contexts.back();
    // Taken out before the callbacks, which may connect again and add a new context at the end.
    m_contexts.pop_back();
    // A fresh flag that stays true: with no deadline the pump has nothing to report until the next
    // connect.
    m_waiting = std::make_shared<SyncedBool>(true);
    ctx->terminated.Assign(true);
    if (m_socket) m_socket->Close();
    const auto error = std::make_exception_ptr(engine::SocketException(
        engine::SocketError::TimedOut,
        "A connection attempt failed because the connected party did not properly respond after a period of "
        "time, or established connection failed because connected host has failed to respond."));
    if (m_acceptCB) m_acceptCB(false, error, ctx->userHandle);
    ctx->userHandle->Close();
}

void RemoteIOController::PreUpdate() {
    if (!m_socket || !m_waiting) return;
    if (*m_waiting && m_connectDeadline > 0 &&
        engine::Engine::Current().time().unscaledTime() >= m_connectDeadline) {
        TimeOutConnect();
        return;
    }
    if (!*m_waiting) {
        m_connectDeadline = 0;
        // Set back before the callback, so the outcome is reported once. If the callback connects
        // again, m_waiting becomes a new flag, and setting that one afterwards could wipe out an
        // outcome already there.
        m_waiting->Assign(true);
        if (!m_contexts.empty()) {
            auto ctx = m_contexts.back();
            // A failed connect is closed by the loop below in this same pump, so the accept
            // callback comes before the close callback.
            if (!ctx->accepted) ctx->terminated.Assign(true);
            if (m_acceptCB) m_acceptCB(static_cast<bool>(ctx->accepted), ctx->exception, ctx->userHandle);
        }
    }
    // A callback may connect again (and so add a context at the end, perhaps moving the list): the contexts
    // there now are walked by place, each held while it is handled; one added meanwhile waits for the next pump.
    bool anyClosed = false;
    for (size_t i = 0, count = m_contexts.size(); i < count && i < m_contexts.size(); ++i) {
        const std::shared_ptr<IOContext> ctx = m_contexts[i];
        if (ctx->terminated) {
            ctx->closedByPump = true;
            anyClosed = true;
            const auto failure = ctx->Failure();
            if (IsMalformedStream(failure)) m_log.Error("Malformed data from the game server: " + TextOf(failure));
            ctx->userHandle->Close();
            if (ctx->workSocket) {
                if (!failure) {
                    try {
                        ctx->workSocket->Shutdown();
                    } catch (const std::exception& e) {
                        engine::LogError(e.what());
                    }
                }
                ctx->workSocket->Close();
            }
            continue;
        }
        auto& rs = ctx->recvState;
        if (rs.finished) {
            rs.Deliver([&](const std::string& text, const std::string& bytes) {
                // Caught per message, so that one failing handler does not hold back the messages
                // after it.
                try {
                    ctx->userHandle->Recv(text, bytes);
                } catch (const std::exception& e) {
                    m_log.Error(e.what());
                } catch (...) {
                    m_log.Error("unknown error while handling a server message");
                }
            });
            // Cleared before arming, because the new receive may complete at once on the worker
            // and set it again.
            rs.finished.Assign(false);
            ArmReceive(ctx);
        }
        auto& queue = ctx->sendStates;
        for (auto& job : queue)
            if (job->finished && job->exception) engine::LogError("[RemoteIOManager]: Error: " + TextOf(job->exception));
        // Finished jobs go first, so the front is either in flight or next to send; text leaves in
        // the order it was queued.
        std::erase_if(queue, [](const std::shared_ptr<SendState>& j) { return static_cast<bool>(j->finished); });
        if (!queue.empty() && !queue.front()->sending) StartSend(queue.front());
    }
    // Only the connections closed above go; one marked during this pump is closed by the next.
    if (anyClosed) std::erase_if(m_contexts, [](const std::shared_ptr<IOContext>& c) { return c->closedByPump; });
}

void RemoteIOController::OnDestroy() {
    m_preUpdate.Reset();
    for (auto& ctx : m_contexts)
        if (ctx->workSocket) ctx->workSocket->Close();
    // Covers a connect still under way, whose context has no workSocket yet.
    if (m_socket) m_socket->Close();
}

}  // namespace game

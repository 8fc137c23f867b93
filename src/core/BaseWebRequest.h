#pragma once
// The common base of the client's JSON-over-HTTP requests. A request object makes one asynchronous GET (at most
// one redirect, aborted at its time-out), reads the body as UTF-8, hands it to the subclass to parse and records
// success or failure. The worker thread writes only this object's fields and sets the finished flag last; a
// per-frame routine waits while keepWaiting() holds and then reads the outcome:
//
//   auto req = HeadServerWebRequest::GetAccount(uid);
//   while (req->keepWaiting()) co_await engine::NextFrame();
//   if (req->anyException()) ... req->exceptionMsg() ...
//
// Request objects are made by factories (std::make_shared, then Initialize) and used once.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/SyncedBool.h"
#include "engine/web/HttpClient.h"

namespace game {

class BaseWebRequest : public std::enable_shared_from_this<BaseWebRequest> {
public:
    virtual ~BaseWebRequest() = default;

    const std::string& responseText() const { return m_responseText; }
    const std::string& responseUri() const { return m_responseUri; }
    bool anyException() const { return m_exception.has_value(); }
    // Read only when anyException() is true.
    std::string exceptionMsg() const { return m_exception.value_or(""); }
    virtual bool keepWaiting() const { return !m_finished; }

protected:
    // Starts the request (main thread). The object must be owned by a shared pointer.
    void Initialize(const std::string& url, int timeoutMs);
    // The same with host names answered from a resolve list ("HOST:PORT:ADDRESS" entries) without a lookup.
    // httpsOnly: the address and any redirect target must be https.
    void Initialize(const std::string& url, int timeoutMs, std::vector<std::string> resolve, bool httpsOnly = false);
    // Ends the request as failed without sending anything (main thread, in place of Initialize).
    void FailWithoutSending(const std::string& message);
    // Called on a worker thread with the body; throws to fail the request. Must only parse into this object.
    virtual void OnRecvResponse(const std::string& response) = 0;

private:
    void OnRequestComplete(engine::HttpResponse response);

    SyncedBool m_finished;
    std::shared_ptr<engine::HttpTransfer> m_request;
    std::string m_responseText;
    std::optional<std::string> m_exception;
    std::string m_responseUri;
};

}  // namespace game

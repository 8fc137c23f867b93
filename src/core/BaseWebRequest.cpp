/*
 * Carries one GET from start to recorded outcome. Initialize installs the certificate check before
 * it hands the request to the HTTP client, whose callback ends in OnRequestComplete; every path
 * there raises the finished flag after the result is stored.
 */
#include "core/BaseWebRequest.h"

#include <exception>

#include "core/CertificateValidator.h"
#include "engine/Utf8.h"

namespace game {

void BaseWebRequest::Initialize(const std::string& url, int timeoutMs) { Initialize(url, timeoutMs, {}); }

void BaseWebRequest::FailWithoutSending(const std::string& message) {
    m_exception = message;
    m_finished.Assign(true);
}

void BaseWebRequest::Initialize(const std::string& url, int timeoutMs, std::vector<std::string> resolve, bool httpsOnly) {
    CertificateValidator::Init();
    engine::HttpRequestOptions options;
    options.url = url;
    options.timeoutMs = timeoutMs;
    options.maxRedirects = 1;
    options.resolve = std::move(resolve);
    options.httpsOnly = httpsOnly;
    // The callback owns a reference, so the request outlives a caller that drops its own.
    auto self = shared_from_this();
    m_request = engine::GetHttpClient().Get(options, [self](engine::HttpResponse r) { self->OnRequestComplete(std::move(r)); });
}

void BaseWebRequest::OnRequestComplete(engine::HttpResponse response) {
    try {
        // A failed transfer takes the same path as a parse error, and the subclass never sees its
        // body.
        if (!response.ok) throw std::runtime_error(response.error);
        m_responseUri = response.finalUrl;
        m_responseText = engine::SanitizeUtf8(response.body);
        OnRecvResponse(m_responseText);
    } catch (const std::exception& e) {
        m_exception = e.what();
    } catch (...) {
        m_exception = "unknown failure";
    }
    m_finished.Assign(true);
}

}  // namespace game

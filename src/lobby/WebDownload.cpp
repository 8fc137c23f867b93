/*
 * Starts an HTTP GET and turns its reply into either a text or an error that the waiting caller
 * can read. The caller's shared_ptr keeps the object alive, as the completion holds only a weak
 * one.
 */
#include "lobby/WebDownload.h"

#include "engine/Utf8.h"

namespace game {

std::shared_ptr<WebDownload> WebDownload::Start(const std::string& url, int timeoutMs) {
    auto d = std::make_shared<WebDownload>();
    engine::HttpRequestOptions options;
    options.url = url;
    options.timeoutMs = timeoutMs;
    options.maxRedirects = 1;
    // The completion writes only this object and sets the flag last (nothing when the caller dropped it).
    std::weak_ptr<WebDownload> weak = d;
    d->m_transfer = engine::GetHttpClient().Get(options, [weak](engine::HttpResponse r) {
        auto d = weak.lock();
        if (!d) return;
        d->m_status = r.status;
        // A failure without a message still gets one, since an unset error() means success.
        if (!r.ok)
            d->m_error = r.error.empty() ? std::string("download failed") : r.error;
        else if (r.body.size() > kMaxBodyBytes)
            d->m_error = "the reply is longer than " + std::to_string(kMaxBodyBytes) + " bytes";
        else
            d->m_text = engine::SanitizeUtf8(r.body);
        d->m_finished.Assign(true);
    });
    return d;
}

void WebDownload::Abort() {
    if (m_transfer) m_transfer->Abort();
}

}  // namespace game

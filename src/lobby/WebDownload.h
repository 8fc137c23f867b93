#pragma once
// A plain web download (GET; the configuration file, server descriptions, the network test): the body text or
// an error text. A status other than 2xx is an error. The completion runs on a worker thread and sets the
// finished flag last; a routine waits while keepWaiting() holds:
//
//   auto dl = WebDownload::Start(url);
//   auto pending = [dl] { return dl->keepWaiting(); };
//   co_await engine::While(pending);
//   if (dl->error()) ... else ... dl->text() ...
#include <memory>
#include <optional>
#include <string>

#include "core/SyncedBool.h"
#include "engine/web/HttpClient.h"

namespace game {

class WebDownload {
public:
    // Every download ends by this time-out at the latest.
    static constexpr int kTimeoutMs = 30000;
    // Bodies longer than this fail (the texts downloaded here are small).
    static constexpr size_t kMaxBodyBytes = 1 << 20;

    static std::shared_ptr<WebDownload> Start(const std::string& url, int timeoutMs = kTimeoutMs);

    bool keepWaiting() const { return !m_finished; }
    // Read once finished: the error text, none on success.
    const std::optional<std::string>& error() const { return m_error; }
    const std::string& text() const { return m_text; }
    long status() const { return m_status; }
    void Abort();

private:
    SyncedBool m_finished;
    std::shared_ptr<engine::HttpTransfer> m_transfer;
    std::optional<std::string> m_error;
    std::string m_text;
    long m_status = 0;
};

}  // namespace game

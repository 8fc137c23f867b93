#include "engine/web/HttpClient.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>
#include <mutex>
#include <thread>

#include "engine/Engine.h"

namespace engine {

namespace {

std::atomic<std::shared_ptr<const CertificateCheck>> g_check;

std::string Hex(const unsigned char* p, size_t n) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

struct Wakeup;

// Verification callback of the TLS context: asks the process-wide check about the leaf certificate.
int VerifyWithCheck(X509_STORE_CTX* ctx, void* arg);

class CurlTransfer : public HttpTransfer, public std::enable_shared_from_this<CurlTransfer> {
public:
    std::atomic<bool> abortRequested{false};
    std::atomic<bool> certificateRejected{false};
    std::shared_ptr<const CertificateCheck> check;
    std::shared_ptr<Wakeup> wakeup;
    void Abort() override;
};

int VerifyWithCheck(X509_STORE_CTX* ctx, void* arg) {
    auto* t = static_cast<CurlTransfer*>(arg);
    X509* cert = X509_STORE_CTX_get0_cert(ctx);
    bool ok = false;
    if (!cert) {
        ok = (*t->check)(nullptr);
    } else {
        ServerCertificate info;
        if (EVP_PKEY* key = X509_get0_pubkey(cert); key && EVP_PKEY_base_id(key) == EVP_PKEY_RSA) {
            unsigned char* der = nullptr;
            int n = i2d_PublicKey(key, &der);
            if (n > 0) info.publicKeyHex = Hex(der, size_t(n));
            OPENSSL_free(der);
        }
        char name[256] = {0};
        X509_NAME_oneline(X509_get_subject_name(cert), name, sizeof name - 1);
        info.subject = name;
        ok = (*t->check)(&info);
    }
    if (!ok) {
        t->certificateRejected = true;
        X509_STORE_CTX_set_error(ctx, X509_V_ERR_APPLICATION_VERIFICATION);
    }
    return ok ? 1 : 0;
}

CURLcode SslContextHook(CURL*, void* sslctx, void* userptr) {
    SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(sslctx), VerifyWithCheck, userptr);
    return CURLE_OK;
}

size_t WriteBody(char* data, size_t size, size_t n, void* userp) {
    auto* body = static_cast<std::string*>(userp);
    if (body->size() > 64u * 1024 * 1024) return 0;  // a reply beyond 64 MiB is refused
    body->append(data, size * n);
    return size * n;
}

int Progress(void* clientp, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<CurlTransfer*>(clientp)->abortRequested ? 1 : 0;
}

// What a transfer needs to wake the shared worker; outlives the client for transfers still held at exit.
struct Wakeup {
    std::mutex mutex;
    CURLM* multi = nullptr;
    void Wake() {
        std::lock_guard<std::mutex> lock(mutex);
        if (multi) curl_multi_wakeup(multi);
    }
};

void CurlTransfer::Abort() {
    abortRequested = true;
    if (wakeup) wakeup->Wake();
}

// Every request runs on one worker thread through libcurl's multi interface.
class CurlClient : public IHttpClient {
public:
    CurlClient() : m_wakeup(std::make_shared<Wakeup>()) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        m_multi = curl_multi_init();
        m_wakeup->multi = m_multi;
    }
    ~CurlClient() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wakeup->Wake();
        if (m_worker.joinable()) m_worker.join();
        // Requests that never reached the worker end as aborted too.
        for (auto& job : m_pending) Finish(*job, CURLE_ABORTED_BY_CALLBACK);
        m_pending.clear();
        {
            std::lock_guard<std::mutex> lock(m_wakeup->mutex);
            m_wakeup->multi = nullptr;
        }
        curl_multi_cleanup(m_multi);
        curl_global_cleanup();
    }

    std::shared_ptr<HttpTransfer> Get(const HttpRequestOptions& options,
                                      std::function<void(HttpResponse)> onComplete) override {
        auto transfer = std::make_shared<CurlTransfer>();
        transfer->check = g_check.load();
        transfer->wakeup = m_wakeup;
        auto job = std::make_unique<Job>();
        job->options = options;
        job->onComplete = std::move(onComplete);
        job->transfer = transfer;
        job->easy = curl_easy_init();
        if (!job->easy) {
            HttpResponse r;
            r.error = "The HTTP client could not be started.";
            job->onComplete(std::move(r));
            return transfer;
        }
        Configure(*job);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_stopping) {
                m_pending.push_back(std::move(job));
                if (!m_worker.joinable()) m_worker = std::thread([this] { Run(); });
            }
        }
        if (job) {
            Finish(*job, CURLE_ABORTED_BY_CALLBACK);
            return transfer;
        }
        m_wakeup->Wake();
        return transfer;
    }

private:
    struct Job {
        HttpRequestOptions options;
        std::function<void(HttpResponse)> onComplete;
        std::shared_ptr<CurlTransfer> transfer;
        CURL* easy = nullptr;
        std::string body;
        char errbuf[CURL_ERROR_SIZE] = {0};
        curl_slist* headers = nullptr;
        curl_slist* resolve = nullptr;
    };

    static void Configure(Job& job) {
        CURL* c = job.easy;
        const HttpRequestOptions& o = job.options;
        CurlTransfer& t = *job.transfer;
        curl_easy_setopt(c, CURLOPT_URL, o.url.c_str());
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        if (o.body) {
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(o.body->size()));
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, o.body->data());
        }
        if (o.method != "GET") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, o.method.c_str());
        for (const auto& h : o.headers) job.headers = curl_slist_append(job.headers, h.c_str());
        if (job.headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, job.headers);
        for (const auto& r : o.resolve) job.resolve = curl_slist_append(job.resolve, r.c_str());
        if (job.resolve) curl_easy_setopt(c, CURLOPT_RESOLVE, job.resolve);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, o.httpsOnly ? "https" : "http,https");
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, o.httpsOnly ? "https" : "http,https");
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, o.maxRedirects > 0 ? 1L : 0L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, long(o.maxRedirects));
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(o.timeoutMs > 0 ? o.timeoutMs : 1));
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &job.body);
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, job.errbuf);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
        curl_easy_setopt(c, CURLOPT_PRIVATE, &job);
        curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        if (t.check) {
            // The pinned-key check replaces chain and name verification.
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
            curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, SslContextHook);
            curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &t);
        }
    }

    // The worker: takes new requests, drives every transfer, reports the finished and the aborted ones.
    void Run() {
        std::vector<std::unique_ptr<Job>> active;
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_stopping) break;
                for (auto& job : m_pending) {
                    curl_multi_add_handle(m_multi, job->easy);
                    active.push_back(std::move(job));
                }
                m_pending.clear();
            }
            int running = 0;
            curl_multi_perform(m_multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(m_multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                CURLcode rc = msg->data.result;
                Complete(active, msg->easy_handle, rc);
            }
            // An explicit abort ends its transfer at once, whatever state it is in.
            for (size_t i = 0; i < active.size();) {
                if (active[i]->transfer->abortRequested) {
                    Complete(active, active[i]->easy, CURLE_ABORTED_BY_CALLBACK);
                } else {
                    ++i;
                }
            }
            curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
        }
        while (!active.empty()) Complete(active, active.back()->easy, CURLE_ABORTED_BY_CALLBACK);
    }

    void Complete(std::vector<std::unique_ptr<Job>>& active, CURL* easy, CURLcode rc) {
        auto it = std::find_if(active.begin(), active.end(), [easy](const auto& j) { return j->easy == easy; });
        if (it == active.end()) return;
        std::unique_ptr<Job> job = std::move(*it);
        active.erase(it);
        curl_multi_remove_handle(m_multi, easy);
        Finish(*job, rc);
    }

    static void Finish(Job& job, CURLcode rc) {
        HttpResponse r = Result(job, rc);
        curl_easy_cleanup(job.easy);
        job.easy = nullptr;
        curl_slist_free_all(job.headers);
        curl_slist_free_all(job.resolve);
        job.headers = job.resolve = nullptr;
        job.onComplete(std::move(r));
    }

    static HttpResponse Result(Job& job, CURLcode rc) {
        HttpResponse r;
        const HttpRequestOptions& o = job.options;
        CurlTransfer& t = *job.transfer;
        char* eff = nullptr;
        if (curl_easy_getinfo(job.easy, CURLINFO_EFFECTIVE_URL, &eff) == CURLE_OK && eff) r.finalUrl = eff;
        curl_easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &r.status);
        if (rc == CURLE_OK) {
            r.body = std::move(job.body);
            if (r.status >= 200 && r.status < 300) {
                r.ok = true;
            } else {
                r.error = "The remote server returned an error: (" + std::to_string(r.status) + ").";
            }
            return r;
        }
        if (t.certificateRejected) {
            r.certificateRejected = true;
            r.error = "The remote certificate was rejected: its public key is not one of the pinned keys.";
        } else if (rc == CURLE_OPERATION_TIMEDOUT) {
            r.timedOut = true;
            r.aborted = true;
            r.error = "The request was aborted: it timed out after " + std::to_string(o.timeoutMs) + " ms.";
        } else if (rc == CURLE_ABORTED_BY_CALLBACK) {
            r.aborted = true;
            r.error = "The request was aborted: The request was canceled.";
        } else if (rc == CURLE_TOO_MANY_REDIRECTS) {
            r.error = "Too many automatic redirections were attempted.";
        } else {
            r.error = std::string(curl_easy_strerror(rc)) +
                      (job.errbuf[0] ? std::string(": ") + job.errbuf : std::string());
        }
        return r;
    }

    std::shared_ptr<Wakeup> m_wakeup;
    CURLM* m_multi = nullptr;
    std::mutex m_mutex;
    bool m_stopping = false;
    std::vector<std::unique_ptr<Job>> m_pending;
    std::thread m_worker;
};

}  // namespace

std::string UrlEscape(const std::string& text) {
    char* escaped = curl_easy_escape(nullptr, text.data(), int(text.size()));
    if (!escaped) throw std::bad_alloc();
    std::string out(escaped);
    curl_free(escaped);
    return out;
}

std::string UrlUnescape(const std::string& text) {
    int length = 0;
    char* plain = curl_easy_unescape(nullptr, text.data(), int(text.size()), &length);
    if (!plain) throw std::bad_alloc();
    std::string out(plain, size_t(length));
    curl_free(plain);
    return out;
}

IHttpClient& CurlHttpClient() {
    static CurlClient client;
    return client;
}

IHttpClient& GetHttpClient() {
    if (Engine::HasCurrent())
        if (auto* c = Engine::Current().GetService<IHttpClient>()) return *c;
    return CurlHttpClient();
}

void SetProcessCertificateCheck(CertificateCheck check) {
    g_check.store(check ? std::make_shared<const CertificateCheck>(std::move(check)) : nullptr);
}

bool HasProcessCertificateCheck() { return g_check.load() != nullptr; }

}  // namespace engine

#include "engine/web/HttpClient.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <atomic>
#include <list>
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

struct TransferState;

// Verification callback of the TLS context: asks the process-wide check about the leaf certificate.
int VerifyWithCheck(X509_STORE_CTX* ctx, void* arg);

class CurlTransfer : public HttpTransfer, public std::enable_shared_from_this<CurlTransfer> {
public:
    std::atomic<bool> abortRequested{false};
    std::atomic<bool> certificateRejected{false};
    std::shared_ptr<const CertificateCheck> check;
    void Abort() override { abortRequested = true; }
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

class CurlClient : public IHttpClient {
public:
    CurlClient() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlClient() override {
        std::list<Running> running;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            running.swap(m_running);
        }
        for (auto& r : running) {
            if (auto t = r.transfer.lock()) t->Abort();
        }
        for (auto& r : running)
            if (r.thread.joinable()) r.thread.join();
        curl_global_cleanup();
    }

    std::shared_ptr<HttpTransfer> Get(const HttpRequestOptions& options,
                                      std::function<void(HttpResponse)> onComplete) override {
        auto transfer = std::make_shared<CurlTransfer>();
        transfer->check = g_check.load();
        std::lock_guard<std::mutex> lock(m_mutex);
        Reap();
        m_running.push_back({});
        auto& slot = m_running.back();
        slot.transfer = transfer;
        slot.done = std::make_shared<std::atomic<bool>>(false);
        slot.thread = std::thread([options, onComplete = std::move(onComplete), transfer, done = slot.done] {
            HttpResponse r = Perform(options, *transfer);
            onComplete(std::move(r));
            *done = true;
        });
        return transfer;
    }

private:
    struct Running {
        std::thread thread;
        std::weak_ptr<CurlTransfer> transfer;
        std::shared_ptr<std::atomic<bool>> done;
    };

    // Joins finished threads (under the lock).
    void Reap() {
        for (auto it = m_running.begin(); it != m_running.end();) {
            if (*it->done) {
                it->thread.join();
                it = m_running.erase(it);
            } else {
                ++it;
            }
        }
    }

    static HttpResponse Perform(const HttpRequestOptions& o, CurlTransfer& t) {
        HttpResponse r;
        CURL* c = curl_easy_init();
        if (!c) {
            r.error = "The HTTP client could not be started.";
            return r;
        }
        std::string body;
        char errbuf[CURL_ERROR_SIZE] = {0};
        curl_easy_setopt(c, CURLOPT_URL, o.url.c_str());
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, o.maxRedirects > 0 ? 1L : 0L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, long(o.maxRedirects));
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(o.timeoutMs > 0 ? o.timeoutMs : 1));
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
        curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        if (t.check) {
            // The pinned-key check replaces chain and name verification.
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
            curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, SslContextHook);
            curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &t);
        }
        CURLcode rc = curl_easy_perform(c);
        char* eff = nullptr;
        if (curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &eff) == CURLE_OK && eff) r.finalUrl = eff;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
        curl_easy_cleanup(c);
        if (rc == CURLE_OK) {
            if (r.status >= 200 && r.status < 300) {
                r.ok = true;
                r.body = std::move(body);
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
            r.error = std::string(curl_easy_strerror(rc)) + (errbuf[0] ? std::string(": ") + errbuf : std::string());
        }
        return r;
    }

    std::mutex m_mutex;
    std::list<Running> m_running;
};

}  // namespace

std::string UrlEscape(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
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

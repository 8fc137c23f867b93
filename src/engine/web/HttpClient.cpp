#include "engine/web/HttpClient.h"

// libcurl (with the two dozen libraries it brings: TLS, Kerberos, LDAP, SSH, name tables) is loaded on first
// use, not with the program: the start does not wait for it, and a run that makes no request never loads it.
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "engine/Engine.h"
#include "engine/LoadedLibrary.h"
#include "engine/Log.h"
#include "engine/OpenSslLibrary.h"

namespace engine {

namespace {

// The libcurl functions the client calls, from the library loaded at run time.
struct CurlLibrary {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_global_cleanup) global_cleanup = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_easy_escape) easy_escape = nullptr;
    decltype(&::curl_easy_unescape) easy_unescape = nullptr;
    decltype(&::curl_free) free = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;

    // Loaded once and kept for the run (null when the library or one of its functions is missing).
    static const CurlLibrary* Get() {
        static const CurlLibrary* lib = Load();
        return lib;
    }
    // The same, for the calls that cannot do without it.
    static const CurlLibrary& Require() {
        if (const CurlLibrary* lib = Get()) return *lib;
        throw std::runtime_error("libcurl cannot be loaded");
    }

private:
    static const CurlLibrary* Load() {
        // libcurl brings GnuTLS with its RTMP library, and GnuTLS initialises itself as it loads (its algorithms,
        // its random generator, the system's priority settings: 0.6 MB resident) though the client speaks only
        // HTTP and HTTPS, through OpenSSL. The variable GnuTLS reads for that is set only while the library
        // loads, so that nothing the client starts later inherits it; the RTMP and LDAP libraries initialise
        // GnuTLS themselves before they use it. The library loads with the first request, made at the start on
        // the main thread (headless no other thread runs then; in a window only the sound device's).
        const bool setSkip = !getenv("GNUTLS_NO_IMPLICIT_INIT");
        if (setSkip) setenv("GNUTLS_NO_IMPLICIT_INIT", "1", 0);
        LoadedLibrary curl("libcurl.so.4", "http: libcurl", true);
        if (setSkip) unsetenv("GNUTLS_NO_IMPLICIT_INIT");
        static CurlLibrary lib;
        auto find = [&](auto& fn, const char* name) { curl.Find(fn, name); };
        find(lib.global_init, "curl_global_init");
        find(lib.global_cleanup, "curl_global_cleanup");
        find(lib.multi_init, "curl_multi_init");
        find(lib.multi_cleanup, "curl_multi_cleanup");
        find(lib.multi_wakeup, "curl_multi_wakeup");
        find(lib.multi_add_handle, "curl_multi_add_handle");
        find(lib.multi_remove_handle, "curl_multi_remove_handle");
        find(lib.multi_perform, "curl_multi_perform");
        find(lib.multi_info_read, "curl_multi_info_read");
        find(lib.multi_poll, "curl_multi_poll");
        find(lib.easy_init, "curl_easy_init");
        find(lib.easy_cleanup, "curl_easy_cleanup");
        find(lib.easy_setopt, "curl_easy_setopt");
        find(lib.easy_getinfo, "curl_easy_getinfo");
        find(lib.easy_strerror, "curl_easy_strerror");
        find(lib.easy_escape, "curl_easy_escape");
        find(lib.easy_unescape, "curl_easy_unescape");
        find(lib.free, "curl_free");
        find(lib.slist_append, "curl_slist_append");
        find(lib.slist_free_all, "curl_slist_free_all");
        if (!curl.Complete()) return nullptr;
        return &lib;  // the library stays loaded: transfers still held at exit end through it
    }
};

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

// The library, for code that runs only once a client has loaded it.
const CurlLibrary& Curl() { return *CurlLibrary::Get(); }

struct Wakeup;

// Verification callback of the TLS context: asks the process-wide check about the leaf certificate.
int VerifyWithCheck(X509_STORE_CTX* ctx, void* arg);

class CurlTransfer : public HttpTransfer, public std::enable_shared_from_this<CurlTransfer> {
public:
    std::atomic<bool> abortRequested{false};
    std::atomic<bool> certificateRejected{false};
    std::atomic<bool> noTlsLibrary{false};  // the certificate check could not be set up
    std::shared_ptr<const CertificateCheck> check;
    std::shared_ptr<Wakeup> wakeup;
    void Abort() override;
};

int VerifyWithCheck(X509_STORE_CTX* ctx, void* arg) {
    auto* t = static_cast<CurlTransfer*>(arg);
    const OpenSslLibrary& ssl = *OpenSslLibrary::Get();  // the context hook installed this only with the table
    X509* cert = ssl.StoreCertificate(ctx);
    bool ok = false;
    if (!cert) {
        ok = (*t->check)(nullptr);
    } else {
        ServerCertificate info;
        if (EVP_PKEY* key = ssl.CertificatePublicKey(cert); key && ssl.KeyBaseId(key) == EVP_PKEY_RSA) {
            unsigned char* der = nullptr;
            int n = ssl.PublicKeyToDer(key, &der);
            if (n > 0) info.publicKeyHex = Hex(der, size_t(n));
            ssl.Free(der, OPENSSL_FILE, OPENSSL_LINE);
        }
        char name[256] = {0};
        ssl.NameOneLine(ssl.CertificateSubject(cert), name, sizeof name - 1);
        info.subject = name;
        ok = (*t->check)(&info);
    }
    if (!ok) {
        t->certificateRejected = true;
        ssl.StoreSetError(ctx, X509_V_ERR_APPLICATION_VERIFICATION);
    }
    return ok ? 1 : 0;
}

CURLcode SslContextHook(CURL*, void* sslctx, void* userptr) {
    // Without OpenSSL's table the pinned-key check cannot be installed: the handshake is refused, never run
    // without it.
    const OpenSslLibrary* ssl = OpenSslLibrary::Get();
    if (!ssl) {
        static_cast<CurlTransfer*>(userptr)->noTlsLibrary = true;
        return CURLE_SSL_CERTPROBLEM;
    }
    ssl->SetCertificateVerifyCallback(static_cast<SSL_CTX*>(sslctx), VerifyWithCheck, userptr);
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
        if (multi) Curl().multi_wakeup(multi);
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
        if (!CurlLibrary::Get()) return;  // every request then fails as not started
        Curl().global_init(CURL_GLOBAL_DEFAULT);
        m_multi = Curl().multi_init();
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
        if (!m_multi) return;
        Curl().multi_cleanup(m_multi);
        Curl().global_cleanup();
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
        job->easy = m_multi ? Curl().easy_init() : nullptr;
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
        Curl().easy_setopt(c, CURLOPT_URL, o.url.c_str());
        Curl().easy_setopt(c, CURLOPT_HTTPGET, 1L);
        if (o.body) {
            Curl().easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(o.body->size()));
            Curl().easy_setopt(c, CURLOPT_POSTFIELDS, o.body->data());
        }
        if (o.method != "GET") Curl().easy_setopt(c, CURLOPT_CUSTOMREQUEST, o.method.c_str());
        for (const auto& h : o.headers) job.headers = Curl().slist_append(job.headers, h.c_str());
        if (job.headers) Curl().easy_setopt(c, CURLOPT_HTTPHEADER, job.headers);
        for (const auto& r : o.resolve) job.resolve = Curl().slist_append(job.resolve, r.c_str());
        if (job.resolve) Curl().easy_setopt(c, CURLOPT_RESOLVE, job.resolve);
        Curl().easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        Curl().easy_setopt(c, CURLOPT_PROTOCOLS_STR, o.httpsOnly ? "https" : "http,https");
        Curl().easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, o.httpsOnly ? "https" : "http,https");
        Curl().easy_setopt(c, CURLOPT_FOLLOWLOCATION, o.maxRedirects > 0 ? 1L : 0L);
        Curl().easy_setopt(c, CURLOPT_MAXREDIRS, long(o.maxRedirects));
        Curl().easy_setopt(c, CURLOPT_TIMEOUT_MS, long(o.timeoutMs > 0 ? o.timeoutMs : 1));
        Curl().easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
        Curl().easy_setopt(c, CURLOPT_WRITEDATA, &job.body);
        Curl().easy_setopt(c, CURLOPT_ERRORBUFFER, job.errbuf);
        Curl().easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        Curl().easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
        Curl().easy_setopt(c, CURLOPT_XFERINFODATA, &t);
        Curl().easy_setopt(c, CURLOPT_PRIVATE, &job);
        Curl().easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        if (t.check) {
            // The pinned-key check replaces chain and name verification.
            Curl().easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
            Curl().easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
            Curl().easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, SslContextHook);
            Curl().easy_setopt(c, CURLOPT_SSL_CTX_DATA, &t);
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
                    Curl().multi_add_handle(m_multi, job->easy);
                    active.push_back(std::move(job));
                }
                m_pending.clear();
            }
            int running = 0;
            Curl().multi_perform(m_multi, &running);
            int left = 0;
            while (CURLMsg* msg = Curl().multi_info_read(m_multi, &left)) {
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
            Curl().multi_poll(m_multi, nullptr, 0, 1000, nullptr);
        }
        while (!active.empty()) Complete(active, active.back()->easy, CURLE_ABORTED_BY_CALLBACK);
    }

    void Complete(std::vector<std::unique_ptr<Job>>& active, CURL* easy, CURLcode rc) {
        auto it = std::find_if(active.begin(), active.end(), [easy](const auto& j) { return j->easy == easy; });
        if (it == active.end()) return;
        std::unique_ptr<Job> job = std::move(*it);
        active.erase(it);
        Curl().multi_remove_handle(m_multi, easy);
        Finish(*job, rc);
    }

    static void Finish(Job& job, CURLcode rc) {
        HttpResponse r = Result(job, rc);
        Curl().easy_cleanup(job.easy);
        job.easy = nullptr;
        Curl().slist_free_all(job.headers);
        Curl().slist_free_all(job.resolve);
        job.headers = job.resolve = nullptr;
        job.onComplete(std::move(r));
    }

    static HttpResponse Result(Job& job, CURLcode rc) {
        HttpResponse r;
        const HttpRequestOptions& o = job.options;
        CurlTransfer& t = *job.transfer;
        char* eff = nullptr;
        if (Curl().easy_getinfo(job.easy, CURLINFO_EFFECTIVE_URL, &eff) == CURLE_OK && eff) r.finalUrl = eff;
        Curl().easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &r.status);
        if (rc == CURLE_OK) {
            r.body = std::move(job.body);
            if (r.status >= 200 && r.status < 300) {
                r.ok = true;
            } else {
                r.error = "The remote server returned an error: (" + std::to_string(r.status) + ").";
            }
            return r;
        }
        if (t.noTlsLibrary) {
            r.error = "The server's certificate cannot be checked: OpenSSL cannot be loaded.";
        } else if (t.certificateRejected) {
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
            r.error = std::string(Curl().easy_strerror(rc)) +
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
    const CurlLibrary& curl = CurlLibrary::Require();
    char* escaped = curl.easy_escape(nullptr, text.data(), int(text.size()));
    if (!escaped) throw std::bad_alloc();
    std::string out(escaped);
    curl.free(escaped);
    return out;
}

std::string UrlUnescape(const std::string& text) {
    const CurlLibrary& curl = CurlLibrary::Require();
    int length = 0;
    char* plain = curl.easy_unescape(nullptr, text.data(), int(text.size()), &length);
    if (!plain) throw std::bad_alloc();
    std::string out(plain, size_t(length));
    curl.free(plain);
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

#include "engine/web/HttpClient.h"

// libcurl (with the two dozen libraries it brings: TLS, Kerberos, LDAP, SSH, name tables) is loaded on first
// use, not with the program: the start does not wait for it, and a run that makes no request never loads it.
// Once the worker has had nothing to do for a while it ends and closes the library again (about 3 MB of its
// libraries' pages); the next request loads it anew. That is safe only while no code of the library can run
// once it is closed: libcurl would look host names up on threads of its own, which go on after a transfer
// given up, so the worker looks every request's host up itself, on a thread of the program's own, and hands
// the addresses over in the request's resolve list. Should libcurl still start a look-up of its own (a
// redirect to another host, a proxy), the library is kept for the rest of the run.
#include <curl/curl.h>
#include <dlfcn.h>
#include <netdb.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "engine/Engine.h"
#include "engine/HeapTrim.h"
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
    decltype(&::curl_free) free = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_cleanup) url_cleanup = nullptr;
    decltype(&::curl_url_set) url_set = nullptr;
    decltype(&::curl_url_get) url_get = nullptr;
    void* handle = nullptr;

    // Loads the library into `lib` (false, logged, when the library or one of its functions is missing).
    static bool Load(CurlLibrary& lib) {
        // libcurl brings GnuTLS with its RTMP library, and GnuTLS initialises itself as it loads (its algorithms,
        // its random generator, the system's priority settings: 0.6 MB resident) though the client speaks only
        // HTTP and HTTPS, through OpenSSL; the RTMP and LDAP libraries initialise GnuTLS themselves before they
        // use it. The variable GnuTLS reads for that is put in the environment once, with the first request
        // (at the start on the main thread: headless no other thread runs then; in a window only the sound
        // device's), as "0", which GnuTLS reads as unset, so that what the client starts later initialises
        // GnuTLS as usual; only while the worker loads the library does it read "1". A load turns that one
        // character of the program's own text, never the environment's list, which other threads may be
        // reading.
        if (s_ownSkip) s_skipInit[sizeof s_skipInit - 2] = '1';
        LoadedLibrary curl("libcurl.so.4", "http: libcurl", true);
        if (s_ownSkip) s_skipInit[sizeof s_skipInit - 2] = '0';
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
        find(lib.free, "curl_free");
        find(lib.slist_append, "curl_slist_append");
        find(lib.slist_free_all, "curl_slist_free_all");
        find(lib.url, "curl_url");
        find(lib.url_cleanup, "curl_url_cleanup");
        find(lib.url_set, "curl_url_set");
        find(lib.url_get, "curl_url_get");
        if (!curl.Complete()) {
            lib = CurlLibrary();
            return false;
        }
        lib.handle = curl.Handle();
        return true;
    }
    void Close() {
        dlclose(handle);
        *this = CurlLibrary();
    }
    // Puts GnuTLS's variable in the environment (once, unless it is there already).
    static void PrepareLoads() {
        static const bool once = [] {
            s_ownSkip = !getenv("GNUTLS_NO_IMPLICIT_INIT") && putenv(s_skipInit) == 0;
            return true;
        }();
        (void)once;
    }

private:
    static inline char s_skipInit[] = "GNUTLS_NO_IMPLICIT_INIT=0";
    static inline bool s_ownSkip = false;
};

// The library while it is loaded (every function null while it is not). Its functions are called only by the
// client below, while it holds a job or a transfer of the library's, or under the wake-up's lock with a multi
// handle set.
CurlLibrary g_curl;

// How long the worker waits with nothing to do before it closes the library.
std::atomic<int> g_idleCloseMs{1000};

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

// The library, for code that runs only while the client holds it loaded.
const CurlLibrary& Curl() { return g_curl; }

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
    CURLM* multi = nullptr;  // set only while the library is loaded
    void Wake() {
        std::lock_guard<std::mutex> lock(mutex);
        if (multi) Curl().multi_wakeup(multi);
    }
};

void CurlTransfer::Abort() {
    abortRequested = true;
    if (wakeup) wakeup->Wake();
}

// A host name looked up by a thread of the program's own: the thread keeps the record alive, so a transfer
// given up while its name is looked up leaves the thread to end by itself, with no code of libcurl on it.
struct NameLookup {
    std::mutex mutex;
    bool done = false;
    std::string addresses;  // "A,B,..." in the resolve list's form; empty when the name has none
};

using Clock = std::chrono::steady_clock;

// The host and the port of a URL, as libcurl reads them (false when it does not).
bool HostAndPort(const std::string& url, std::string& host, std::string& port) {
    CURLU* u = Curl().url();
    if (!u) return false;
    bool ok = false;
    if (Curl().url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* h = nullptr;
        char* p = nullptr;
        if (Curl().url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK &&
            Curl().url_get(u, CURLUPART_PORT, &p, CURLU_DEFAULT_PORT) == CURLUE_OK) {
            host = h;
            port = p;
            ok = !host.empty() && !port.empty();
        }
        Curl().free(h);
        Curl().free(p);
    }
    Curl().url_cleanup(u);
    return ok;
}

bool SameHost(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The addresses of a host name, in the resolve list's form (IPv6 ones in brackets).
std::string LookUpAddresses(const std::string& host, const std::string& port) {
    std::string name = host;
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), port.c_str(), &hints, &found) != 0) return {};
    std::vector<std::string> seen;
    std::string out;
    for (addrinfo* a = found; a; a = a->ai_next) {
        char text[INET6_ADDRSTRLEN] = {0};
        std::string address;
        if (a->ai_family == AF_INET &&
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr, text, sizeof text))
            address = text;
        else if (a->ai_family == AF_INET6 &&
                 inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr, text, sizeof text))
            address = "[" + std::string(text) + "]";
        if (address.empty() || std::find(seen.begin(), seen.end(), address) != seen.end()) continue;
        seen.push_back(address);
        if (!out.empty()) out += ',';
        out += address;
    }
    freeaddrinfo(found);
    return out;
}

HostLookup& LookupFunction() {
    static HostLookup fn = LookUpAddresses;
    return fn;
}
std::mutex g_lookupFunctionMutex;

// libcurl is about to look a name up itself: the library can no longer be closed safely.
std::atomic<bool> g_curlLookedUp{false};
int ResolverStart(void*, void*, void*) {
    g_curlLookedUp = true;
    return 0;
}

void StopAtExit();
class CurlClient;
// The client while it lives. The handler that stops the worker at exit may run after the client is gone: a
// request first made while the program exits (a routine resumed as the engine goes) makes the client then, and
// its destructor runs before the handler its worker registered meanwhile.
std::atomic<CurlClient*> g_liveClient{nullptr};

// Every request runs on one worker thread through libcurl's multi interface. The library is loaded with the
// first request and closed by the worker once it has had nothing to do for the idle delay; the worker then
// ends, and the next request loads the library and starts a worker again.
class CurlClient : public IHttpClient {
public:
    // Made with the first request (at the start, on the main thread), before any worker loads the library.
    CurlClient() : m_wakeup(std::make_shared<Wakeup>()) {
        CurlLibrary::PrepareLoads();
        // OpenSSL registers its clean-up at exit as it is first initialised. Initialised here, before this
        // client's destructor is registered, it is cleaned up only after that destructor has stopped the worker,
        // which may still be loading libcurl (and initialising OpenSSL through it) when a short run exits.
        if (const OpenSslLibrary* openSsl = OpenSslLibrary::Get(); openSsl && openSsl->InitSsl) openSsl->InitSsl(0, nullptr);
        g_liveClient = this;
    }
    ~CurlClient() override {
        g_liveClient = nullptr;
        Stop();
        // Requests that never reached the worker end as aborted too.
        for (auto& job : m_pending) Finish(*job, CURLE_ABORTED_BY_CALLBACK);
        m_pending.clear();
        {
            std::lock_guard<std::mutex> wake(m_wakeup->mutex);
            m_wakeup->multi = nullptr;
        }
        if (!m_multi) return;
        // The library stays loaded: transfers still held at exit end through it.
        Curl().multi_cleanup(m_multi);
        m_multi = nullptr;
        Curl().global_cleanup();
    }

    // Ends the worker: its transfers end as aborted, and so does every request made after.
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wakeup->Wake();
        if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id()) m_worker.join();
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
        job->deadline = Clock::now() + std::chrono::milliseconds(options.timeoutMs > 0 ? options.timeoutMs : 1);
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_stopping) {
            lock.unlock();
            Finish(*job, CURLE_ABORTED_BY_CALLBACK);
            return transfer;
        }
        m_pending.push_back(std::move(job));
        if (m_workerEnded && m_worker.joinable()) m_worker.join();
        if (!m_worker.joinable()) {
            m_workerEnded = false;
            m_worker = std::thread([this] { Run(); });
        }
        lock.unlock();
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
        Clock::time_point deadline;
        std::string host, port;               // the URL's, when the worker looks the host up
        std::shared_ptr<NameLookup> lookup;   // while it does
    };

    // Loads the library and makes the multi handle unless they are there (with m_mutex held).
    bool Open() {
        if (m_multi) return true;
        if (m_cannotLoad || !CurlLibrary::Load(g_curl)) {
            m_cannotLoad = true;  // said once; every request then fails as not started
            return false;
        }
        Curl().global_init(CURL_GLOBAL_DEFAULT);
        // OpenSSL registers its clean-up at exit as it is first initialised, which may be here, after the client
        // was made: the worker is stopped by a handler registered after it, so that it runs first, and no
        // transfer still shakes hands while OpenSSL's tables go.
        static const bool stopsAtExit = std::atexit(StopAtExit) == 0;
        (void)stopsAtExit;
        m_multi = Curl().multi_init();
        if (!m_multi) {
            Curl().global_cleanup();
            g_curl.Close();
            return false;
        }
        std::lock_guard<std::mutex> wake(m_wakeup->mutex);
        m_wakeup->multi = m_multi;
        return true;
    }

    // Ends the multi handle and closes the library (with m_mutex held, nothing of the library's in use).
    void Close() {
        {
            std::lock_guard<std::mutex> wake(m_wakeup->mutex);
            m_wakeup->multi = nullptr;
        }
        Curl().multi_cleanup(m_multi);
        m_multi = nullptr;
        Curl().global_cleanup();
        g_curl.Close();
    }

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
        // The URL's host is looked up by the worker unless the resolve list answers it already.
        std::string host, port;
        if (HostAndPort(o.url, host, port)) {
            bool listed = std::any_of(o.resolve.begin(), o.resolve.end(), [&](const std::string& r) {
                std::string prefix = r.substr(0, r.find(':' + port + ':'));
                return prefix.size() < r.size() && SameHost(prefix, host);
            });
            in6_addr v6;
            std::string inner = host.size() > 2 && host.front() == '[' ? host.substr(1, host.size() - 2) : host;
            const bool literal = inet_pton(AF_INET, host.c_str(), &v6) == 1 ||
                                 (inner.size() < host.size() && inet_pton(AF_INET6, inner.c_str(), &v6) == 1);
            if (!listed && literal) {
                // An address needs no look-up; listed, it keeps libcurl from starting one of its own too.
                job.resolve = Curl().slist_append(job.resolve, (host + ":" + port + ":" + host).c_str());
            } else if (!listed) {
                job.host = host;
                job.port = port;
            }
        }
        Curl().easy_setopt(c, CURLOPT_RESOLVER_START_FUNCTION, ResolverStart);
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
            // The pinned-key check replaces chain and name verification, so the system's certificate authorities
            // (a bundle of about 150, parsed into the context's store and kept while the library is loaded) are
            // never read: the check's callback takes the place of OpenSSL's chain verification altogether.
            Curl().easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
            Curl().easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
            Curl().easy_setopt(c, CURLOPT_CAINFO, static_cast<const char*>(nullptr));
            Curl().easy_setopt(c, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
            Curl().easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, SslContextHook);
            Curl().easy_setopt(c, CURLOPT_SSL_CTX_DATA, &t);
        }
    }

    // Starts the look-up of a job's host on a thread of its own.
    void StartLookup(Job& job) {
        job.lookup = std::make_shared<NameLookup>();
        HostLookup fn;
        {
            std::lock_guard<std::mutex> lock(g_lookupFunctionMutex);
            fn = LookupFunction();
        }
        std::thread([lookup = job.lookup, wakeup = m_wakeup, fn = std::move(fn), host = job.host,
                     port = job.port] {
            std::string addresses = fn(host, port);
            {
                std::lock_guard<std::mutex> lock(lookup->mutex);
                lookup->addresses = std::move(addresses);
                lookup->done = true;
            }
            wakeup->Wake();
        }).detach();
    }

    // A job whose host has been looked up: its addresses join its resolve list and its transfer starts with
    // what is left of its time (false when the name has no address: the job has then been finished).
    bool StartTransfer(Job& job) {
        std::string addresses;
        {
            std::lock_guard<std::mutex> lock(job.lookup->mutex);
            addresses = job.lookup->addresses;
        }
        job.lookup.reset();
        if (addresses.empty()) {
            snprintf(job.errbuf, sizeof job.errbuf, "Could not resolve host: %s", job.host.c_str());
            Finish(job, CURLE_COULDNT_RESOLVE_HOST);
            return false;
        }
        job.resolve = Curl().slist_append(job.resolve, (job.host + ":" + job.port + ":" + addresses).c_str());
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(job.deadline - Clock::now()).count();
        Curl().easy_setopt(job.easy, CURLOPT_TIMEOUT_MS, long(std::max<long long>(left, 1)));
        Curl().easy_setopt(job.easy, CURLOPT_RESOLVE, job.resolve);
        Curl().multi_add_handle(m_multi, job.easy);
        return true;
    }

    // The worker: takes new requests, looks their hosts up, drives every transfer, reports the finished and the
    // aborted ones, and closes the library once it has been idle for the idle delay.
    void Run() {
        std::vector<std::unique_ptr<Job>> active;   // in libcurl's hands
        std::vector<std::unique_ptr<Job>> looking;  // waiting for their host's addresses
        std::vector<std::unique_ptr<Job>> refused;  // the library could not be loaded or made no handle
        Clock::time_point idleSince = Clock::now();
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_stopping) break;
                if (!m_pending.empty() && !Open()) {
                    // every request fails as not started
                    refused.swap(m_pending);
                }
                for (auto& job : m_pending) {
                    job->easy = Curl().easy_init();
                    if (!job->easy) {
                        refused.push_back(std::move(job));
                        continue;
                    }
                    Configure(*job);
                    if (!job->host.empty()) {
                        StartLookup(*job);
                        looking.push_back(std::move(job));
                    } else {
                        if (job->resolve) Curl().easy_setopt(job->easy, CURLOPT_RESOLVE, job->resolve);
                        Curl().multi_add_handle(m_multi, job->easy);
                        active.push_back(std::move(job));
                    }
                }
                m_pending.clear();
                if (!active.empty() || !looking.empty() || !refused.empty()) {
                    idleSince = Clock::now();
                } else if (!m_multi) {
                    m_workerEnded = true;  // the library could not be loaded: nothing to close
                    return;
                } else if (Clock::now() - idleSince >= std::chrono::milliseconds(g_idleCloseMs.load()) &&
                           !g_curlLookedUp) {
                    Close();
                    m_workerEnded = true;
                    // What the library and its transfers held (its tables, the TLS contexts, the connection
                    // cache) lies free now, most of it below blocks still in use: its pages go back at once.
                    TrimHeap();
                    return;
                }
            }
            for (auto& job : refused) {
                HttpResponse r;
                r.error = "The HTTP client could not be started.";
                job->onComplete(std::move(r));
            }
            refused.clear();
            if (!m_multi) continue;
            // Jobs looking their host up: given up, timed out or ready to start.
            for (size_t i = 0; i < looking.size();) {
                Job& job = *looking[i];
                bool done;
                {
                    std::lock_guard<std::mutex> lock(job.lookup->mutex);
                    done = job.lookup->done;
                }
                if (job.transfer->abortRequested) {
                    Finish(job, CURLE_ABORTED_BY_CALLBACK);
                } else if (!done && Clock::now() >= job.deadline) {
                    Finish(job, CURLE_OPERATION_TIMEDOUT);
                } else if (!done) {
                    ++i;
                    continue;
                } else if (StartTransfer(job)) {
                    active.push_back(std::move(looking[i]));
                }
                looking.erase(looking.begin() + long(i));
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
            // Waits for the sockets, a wake-up, the first look-up's deadline or the end of the idle delay.
            auto now = Clock::now();
            auto until = now + std::chrono::milliseconds(1000);
            for (const auto& job : looking) until = std::min(until, job->deadline);
            if (active.empty() && looking.empty())
                until = std::min(until, idleSince + std::chrono::milliseconds(g_idleCloseMs.load()));
            auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1;
            Curl().multi_poll(m_multi, nullptr, 0, int(std::clamp<long long>(waitMs, 1, 1000)), nullptr);
        }
        while (!looking.empty()) {
            Finish(*looking.back(), CURLE_ABORTED_BY_CALLBACK);
            looking.pop_back();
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

    // Reports a job; one that never reached the library (the client stopping) needs none of it.
    static void Finish(Job& job, CURLcode rc) {
        HttpResponse r = Result(job, rc);
        if (job.easy) {
            Curl().easy_cleanup(job.easy);
            Curl().slist_free_all(job.headers);
            Curl().slist_free_all(job.resolve);
        }
        job.easy = nullptr;
        job.headers = job.resolve = nullptr;
        job.onComplete(std::move(r));
    }

    static HttpResponse Result(Job& job, CURLcode rc) {
        HttpResponse r;
        const HttpRequestOptions& o = job.options;
        CurlTransfer& t = *job.transfer;
        char* eff = nullptr;
        if (job.easy) {
            if (Curl().easy_getinfo(job.easy, CURLINFO_EFFECTIVE_URL, &eff) == CURLE_OK && eff) r.finalUrl = eff;
            Curl().easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &r.status);
        }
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
    CURLM* m_multi = nullptr;  // with the library loaded
    std::mutex m_mutex;
    bool m_stopping = false;
    bool m_cannotLoad = false;
    bool m_workerEnded = false;  // the worker closed the library and returned
    std::vector<std::unique_ptr<Job>> m_pending;
    std::thread m_worker;
};

}  // namespace

std::string UrlEscape(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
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

std::string UrlUnescape(const std::string& text) {
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += char(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

namespace {
CurlClient& TheCurlClient() {
    static CurlClient client;
    return client;
}
void StopAtExit() {
    if (CurlClient* client = g_liveClient.load()) client->Stop();
}
}  // namespace

IHttpClient& CurlHttpClient() { return TheCurlClient(); }

IHttpClient& GetHttpClient() {
    if (Engine::HasCurrent())
        if (auto* c = Engine::Current().GetService<IHttpClient>()) return *c;
    return CurlHttpClient();
}

void SetProcessCertificateCheck(CertificateCheck check) {
    g_check.store(check ? std::make_shared<const CertificateCheck>(std::move(check)) : nullptr);
}

bool HasProcessCertificateCheck() { return g_check.load() != nullptr; }

void SetHttpIdleClose(int milliseconds) { g_idleCloseMs = std::max(milliseconds, 0); }

void SetHostLookup(HostLookup lookup) {
    std::lock_guard<std::mutex> lock(g_lookupFunctionMutex);
    LookupFunction() = lookup ? std::move(lookup) : HostLookup(LookUpAddresses);
}

}  // namespace engine

#pragma once
// The engine's HTTP layer: asynchronous requests (GET, or another method with headers and a body), all driven by
// one worker thread (libcurl's multi interface underneath; game code never sees it), with a redirect limit, a
// time-out that aborts the transfer, an explicit abort, a resolve list that points host names at given
// addresses, and a process-wide server-certificate check for TLS connections. The worker looks each request's
// host up itself; once it has had nothing to do for the idle delay it ends and closes libcurl, which the next
// request loads again.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct HttpRequestOptions {
    std::string url;
    int timeoutMs = 30000;
    int maxRedirects = 1;
    // Only https, also for the redirect target (a redirect to another scheme fails the request).
    bool httpsOnly = false;
    std::string method = "GET";          // "GET", "POST", ...
    std::vector<std::string> headers;    // "Name: value" lines
    std::optional<std::string> body;     // sent as the request body (with its own Content-Type header)
    // Host names answered without a name lookup, in libcurl's resolve-list form "HOST:PORT:ADDRESS".
    std::vector<std::string> resolve;
};

struct HttpResponse {
    bool ok = false;            // a 2xx answer was read completely
    std::string error;          // why not, in plain words
    long status = 0;            // the HTTP status, 0 when none arrived
    std::string body;           // the raw body bytes (of an error status too)
    std::string finalUrl;       // the address that finally answered
    bool timedOut = false;
    bool aborted = false;
    bool certificateRejected = false;
};

// What the certificate check sees of a TLS server.
struct ServerCertificate {
    // Upper-case hexadecimal of the DER form of the RSA public key (modulus and exponent); empty for other keys.
    std::string publicKeyHex;
    std::string subject;
};
// Answers whether to accept the server; a null certificate means none was presented.
using CertificateCheck = std::function<bool(const ServerCertificate* certificate)>;

class HttpTransfer {
public:
    virtual ~HttpTransfer() = default;
    // Ends the transfer; its completion reports an aborted request.
    virtual void Abort() = 0;
};

class IHttpClient {
public:
    virtual ~IHttpClient() = default;
    // Starts the request (a GET unless the options say otherwise). onComplete runs once, on a worker thread.
    virtual std::shared_ptr<HttpTransfer> Get(const HttpRequestOptions& options,
                                              std::function<void(HttpResponse)> onComplete) = 0;
};

// Escapes a text for a query value: its UTF-8 bytes, with every byte other than letters, digits and "-_.~" as
// %XX (upper-case hexadecimal).
std::string UrlEscape(const std::string& text);
// The bytes a %XX-escaped text stands for ("+" stays "+").
std::string UrlUnescape(const std::string& text);

// The client of the current engine's services, else the process-wide curl client.
IHttpClient& GetHttpClient();
// The process-wide curl client (lives until the process ends; aborts its transfers and joins its worker then).
IHttpClient& CurlHttpClient();

// Installs the process-wide certificate check used by every TLS connection started afterwards (replacing the
// platform's chain verification). An empty function restores the platform's verification.
void SetProcessCertificateCheck(CertificateCheck check);
bool HasProcessCertificateCheck();

// How long the process-wide client's worker waits with nothing to do before it ends and closes libcurl (1000
// ms unless set). A request made meanwhile keeps it; one made after loads the library and starts a worker again.
void SetHttpIdleClose(int milliseconds);

// The worker's look-up of a request's host: (host, port) -> its addresses in the resolve list's form
// ("1.2.3.4,[::1]"), empty when it has none. It runs on a thread of its own, which a transfer given up
// leaves to end by itself. An empty function restores the system's look-up (getaddrinfo); tests stall it.
using HostLookup = std::function<std::string(const std::string& host, const std::string& port)>;
void SetHostLookup(HostLookup lookup);

}  // namespace engine

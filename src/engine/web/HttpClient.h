#pragma once
// The engine's HTTP layer: asynchronous GET requests (and form posts), all driven by one worker thread (libcurl's multi
// interface underneath; game code never sees it), with a redirect limit, a time-out that aborts the transfer,
// an explicit abort, and a process-wide server-certificate check for TLS connections.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

struct HttpRequestOptions {
    std::string url;
    int timeoutMs = 30000;
    int maxRedirects = 1;
    // When set, the request is a POST of this body as a web form (application/x-www-form-urlencoded).
    std::optional<std::string> formBody;
};

struct HttpResponse {
    bool ok = false;            // a 2xx answer was read completely
    std::string error;          // why not, in plain words
    long status = 0;            // the HTTP status, 0 when none arrived
    std::string body;           // the raw body bytes (only when ok)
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
    // Starts a GET (a form post when formBody is set). onComplete runs once, on a worker thread.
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

}  // namespace engine

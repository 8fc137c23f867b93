#pragma once
// The process-wide server-certificate check of the HTTP client: a TLS peer is accepted only when its RSA public
// key (upper-case hexadecimal of its DER form) is one of the two pinned keys. Chain, name and expiry are not
// consulted: a pinned key is the whole trust. The pinned keys are settings ("PinnedPubKey", "PinnedMainKey",
// overridable with --set) whose defaults are the built-in values below; they are read on the main thread when
// a request starts.
#include <string>

#include "engine/web/HttpClient.h"

namespace game {

class CertificateValidator {
public:
    static constexpr const char* kPubKeySetting = "PinnedPubKey";
    static constexpr const char* kMainKeySetting = "PinnedMainKey";
    static const char* const kPubKeyStr;
    static const char* const kMainKeyStr;

    // Installs the check once per process and takes the current pinned keys from the settings.
    static void Init();
    static bool initialized() { return s_init; }
    static bool TrustCertificate(const engine::ServerCertificate* certificate);

private:
    static inline bool s_init = false;
};

}  // namespace game

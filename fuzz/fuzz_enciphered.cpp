// Fuzzes the enciphered preference values: the stored text itself (whatever a hand-edited store holds), the
// deciphered value forms, and those forms enciphered as the client stores them, read back the whole way.
#include <cstdint>
#include <string>

#include "core/StringCipher.h"
#include "core/SecurePrefs.h"
#include "engine/Base64.h"
#include "support/FuzzHarness.h"

namespace {
constexpr const char* kKey = "FuzzedValue";
constexpr const char* kPass = "fuzz pass phrase";

void ReadBack() {
    (void)game::Utilities::SecureDeserializeFromPrefs<int32_t>(kKey, kPass);
    (void)game::Utilities::SecureDeserializeFromPrefs<game::TimedIdList>(kKey, kPass);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& prefs = fuzzing::SharedEngine().prefs();
    fuzzing::InputReader in(data, size);
    const uint8_t form = in.Byte() % 3;
    const std::string bytes(in.Rest());
    switch (form) {
        case 0:
            prefs.SetString(kKey, bytes);
            ReadBack();
            break;
        case 1:
            (void)game::SecurePrefsCodec<int32_t>::Read(bytes);
            (void)game::SecurePrefsCodec<game::TimedIdList>::Read(bytes);
            break;
        case 2:
            prefs.SetString(kKey, game::Utils::StringCipher::Encrypt(engine::Base64Encode(bytes), kPass));
            ReadBack();
            break;
    }
    return 0;
}

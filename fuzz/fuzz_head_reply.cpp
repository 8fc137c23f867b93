// Fuzzes the head server's replies: the server list (with each server's extra fields), the time and the
// account, each read as the request of that kind reads its body.
#include <cstdint>
#include <exception>
#include <string>

#include "core/services/HeadServerWebRequest.h"
#include "support/FuzzHarness.h"

namespace {

class FuzzedReply : public game::HeadServerWebRequest {
public:
    void Read(ERequestType type, const std::string& body) {
        SetType(type);
        OnRecvResponse(body);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::SharedEngine();
    fuzzing::InputReader in(data, size);
    const int kind = 1 + in.Byte() % 3;
    FuzzedReply reply;
    try {
        reply.Read(static_cast<game::HeadServerWebRequest::ERequestType>(kind), std::string(in.Rest()));
    } catch (const std::exception&) {
        // Stored as the request's failure.
    }
    return 0;
}

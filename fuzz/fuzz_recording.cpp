// Fuzzes the loader of recorded game-server messages.
#include <cstdint>
#include <string>

#include "net/MessagePlaybackDevice.h"
#include "engine/Object.h"
#include "support/FuzzHarness.h"

// Feeds each input whole to one playback device, made on the first call and reused by later ones.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static game::MessagePlaybackDevice* device = [] {
        fuzzing::LoadEmptyScene("fuzz");
        return engine::GameObject::Create("Playback")->AddComponent<game::MessagePlaybackDevice>();
    }();
    // Built with its length, so a zero byte does not end the text.
    device->LoadJsonRecording(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}

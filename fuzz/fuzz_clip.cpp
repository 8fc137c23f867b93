// Fuzzes the clip bytes that other players send: a clip's pack in both byte forms with every part's spans, a
// whole clip file as "ANIM_START" hands it to the store (compressed or not), and an "ANIM_START" line's base64,
// each loaded into a playback core and played at a few times when it decodes.
//
//   bash scripts/fuzz.sh [seconds] clip
#include <cstddef>
#include <cstdint>
#include <string>

#include "customanim/AngleAnimRecorder.h"
#include "customanim/CustomAnimManager.h"
#include "customanim/CustomAnimPlaybackCore.h"
#include "customanim/FlipAnimRecorder.h"
#include "customanim/SpeechAnimRecorder.h"
#include "customanim/TrackPayloads.h"
#include "engine/Base64.h"
#include "support/FuzzHarness.h"

namespace {

struct Rig {
    game::CustomAnimManager* store = nullptr;
    game::CustomAnimPlaybackCore* core = nullptr;
};

Rig& TheRig() {
    static Rig rig = [] {
        fuzzing::SharedEngine();
        fuzzing::LoadEmptyScene("fuzz_clip");
        Rig r;
        r.store = game::CustomAnimManager::Instance();
        r.core = engine::GameObject::Create("core")->AddComponent<game::CustomAnimPlaybackCore>();
        engine::GameObject::DontDestroyOnLoad(&r.core->gameObject());
        return r;
    }();
    return rig;
}

void Play(game::CustomAnimPlaybackCore& core) {
    for (float t : {-1.0f, 0.0f, 0.5f, core.moveLength(), core.fullLength() + 1, 1e30f}) {
        for (auto* r : {core.headAngle(), core.bodyAngle(), core.leftArmUpperAngle(), core.rightLegLowerAngle()})
            (void)r->PlaybackAngleDegree(t, 0);
        bool hit = false;
        (void)core.flipState()->PlaybackFlip(t, false, hit);
        engine::Color c;
        int size = 0;
        (void)core.speech()->PlaybackText(t, "", c, size, hit);
    }
    (void)core.startTime();
}

void Pack(const std::string& bytes, game::CustomAnimPlaybackCore& core) {
    for (const char* version : {"v1", "v2"}) {
        game::AnimDataPack pack;
        if (!pack.DeserializeFromBytes(bytes, version)) continue;
        if (core.LoadTracksFromAnimDataPack(pack)) Play(core);
        (void)pack.SerializeToBytes();
    }
    std::vector<game::AngleAnimData> a, b;
    if (game::TrackPayloads::DecodeLimb(bytes, a, b)) (void)game::TrackPayloads::EncodeLimb(a, b);
    if (game::TrackPayloads::DecodeHinge(bytes, a)) (void)game::TrackPayloads::EncodeHinge(a);
}

void Received(const std::string& guidAndBytes, bool compress, Rig& rig) {
    // The store keeps a clip only under the guid its bytes carry: find it as the store would.
    game::AnimContents contents;
    std::string guid = "00000000-0000-4000-8000-000000000000";
    if (game::CustomAnimManager::DecodeClipFile(guidAndBytes, compress, contents)) guid = contents.guid;
    rig.store->SetCompressedAnimationData(guid, compress, guidAndBytes, false);
    if (rig.core->LoadAnimationFromGuid(guid)) Play(*rig.core);
    rig.store->PurgeTemporaryAnimations();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& rig = TheRig();
    fuzzing::InputReader in(data, size);
    const uint8_t form = in.Byte();
    const std::string rest(in.Rest());
    switch (form % 3) {
        case 0: Pack(rest, *rig.core); break;
        case 1: Received(rest, (form & 4) != 0, rig); break;
        case 2:
            // An "ANIM_START" line's last token: dropped unless it is base64.
            if (auto bytes = engine::Base64Decode(rest)) Received(*bytes, (form & 4) != 0, rig);
            break;
    }
    return 0;
}

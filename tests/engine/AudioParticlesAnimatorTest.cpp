// The silent audio back end keeping time, delayed and positioned sounds, the particle emitter's limits and
// the animator's states and parameters.
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Graphics.h"
#include "engine/Particles.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// A mono 8-bit WAVE file of the given length.
void WriteWav(const std::string& path, float seconds, int rate = 8000) {
    const uint32_t n = static_cast<uint32_t>(seconds * rate);
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f << "RIFF";
    u32(36 + n);
    f << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate);
    u16(1);
    u16(8);
    f << "data";
    u32(n);
    for (uint32_t i = 0; i < n; ++i) f.put(static_cast<char>(128));
}

class AudioTest : public testsupport::EngineTest {
protected:
    EngineConfig Config() override {
        auto c = EngineTest::Config();
        c.resourcesDir = dir.path();
        return c;
    }
    void SetUp() override {
        WriteWav(dir.File("click.wav"), 0.5f);
        EngineTest::SetUp();
        NewScene();
    }
    testsupport::TempDir dir;
};

// SDL_mixer is loaded only when a sound back end opens (a run without sound never loads it), then plays through
// SDL's silent device as on a real one.
TEST_F(AudioTest, TheMixerIsLoadedWhenTheSoundOpensAndPlays) {
    EXPECT_EQ(dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_NOLOAD), nullptr) << "loaded with the program";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    {
        auto mixer = CreateSdlMixerAudio();
        ASSERT_TRUE(mixer);
        EXPECT_STREQ(mixer->name(), "SDL_mixer");
        void* loaded = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(loaded, nullptr);
        if (loaded) dlclose(loaded);
        auto clip = mixer->Load(dir.File("click.wav"), "click");
        ASSERT_TRUE(clip);
        EXPECT_NEAR(clip->length, 0.5f, 1e-2);
        EXPECT_FALSE(mixer->Load(dir.File("none.wav"), "none"));
        const int voice = mixer->Play(*clip, 0.5f, 0.3f, true);
        EXPECT_GT(voice, 0);
        EXPECT_TRUE(mixer->IsPlaying(voice));
        mixer->SetVolume(voice, 1.f, -1.f);
        mixer->Stop(voice);
        EXPECT_FALSE(mixer->IsPlaying(voice));
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST_F(AudioTest, SourcesPlayForTheirClipsLengthAfterTheirDelay) {
    auto& audio = AudioSystem::Get();
    EXPECT_STREQ(audio.backend().name(), "silent");
    auto clip = audio.LoadClip("click");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length, 0.5f, 1e-3);
    EXPECT_EQ(audio.LoadClip("click"), clip);  // cached
    auto* src = GameObject::Create("source")->AddComponent<AudioSource>();
    src->clip = clip;
    src->PlayDelayed(0.25f);
    Step();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_TRUE(src->pendingStart());
    Step(15);  // started at 0.25 s
    EXPECT_TRUE(src->isPlaying());
    Step(28);  // 0.73 s
    EXPECT_TRUE(src->isPlaying());
    Step(2);  // 0.77 s: past half a second of playing
    EXPECT_FALSE(src->isPlaying());
    // Looping plays on; one-shots overlap what plays.
    src->loop = true;
    src->Play();
    src->PlayOneShot(clip, 0.5f);
    Step(120);
    EXPECT_TRUE(src->isPlaying());
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
    ASSERT_GE(audio.played().size(), 3u);
    EXPECT_FLOAT_EQ(audio.played().back().volume, 0.5f);
    // Switched off, a source stops what plays and forgets a start still to come; one that never played has
    // nothing to stop.
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    src->gameObject().SetActive(false);
    EXPECT_FALSE(src->isPlaying());
    src->gameObject().SetActive(true);
    src->PlayDelayed(0.25f);
    src->gameObject().SetActive(false);
    EXPECT_FALSE(src->pendingStart());
    src->gameObject().SetActive(true);
    Step(30);
    EXPECT_FALSE(src->isPlaying()) << "the start cancelled by the switch-off stays cancelled";
    auto* quiet = GameObject::Create("quiet")->AddComponent<AudioSource>();
    quiet->clip = clip;
    quiet->PlayDelayed(0.1f);
    quiet->SetEnabled(false);
    EXPECT_FALSE(quiet->pendingStart());
    quiet->SetEnabled(true);
    Step(30);
    EXPECT_FALSE(quiet->isPlaying());
}

// Through a long session the audio keeps neither every voice that ended nor a record of every sound: a loop
// and a one-shot still under way outlive the voices forgotten around them, and the record keeps the last ones.
TEST_F(AudioTest, ALongSessionForgetsEndedVoicesAndOldRecords) {
    auto& audio = AudioSystem::Get();
    auto clip = audio.LoadClip("click");
    ASSERT_TRUE(clip);
    auto& backend = audio.backend();
    const int loop = audio.Play(*clip, 1, 0, true);
    const uint64_t count0 = audio.playedCount();
    const int plays = 3 * static_cast<int>(AudioSystem::kPlayedKept);
    // Two thirds of them end as time goes on, the rest start within one frame (the list of voices doubles
    // several times meanwhile, so that it is swept with voices under way).
    int running = 0;
    for (int i = 0; i < plays; ++i) {
        const int voice = audio.Play(*clip, i == plays - 1 ? 0.25f : 1.f, 0, false);
        if (i < 2 * plays / 3 && i % 100 == 0) Step(40);  // 0.67 s: every one-shot so far has ended
        if (i == 2 * plays / 3) running = voice;
    }
    EXPECT_TRUE(backend.IsPlaying(loop)) << "a loop is never forgotten";
    EXPECT_TRUE(backend.IsPlaying(running)) << "a one-shot under way outlives the sweeps";
    EXPECT_FALSE(backend.IsPlaying(loop + 1));
    EXPECT_EQ(audio.playedCount(), count0 + static_cast<uint64_t>(plays));
    EXPECT_GE(audio.played().size(), AudioSystem::kPlayedKept);
    EXPECT_LT(audio.played().size(), 2 * AudioSystem::kPlayedKept);
    EXPECT_FLOAT_EQ(audio.played().back().volume, 0.25f) << "the latest voice is the last of the record";
    backend.Stop(loop);
    EXPECT_FALSE(backend.IsPlaying(loop));
}

TEST_F(AudioTest, ClipsAtAPointFadeWithDistanceFromTheListener) {
    auto& audio = AudioSystem::Get();
    auto clip = audio.LoadClip("click");
    GameObject::Create("cam")->AddComponent<Camera>();
    audio.hearingDistance = 10;
    struct Case {
        Vec3 at;
        float volume, pan;
    };
    for (const Case& c : {Case{{0, 0, 0}, 1, 0}, Case{{5, 0, 0}, 0.5f, 0.5f}, Case{{-5, 0, 0}, 0.5f, -0.5f},
                          Case{{0, 20, 0}, 0, 0}}) {
        audio.PlayClipAtPoint(clip, c.at, 1);
        EXPECT_NEAR(audio.played().back().volume, c.volume, 1e-4) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(audio.played().back().pan, c.pan, 1e-4);
    }
    EXPECT_FALSE(audio.LoadClip("missing"));
    audio.SetMuted(true);
    EXPECT_TRUE(audio.muted());
}

class ParticlesTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        NewScene();
    }
};

TEST_F(ParticlesTest, EmitsUpToItsMaximumStopsAndClears) {
    auto* ps = GameObject::Create("glow")->AddComponent<ParticleSystem>();
    ps->maxParticles = 10;
    ps->emissionRate = 60;
    ps->startLifetime = 10;
    ps->startColor = Color(1, 0.5f, 0, 1);
    ps->shape = ParticleSystem::Shape::Edge;
    Step(5);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 5);  // one a frame at 60 a second
    Step(30);
    EXPECT_EQ(ps->particleCount(), 10);
    ps->Stop();
    Step(5);
    EXPECT_EQ(ps->particleCount(), 10);  // the live ones finish their lives
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Play();
    ps->startLifetime = 0.05f;
    Step(20);
    EXPECT_LE(ps->particleCount(), 4);  // short lives: few alive at once
    ps->Stop(true);
    EXPECT_EQ(ps->particleCount(), 0);
}

class AnimatorTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        NewScene();
    }
};

TEST_F(AnimatorTest, BoolsAndTriggersMoveBetweenStatesAndEndsAreReported) {
    auto* anim = GameObject::Create("name button")->AddComponent<Animator>();
    std::vector<float> poses;
    anim->AddState({"stay", 0, true, nullptr});
    anim->AddState({"bump", 0.5f, true, [&](GameObject&, float t) { poses.push_back(t); }});
    anim->AddState({"slide up", 0.25f, false, nullptr});
    anim->AddTransition({"", "bump", {{"bump", Animator::Condition::Kind::IfTrue}}, false});
    anim->AddTransition({"bump", "stay", {{"bump", Animator::Condition::Kind::IfFalse}}, false});
    anim->AddTransition({"", "slide up", {{"play", Animator::Condition::Kind::Trigger}}, false});
    anim->AddTransition({"slide up", "stay", {}, true});
    std::vector<std::string> ended;
    auto sub = anim->OnStateEnd("slide up", [&] { ended.push_back("slide up"); });
    Step();
    EXPECT_EQ(anim->currentState(), "stay");
    anim->SetBool("bump", true);
    Step();
    EXPECT_EQ(anim->currentState(), "bump");
    Step(45);  // loops: the pose time wraps
    EXPECT_EQ(anim->currentState(), "bump");
    EXPECT_LT(poses.back(), 1.f);
    EXPECT_TRUE(std::any_of(poses.begin(), poses.end(), [](float t) { return t > 0.9f; }));
    anim->SetBool("bump", false);
    Step();
    EXPECT_EQ(anim->currentState(), "stay");
    anim->SetTrigger("play");
    Step();
    EXPECT_EQ(anim->currentState(), "slide up");
    EXPECT_FALSE(anim->IsTriggerSet("play"));  // consumed
    Step(14);
    EXPECT_EQ(anim->currentState(), "slide up");
    EXPECT_TRUE(ended.empty());
    Step(2);  // past a quarter second: the end is reported once and the exit transition taken
    EXPECT_EQ(ended, (std::vector<std::string>{"slide up"}));
    EXPECT_EQ(anim->currentState(), "stay");
    Step(30);
    EXPECT_EQ(ended.size(), 1u);
}

}  // namespace

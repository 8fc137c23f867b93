#pragma once
// The process-wide store of clips: the enciphered index "animIndex" of the data folder and one zlib-compressed
// clip file per stored clip, the clips received in a game (kept in memory until the game scene ends), the two
// built-in jump clips and the default jump pack. Every save gives a clip a new guid; its file keeps the name of
// its first save. A save writes the clip beside its file and renames it into place only after the index names
// its new checksum, so a process killed at any moment leaves an index that loads and clips that are whole.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/IAnimationClipStore.h"
#include "core/Singleton.h"
#include "customanim/AnimIndex.h"
#include "customanim/CustomAnimData.h"

namespace game {

class CustomAnimPlaybackCore;

// A clip file or the index could not be written; the store's state in memory is unchanged.
class ClipStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CustomAnimManager : public Singleton<CustomAnimManager, SingletonRule::FirstAwakeKept>,
                          public IAnimationClipStore {
public:
    static constexpr const char* kIndexFile = "animIndex";
    static constexpr const char* kInstalledPreference = "DefaultAnimationInstalled";
    static constexpr const char* kDefaultsFolder = "DefaultAnimations";
    static constexpr const char* kTakeoffResource = "DefaultAnimations/Jump/takeoff";
    static constexpr const char* kLandingResource = "DefaultAnimations/Jump/landing";
    static constexpr const char* kDefaultJumpResource = "DefaultAnimations/Jump/default";
    // The index pass phrase is a setting (20 bytes, read as UTF-8); this is its value unless a run sets another.
    static constexpr const char* kPassPhraseSetting = "AnimIndexPassPhrase";
    static constexpr const char* kDefaultPassPhrase = "hearthgrid-clips-ix1";
    // Bounds on what a clip may be: its inflated size, and how many received clips one game keeps.
    static constexpr size_t kMaxClipBytes = 1u << 20;
    static constexpr size_t kMaxTemporaryClips = 64;

    void Initialize();
    bool initialized() const { return m_initialized; }

    std::vector<std::string> animGuids() const;
    int permanentCount() const;

    // Stores a clip under a new guid and returns it. Throws ClipStoreError when a file cannot be written.
    std::string SaveAnimation(const std::string& guid, const std::string& rawData, const std::string& version,
                              const std::optional<std::string>& nameOverride = std::nullopt);
    bool LoadAnimation(const std::string& guid, std::string& rawData, std::string& version, std::string& name) const;
    bool GetAnimationInfo(const std::string& guid, std::string& name, bool& permanent) const;
    void DeleteAnimation(const std::string& guid);
    void ShuffleIndexBasedOn(const std::vector<std::string>& guids);
    void PurgeTemporaryAnimations();

    // ---- IAnimationClipStore
    bool GetCompressedAnimationData(const std::string& guid, int& compress, std::string& data) override;
    void SetCompressedAnimationData(const std::string& guid, bool compress, const std::string& data,
                                    bool permanent) override;

    const Index& index() const { return m_index; }
    const AnimDataPack& defaultJumpState() const { return m_defaultJumpState; }
    // The jump's built-in clips (Normal clips with a pose at their start), shared by every avatar.
    CustomAnimPlaybackCore* takeoffAnim() const { return m_takeoff.get(); }
    CustomAnimPlaybackCore* landingAnim() const { return m_landing.get(); }

    // Decodes a clip file's bytes (inflated when compressed); false on any fault, without a message.
    static bool DecodeClipFile(const std::string& bytes, bool compressed, AnimContents& out);
    // Whether a clip's pack and every part of it decode (what a clip from another player must pass).
    static bool IsPlayableClip(const AnimContents& contents);
    // A name that may serve as a file name of the data folder.
    static bool IsSafeFileName(const std::string& name);

protected:
    void AwakeInstance() override;
    void OnDestroy() override;

private:
    AnimMeta* Find(const std::string& guid);
    const AnimMeta* Find(const std::string& guid) const;
    std::string PassPhrase() const;
    void InstallDefaults();
    void LoadIndexFile();
    bool LoadContents(AnimMeta& meta);
    void SaveIndexFile();
    void WriteClipFile(AnimMeta& meta);
    void LoadJumpClips();

    Index m_index;
    bool m_initialized = false;
    // The index file is there but could not be read in this run (the cipher's libraries are missing):
    // it is neither deleted nor written over.
    bool m_indexHeld = false;
    AnimDataPack m_defaultJumpState;
    engine::Ref<CustomAnimPlaybackCore> m_takeoff;
    engine::Ref<CustomAnimPlaybackCore> m_landing;
};

}  // namespace game

#pragma once
// The store of custom-animation clips as the session and the command sender use it. The custom-animation
// subsystem provides it and registers it with SetCurrent; without one, no clip is known and none is kept.
#include <string>

namespace game {

class IAnimationClipStore {
public:
    virtual ~IAnimationClipStore() = default;
    // The clip's compression value and its stored bytes; false (compress 0, no bytes) for an unknown clip.
    virtual bool GetCompressedAnimationData(const std::string& guid, int& compress, std::string& data) = 0;
    // Keeps a clip that the server sent; a clip whose guid is known already is left as it is. A clip that is
    // not permanent lives until the session ends.
    virtual void SetCompressedAnimationData(const std::string& guid, bool compress, const std::string& data,
                                            bool permanent) = 0;

    static IAnimationClipStore* current() { return s_current; }
    static void SetCurrent(IAnimationClipStore* store) { s_current = store; }

private:
    static inline IAnimationClipStore* s_current = nullptr;
};

}  // namespace game

#pragma once
// Small shared helpers: waits that complete after some frame time, after one frame or once a condition holds
// (with a callback, or as a promise), a routine runner that survives scene loads, grid conversions, random unit
// directions, blinking, list splitting, and values stored enciphered in the preferences.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace game {

}  // namespace game
namespace engine::ui {
class Graphic;
}
namespace game {

// A value that resolves once; then-steps run when it resolves (at once when it already has).
class Promise {
public:
    static std::shared_ptr<Promise> Make() { return std::make_shared<Promise>(); }
    void Resolve();
    bool resolved() const { return m_resolved; }
    Promise& Then(std::function<void()> step);

private:
    bool m_resolved = false;
    std::vector<std::function<void()>> m_steps;
};

// The list of (perk id, expiry in milliseconds since 1970) pairs the perk holder keeps enciphered.
using TimedIdList = std::vector<std::pair<int32_t, double>>;

// The strictly typed binary form of the values kept enciphered in the preferences. Each value starts with a
// magic word and a type tag, so a value of another type (or a foreign byte form) reads back as that type's
// default. No general object reader is involved.
template <typename T>
struct SecurePrefsCodec;

template <>
struct SecurePrefsCodec<int32_t> {
    using Result = int32_t;
    static Result Default() { return 0; }
    static std::string Write(int32_t v);
    static std::optional<int32_t> Read(const std::string& bytes);
};

template <>
struct SecurePrefsCodec<TimedIdList> {
    using Result = std::optional<TimedIdList>;
    static Result Default() { return std::nullopt; }
    static std::string Write(const TimedIdList& v);
    static std::optional<TimedIdList> Read(const std::string& bytes);
};

class Utilities {
public:
    class StaticRoutines {
    public:
        // Starts the routine on the persistent runner (its first step runs inside the call).
        static std::shared_ptr<engine::RoutineState> StartRoutine(engine::Routine routine);
        static void StopRoutine(const std::shared_ptr<engine::RoutineState>& routine);
        static engine::Component* runner();
    };

    class Timer {
    public:
        // Completes in the first frame in which more than `seconds` of frame time have accumulated.
        static std::shared_ptr<Promise> In(float seconds);
        static void In(float seconds, std::function<void()> callback);
    };

    class Wait {
    public:
        static std::shared_ptr<Promise> Until(std::function<bool()> condition);
        static void Until(std::function<bool()> condition, std::function<void()> callback);
    };

    class Frames {
    public:
        static std::shared_ptr<Promise> SkipOne();
    };

    class Vector {
    public:
        // Each axis rounded half to even; coordinates beyond the 16-bit range raise std::overflow_error.
        static engine::Vec2Int FromFloatToInt(engine::Vec2 position);
        static engine::Vec2 From3To2(engine::Vec3 position) { return {position.x, position.y}; }
        static engine::Vec2Int From3To2Int(engine::Vec3 position) { return FromFloatToInt(From3To2(position)); }
        // A player (anything with a game object) whose world position falls in the cell.
        template <typename Player>
        static bool PlayerIsAtTarget(const Player& player, engine::Vec2Int cell) {
            const auto p = player.gameObject().position();
            return FromFloatToInt({p.x, p.y}) == cell;
        }
        static engine::Vec2 Random2();
        static engine::Vec3 Random3();
    };

    class Color {
    public:
        // Every frame the image's alpha follows the ping-pong of the game time over one second (all blinking
        // images share the phase); an image blinks at most once at a time (a second Blink is logged and ignored).
        static void Blink(engine::ui::Graphic* image);
        // Stops the blinking; the image keeps the alpha it had. An image that does not blink is logged.
        static void StopBlink(engine::ui::Graphic* image);
        static bool IsBlinking(engine::ui::Graphic* image);
    };

    // The elements in chunks of nSize (the last holds the rest); nSize must be positive.
    template <typename E>
    static std::vector<std::vector<E>> SplitList(const std::vector<E>* locations, int32_t nSize) {
        if (nSize <= 0) throw std::invalid_argument("nSize must be positive");
        std::vector<std::vector<E>> out;
        if (!locations) return out;
        for (size_t i = 0; i < locations->size(); i += size_t(nSize))
            out.emplace_back(locations->begin() + i,
                             locations->begin() + std::min(locations->size(), i + size_t(nSize)));
        return out;
    }

    // Stores the value enciphered under the key (saved at once); raises on failure, storing nothing.
    template <typename T>
    static void SecureSerializeToPrefs(const T& root, const std::string& playerPrefsTag,
                                       const std::string& passPhrase) {
        StoreSecure(SecurePrefsCodec<T>::Write(root), playerPrefsTag, passPhrase);
    }

    // Reads it back; never raises: an absent key gives the default quietly, anything wrong gives the default
    // and the warning "Error occurred when deserializing features.".
    template <typename T>
    static typename SecurePrefsCodec<T>::Result SecureDeserializeFromPrefs(const std::string& playerPrefsTag,
                                                                          const std::string& passPhrase) {
        bool absent = false;
        auto bytes = LoadSecure(playerPrefsTag, passPhrase, absent);
        if (absent) return SecurePrefsCodec<T>::Default();
        if (bytes) {
            if (auto v = SecurePrefsCodec<T>::Read(*bytes)) return *v;
        }
        WarnUnreadable();
        return SecurePrefsCodec<T>::Default();
    }

private:
    static void StoreSecure(const std::string& bytes, const std::string& key, const std::string& passPhrase);
    static std::optional<std::string> LoadSecure(const std::string& key, const std::string& passPhrase, bool& absent);
    static void WarnUnreadable();
};

// A cloud key-value store that this build leaves empty.
class iCloudKVStore {
public:
    static void Synchronize() {}
    static void SetString(const std::string&, const std::string&) {}
    static std::optional<std::string> GetString(const std::string&) { return std::nullopt; }
};

}  // namespace game

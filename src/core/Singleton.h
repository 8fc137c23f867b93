#pragma once
// A component of which the process keeps one: found in the loaded scenes or made on demand on a persistent
// object named after the type. Once the instance's object has been destroyed, Instance answers none for the
// rest of the process.
//
//   class FamilyBoard : public game::Singleton<FamilyBoard> { ... };
//   FamilyBoard* board = FamilyBoard::Instance();
//
// A derived class that overrides OnDestroy calls Singleton<T>::OnDestroy().
#include <mutex>

#include "core/TypeName.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace game {

template <typename T>
class Singleton : public engine::Component {
public:
    static T* Instance() {
        if (s_applicationIsQuitting) {
            engine::LogWarning("[Singleton] Instance '" + TypeName<T>() +
                               "' already destroyed on application quit. Won't create again - returning null.");
            return nullptr;
        }
        std::lock_guard<std::mutex> lock(s_lock);
        if (!s_instance) {
            auto found = engine::Engine::Current().FindObjectsOfType<T>(true);
            s_instance = found.empty() ? engine::Ref<T>() : engine::Ref<T>(found.front());
            if (found.size() > 1) {
                engine::LogError(
                    "[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
                    "Reopening the scene might fix it.");
            } else {
                CreateIfNotExist();
            }
        }
        return s_instance.get();
    }

    // Makes the instance on a new persistent object when there is none.
    static void CreateIfNotExist() {
        if (s_instance) return;
        auto* obj = engine::GameObject::Create(TypeName<T>());
        engine::GameObject::DontDestroyOnLoad(obj);
        s_instance = engine::Ref<T>(obj->template AddComponent<T>());
    }

    static bool applicationIsQuitting() { return s_applicationIsQuitting; }

protected:
    void OnDestroy() override {
        if (s_instance.get() == static_cast<T*>(this) || !s_instance) s_applicationIsQuitting = true;
    }

private:
    static inline engine::Ref<T> s_instance;
    static inline std::mutex s_lock;
    static inline bool s_applicationIsQuitting = false;
};

}  // namespace game

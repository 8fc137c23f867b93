#pragma once
// The one form of a component of which the process keeps one. The rule, chosen by the derived class, says how
// the instance takes its place:
//
//   FoundOrMade     Instance() finds it in the loaded scenes or makes it on a persistent object named after the
//                   full type name. Once the instance's object has been destroyed, Instance answers none for the
//                   rest of the process (until ResetSingletons).
//   FirstAwake      the first to awake is the instance while it lives; a later one stays on its object but is not
//                   the instance.
//   FirstAwakeKept  the first to awake is the instance and is kept across scene loads; a later one destroys its
//                   own object.
//   LatestAwake     the latest to awake is the instance.
//
//   class FamilyBoard : public game::Singleton<FamilyBoard> { ... };
//   class AccountManager : public game::Singleton<AccountManager, game::SingletonRule::FirstAwakeKept> { ... };
//   class GameController : public game::Singleton<GameController, game::SingletonRule::LatestAwake,
//                                                 ChangeStream<GameController>> { ... };
//
// For every rule:
//   singleton()         the instance, or none; never makes one. A caller that needs it and finds none logs an
//                       error naming what it looked for.
//   Instance()          the instance, made on demand on a persistent object when there is none. With the Awake
//                       rules the object is named after the class without its namespace ("AccountManager").
//   CreateIfNotExist()  makes the instance when there is none.
//   isInstance()        whether this component is the instance.
//
// A class with an Awake rule puts its own Awake work in AwakeInstance, which runs only on the component that became
// the instance (and, with FirstAwake, what a later one does in AwakeBesideInstance). A FoundOrMade class that overrides OnDestroy calls Singleton's OnDestroy.
#include <mutex>
#include <string>

#include "core/TypeName.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace game {

enum class SingletonRule { FoundOrMade, FirstAwake, FirstAwakeKept, LatestAwake };

// Forgets, for every one-instance type, that its instance was destroyed, so that a new engine (a test, a tool)
// finds or makes its own. Registrations are weak: an instance of an engine that is gone already reads as none.
void ResetSingletons();
void RegisterSingletonReset(void (*reset)());

// The per-type state and lookups shared by every rule.
template <typename T, SingletonRule Rule, typename Base>
class SingletonBase : public Base {
public:
    static T* singleton() { return s_instance.get(); }

    static T* Instance() {
        if constexpr (Rule == SingletonRule::FoundOrMade) {
            if (s_applicationIsQuitting) {
                engine::LogWarning("[Singleton] Instance '" + TypeName<T>() +
                                   "' already destroyed on application quit. Won't create again - returning null.");
                return nullptr;
            }
        }
        std::lock_guard<std::mutex> lock(s_lock);
        if (!s_instance) {
            if constexpr (Rule == SingletonRule::FoundOrMade) {
                auto found = engine::Engine::Current().FindObjectsOfType<T>(true);
                s_instance = found.empty() ? engine::Ref<T>() : engine::Ref<T>(found.front());
                if (found.size() > 1) {
                    engine::LogError(
                        "[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
                        "Reopening the scene might fix it.");
                } else {
                    CreateLocked();
                }
            } else {
                CreateLocked();
            }
        }
        return s_instance.get();
    }

    // Makes the instance on a new persistent object when there is none.
    static void CreateIfNotExist() {
        if constexpr (Rule == SingletonRule::FoundOrMade) {
            std::lock_guard<std::mutex> lock(s_lock);
            CreateLocked();
        } else {
            // The new component registers itself at its Awake, which takes the lock.
            CreateLocked();
        }
    }

    static bool applicationIsQuitting() { return s_applicationIsQuitting; }

    bool isInstance() const { return s_instance.get() == static_cast<const T*>(this); }

protected:
    static void Register(T* self) { s_instance = engine::Ref<T>(self); }
    static void MarkQuitting() {
        static const bool resettable = (RegisterSingletonReset(&ResetState), true);
        (void)resettable;
        s_applicationIsQuitting = true;
    }

private:
    static void CreateLocked() {
        if (s_instance) return;
        std::string name = TypeName<T>();
        if constexpr (Rule != SingletonRule::FoundOrMade) {
            if (auto c = name.rfind("::", name.find('<')); c != std::string::npos) name = name.substr(c + 2);
        }
        auto* obj = engine::GameObject::Create(name);
        engine::GameObject::DontDestroyOnLoad(obj);
        T* made = obj->template AddComponent<T>();
        if constexpr (Rule == SingletonRule::FoundOrMade) Register(made);
    }
    static void ResetState() { s_applicationIsQuitting = false; }

    static inline engine::Ref<T> s_instance;
    static inline std::mutex s_lock;
    static inline bool s_applicationIsQuitting = false;
};

template <typename T, SingletonRule Rule = SingletonRule::FoundOrMade, typename Base = engine::Component>
class Singleton : public SingletonBase<T, Rule, Base> {
    using Shared = SingletonBase<T, Rule, Base>;

public:
    void Awake() final {
        if constexpr (Rule == SingletonRule::FirstAwake) {
            if (Shared::singleton()) {
                AwakeBesideInstance();
                return;
            }
        } else if constexpr (Rule == SingletonRule::FirstAwakeKept) {
            if (auto* live = Shared::singleton(); live && live != static_cast<T*>(this)) {
                engine::GameObject::Destroy(&this->gameObject());
                return;
            }
            if (!this->gameObject().parent() && !this->gameObject().scene()->persistent())
                engine::GameObject::DontDestroyOnLoad(&this->gameObject());
        }
        Shared::Register(static_cast<T*>(this));
        AwakeInstance();
    }

protected:
    virtual void AwakeInstance() {}
    // FirstAwake: the Awake work of a later component, which stays beside the instance.
    virtual void AwakeBesideInstance() {}
};

template <typename T, typename Base>
class Singleton<T, SingletonRule::FoundOrMade, Base> : public SingletonBase<T, SingletonRule::FoundOrMade, Base> {
    using Shared = SingletonBase<T, SingletonRule::FoundOrMade, Base>;

protected:
    void OnDestroy() override {
        if (Shared::isInstance() || !Shared::singleton()) Shared::MarkQuitting();
    }
};

}  // namespace game

#pragma once
// The base of the process-wide manager components (one per process, kept across scene loads): the first made
// registers as the singleton; a later one destroys its own object. Derived classes put their creation work in
// AwakeFirst and check duplicate() in their other hooks.
#include <string>

#include "core/TypeName.h"
#include "engine/Engine.h"

namespace game {

template <typename T>
class PersistentManager : public engine::Component {
public:
    static T* singleton() { return s_instance.get(); }
    // Makes the manager on a new persistent object named after the class (without namespace) when none exists.
    static T& CreateIfMissing() {
        if (auto* m = singleton()) return *m;
        std::string name = TypeName<T>();
        if (auto c = name.rfind("::"); c != std::string::npos) name = name.substr(c + 2);
        auto* obj = engine::GameObject::Create(name);
        engine::GameObject::DontDestroyOnLoad(obj);
        return *obj->template AddComponent<T>();
    }

    void Awake() final {
        if (s_instance && s_instance.get() != static_cast<T*>(this)) {
            m_duplicate = true;
            engine::GameObject::Destroy(&gameObject());
            return;
        }
        s_instance = engine::Ref<T>(static_cast<T*>(this));
        if (!gameObject().parent() && !gameObject().scene()->persistent())
            engine::GameObject::DontDestroyOnLoad(&gameObject());
        AwakeFirst();
    }
    void OnDestroy() override {
        if (s_instance.get() == static_cast<T*>(this)) s_instance.reset();
    }

protected:
    virtual void AwakeFirst() {}
    bool duplicate() const { return m_duplicate; }

private:
    static inline engine::Ref<T> s_instance;
    bool m_duplicate = false;
};

}  // namespace game

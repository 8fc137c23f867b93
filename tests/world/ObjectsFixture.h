#pragma once
// A scene with the object catalogue, the transition rules and a board for objects, on the build's data set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Graphics.h"
#include "support/EngineFixture.h"
#include "world/ObjectBoard.h"
#include "world/ObjectController.h"
#include "world/ObjectManager.h"
#include "world/ObjectPartController.h"
#include "world/TransitionManager.h"

namespace testsupport {

template <typename Base>
class ObjectsSceneT : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        this->NewScene("objects");
        auto* managers = engine::GameObject::Create("Object Catalogue");
        manager = managers->template AddComponent<game::ObjectManager>();
        transitions = managers->template AddComponent<game::TransitionManager>();
        board = engine::GameObject::Create("Board")->template AddComponent<game::ObjectBoard>();
        // A camera over the board, so that parts come into view (parts out of view are not animated).
        auto* cam = engine::GameObject::Create("Camera")->template AddComponent<engine::Camera>();
        cam->orthographicSize = 12;
        this->Step();
    }

    // The names of the active parts of an object, in hierarchy order.
    static std::vector<std::string> ActiveParts(const game::ObjectController* o) {
        std::vector<std::string> out;
        for (auto* p : o->parts())
            if (p->gameObject().activeInHierarchy()) out.push_back(p->gameObject().name());
        return out;
    }
    static bool Shows(const game::ObjectController* o, const std::string& part) {
        for (auto& n : ActiveParts(o))
            if (n == part) return true;
        return false;
    }

    game::ObjectManager* manager = nullptr;
    game::TransitionManager* transitions = nullptr;
    game::ObjectBoard* board = nullptr;
};

using ObjectsScene = ObjectsSceneT<EngineTest>;
using ObjectsRenderScene = ObjectsSceneT<RenderTest>;

}  // namespace testsupport

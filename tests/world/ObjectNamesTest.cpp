/*
 * Runs five object ids through the translation lookup in English and Chinese: each must give some
 * name, equal to the comment-stripped description in English and different from it in Chinese.
 */
#include <gtest/gtest.h>

#include "core/CultureManager.h"
#include "engine/Localization.h"
#include "world/ObjectsFixture.h"

using namespace game;
using testsupport::ObjectsScene;

namespace {

class ObjectNames : public ObjectsScene {};

TEST_F(ObjectNames, EveryKindHasItsNameInEachLanguage) {
    auto& loc = engine::Localization::Current();
    for (const char* lang : {"en", "zh"}) {
        loc.SetCurrentLanguage(lang);
        for (int id : {30, 292, 712, 347, 19}) {
            const std::string name = ObjectManager::TrimComments(manager->GetPrototypeRawData(id)->description);
            const std::string shown = CultureManager::Tr::objects(name);
            EXPECT_FALSE(shown.empty()) << id;
            if (std::string(lang) == "en") EXPECT_EQ(shown, name);
            else EXPECT_NE(shown, name) << id << " has no translation";
        }
    }
    // The language was set on the shared Localization object, which would otherwise stay at "zh".
    loc.SetCurrentLanguage("en");
}

}  // namespace

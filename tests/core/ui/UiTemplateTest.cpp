// Interface templates read into their tree once: what a component's binder reads of its refs, what a later
// copy is made of after an earlier copy was changed, and faults logged once.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/ui/UiTemplate.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/UiFixture.h"

namespace {

using engine::GameObject;
using nlohmann::json;

// The path of an object below a root ("" for the root itself; "?" for none).
std::string PathOf(const GameObject* o, const GameObject* root) {
    if (!o) return "?";
    std::string path;
    for (; o && o != root; o = o->parent()) path = path.empty() ? o->name() : o->name() + "/" + path;
    return o == root ? path : "outside:" + path;
}

// What a binder of the component "Probe" read, one line per field asked.
std::vector<std::string> g_reads;

void Probe(GameObject& node, const game::UiRefs& r) {
    std::ostringstream out;
    auto object = [&](const char* key) { out << key << "=" << PathOf(r.Object(key), &node) << "\n"; };
    for (const char* key : {"self", "empty", "deep", "first", "made", "nowhere", "number", "absent"}) object(key);
    out << "list=";
    for (auto* o : r.Objects("list")) out << PathOf(o, &node) << ",";
    out << "\nclip=" << r.String("clip") << " number=" << r.String("number", "fb") << "\n";
    out << "strings=";
    for (const auto& s : r.Strings("strings")) out << s << ",";
    out << "\nnum=" << r.Number("num") << " fallback=" << r.Number("clip", 7) << "\nnums=";
    for (float n : r.Numbers("nums")) out << n << ",";
    auto sprite = r.Sprite("sprite");
    out << "\nsprite=" << (sprite ? sprite->name.str() : "none") << " missing=" << (r.Sprite("absent") ? "some" : "none");
    out << "\nsprites=";
    for (const auto& s : r.Sprites("sprites")) out << s.name.str() << ",";
    out << "\ntexts=";
    for (auto* t : r.GetAll<engine::ui::Text>("list")) out << (t ? t->text : "-") << ",";
    g_reads.push_back(out.str());
}

// A deeper component that makes a node below its own when bound (its parent's refs may name it).
void Maker(GameObject& node, const game::UiRefs&) { GameObject::Create("Made", &node); }

// The lines of the template reader (a missing sprite is also logged by the resources, once per look).
size_t TemplateLines(const engine::LogCapture& log) {
    size_t n = 0;
    for (const auto& l : log.lines()) n += l.text.find("UI template") != std::string::npos;
    return n;
}

class UiTemplateTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_reads.clear();
        game::RegisterUiComponent("Probe", Probe);
        game::RegisterUiComponent("Maker", Maker);
    }
    // Registers a record as the resource UI/<name> of a folder of its own, as the data folder's are.
    void Register(const json& record) {
        const std::string name = record.at("name").get<std::string>();
        std::filesystem::create_directories(m_dir.File("UI"));
        std::ofstream(m_dir.File("UI/" + name + ".json")) << record.dump();
        auto& res = eng().resources();
        const std::string root = res.root();
        res.SetRoot(m_dir.path());
        ASSERT_TRUE(game::RegisterUiTemplate("UI/" + name));
        res.SetRoot(root);
    }
    GameObject* Make(const std::string& name) { return eng().scenes().Instantiate(name); }
    testsupport::TempDir m_dir;
};

json ProbeRecord() {
    return json::parse(R"({
        "name": "ProbeRoot", "component": "Probe",
        "refs": {"self": ".", "empty": "", "deep": "A/B", "first": "Same", "made": "M/Made", "nowhere": "A/Nowhere",
                 "number": 3, "list": ["A", "A/B", "Missing", 4, "."], "clip": "Sounds/create",
                 "strings": ["x", 2, "y"], "num": 2.5, "nums": [1, "two", 3],
                 "sprite": "UI/Sprites/popup", "sprites": ["UI/Sprites/popup", "UI/Sprites/none_such", 5]},
        "children": [
            {"name": "A", "text": {"text": "a"}, "children": [{"name": "B", "text": {"text": "b"}}]},
            {"name": "Same", "text": {"text": "first"}},
            {"name": "Same", "text": {"text": "second"}},
            {"name": "M", "component": "Maker"}]})");
}

const char* kProbeReads =
    "self=\nempty=\ndeep=A/B\nfirst=Same\nmade=M/Made\nnowhere=?\nnumber=?\nabsent=?\n"
    "list=A,A/B,?,?,,\nclip=Sounds/create number=fb\nstrings=x,y,\nnum=2.5 fallback=7\nnums=1,3,\n"
    "sprite=UI/Sprites/popup missing=none\nsprites=UI/Sprites/popup,\ntexts=a,b,-,-,-,";

TEST_F(UiTemplateTest, ABinderReadsItsRefsAsTheRecordGivesThemInEveryCopy) {
    Register(ProbeRecord());
    engine::LogCapture log;
    auto* first = Make("ProbeRoot");
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(g_reads.size(), 1u);
    EXPECT_EQ(g_reads[0], kProbeReads);
    // The first of two children of one name is the one named, as a path looked up in the tree finds it.
    auto* same = first->FindChild("Same");
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->GetComponent<engine::ui::Text>()->text, "first");

    // The earlier copy renamed, reordered and cut: the next copy is made of the template alone.
    first->FindChild("A")->SetName("Renamed");
    same->SetSiblingIndex(3);
    GameObject::DestroyImmediate(first->FindChild("M"));
    auto* second = Make("ProbeRoot");
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(g_reads.size(), 2u);
    EXPECT_EQ(g_reads[1], kProbeReads);
    // The path that names no node, and the number asked as a node, are logged once each for the template.
    EXPECT_EQ(TemplateLines(log), 2u);
    EXPECT_TRUE(log.Contains("ProbeRoot.nowhere names no node"));
    EXPECT_TRUE(log.Contains("ProbeRoot.number names no node"));
}

TEST_F(UiTemplateTest, AMalformedTemplateIsLoggedOnceAndBuildsNothing) {
    struct Case {
        const char* record;
        const char* line;
    };
    const Case cases[] = {
        {R"({"name": "BadPos", "rect": {"pos": "x"}})", "UI template BadPos: bad pos"},
        {R"({"name": "BadChild", "children": [{"name": "C", "text": {"color": "#zz0000"}}]})",
         "UI template BadChild: bad color"},
        {R"({"name": "BadScroll", "scroll": {"content": "Nowhere"}})",
         "UI template BadScroll: scroll content names no node"},
        {R"({"name": "BadAlign", "text": {"align": "Sideways"}})", "UI template BadAlign: unknown alignment Sideways"},
        // Faults met while building: a sprite the resources lack, a component no one registered.
        {R"({"name": "NoSprite", "children": [{"name": "I", "image": {"sprite": "UI/Sprites/none_such"}}]})",
         "UI template NoSprite: missing sprite UI/Sprites/none_such"},
        {R"({"name": "NoBinder", "component": "NoOneRegisteredThis"})",
         "UI template NoBinder: unknown component NoOneRegisteredThis"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        const json record = json::parse(c.record);
        Register(record);
        engine::LogCapture log;
        const size_t before = root->childCount();
        EXPECT_EQ(Make(record["name"]), nullptr);
        EXPECT_EQ(Make(record["name"]), nullptr);
        EXPECT_EQ(root->childCount(), before);
        EXPECT_EQ(TemplateLines(log), 1u);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.line));
    }
}

TEST_F(UiTemplateTest, AComponentRegisteredAfterTheTemplateWasReadIsTheOneBound) {
    Register(json::parse(R"({"name": "Late", "component": "LateProbe", "refs": {"self": "."}})"));
    EXPECT_EQ(Make("Late"), nullptr);
    static int bound = 0;
    game::RegisterUiComponent("LateProbe", [](GameObject&, const game::UiRefs& r) {
        bound = r.Object("self") == &r.node() ? 1 : -1;
    });
    EXPECT_NE(Make("Late"), nullptr);
    EXPECT_EQ(bound, 1);
    game::RegisterUiComponent("LateProbe", [](GameObject&, const game::UiRefs&) { bound = 2; });
    EXPECT_NE(Make("Late"), nullptr);
    EXPECT_EQ(bound, 2);
}

}  // namespace

/*
 * Polls the objects around the self player for tutorial markers and shows the hint of the nearest
 * one in the notification banner. Initialize stores the world and the banner, builds the
 * translated texts and starts the routine that repeats CheckOnce. CheckOnce picks a marker and
 * hands its index to OnCloseToTutorialStone, with -1 for none in range. That method remembers the
 * last index, so a message goes out when the index changes and not on every poll.
 */
#include "tutorial/demos/TutorialGuideController.h"

#include <algorithm>
#include <regex>

#include "core/NumberText.h"
#include "core/CultureManager.h"
#include "core/GlobalSettingsManager.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "players/hud/InGameNotificationController.h"
#include "world/ObjectController.h"
#include "world/ObjectRawData.h"
#include "world/WorldMap.h"

namespace game {

// The numbers are keys, not positions: 601 stands between 6 and 7, and 1901 and 1902 between 19
// and 20. A key has to equal the number in a marker description for its text to show.
const std::vector<std::pair<int, const char*>>& TutorialContents::englishTexts() {
    static const std::vector<std::pair<int, const char*>> texts = {
    {1, "You are not in the normal game yet. This is the tutorial. Tap the naming icon (bouncing pen) to name yourself this life. Then tap on the screen to walk."},
    {2, "Navigation is automatic, even around obstacles. Open the door, then tap the berry bush to walk there and pick a berry."},
    {3, "Pick a berry. To eat what's in your hand, use the eat button or swipe your finger starting to the left or right of your character and ending on the character."},
    {4, "While moving, touch and hold near the edge of the screen to keep walking in that direction."},
    {5, "Tap the branch to pick it up. Then swipe from any direction onto the rock up ahead, to try to use the branch on the rock."},
    {6, "No, nothing happens. Tap the Book of Hints (the book icon in the lower left corner of your screen). A rock is not among the things you can use a branch on."},
    {601, "Getting hungry? Swipe down from anywhere onto an empty ground tile to drop the branch (remember: down-swipe to drop)"},
    {7, "Make a sharp stone by picking up a stone (tap stone) and using it on a big rock (swipe finger onto big rock from any direction). Bring the sharp stone with you."},
    {8, "Open the Book of Hints. A sharp stone works on many things. Scroll the list with your finger to see all the hints."},
    {9, "You are probably pretty hungry at this point. These are a bit harder to pick than berries. Figure out how!"},
    {10, "A chain of unique foods increases a variety bonus to your food meter. Eating the same food twice breaks the chain and resets the bonus."},
    {11, "Make a basket by combining reeds. Tap the basket to put the sharp stone inside. Put your finger on the basket and swipe up to pick up the basket. Bring it with you."},
    {12, "Drop the basket (swipe down onto empty tile), then tap it to remove the sharp stone. Put some food into the basket (swipe finger from any direction onto the basket)."},
    {13, "You use up food slower when your temperature is balanced. Stand by the fire to warm up. Too cold or too hot speeds up hunger (green thermometer color is the best)."},
    {14, "Walls and floors keep heat from dissipating. Go in and close the door to stop heat from leaking out."},
    {15, "Cold areas increase your food consumption. Pick up some clothes and put them on by swiping your finger from any direction onto your own character."},
    {16, "Warm clothes can cause overheating in hot areas. Take off clothes by putting your finger on them, then swiping up."},
    {17, "Use the keyboard icon to speak. You can say longer and longer phrases as you get older. Try it now!"},
    {18, "Don't confuse the keyboard icon with the naming icon, or you may give yourself and your babies very strange names."},
    {19, "The Book of Hints can reveal anything you need to know to take the next technological step. The hints contain buttons with objects on them."},
    {1901, "Press a hint button and the book will reveal how that object can be created by combining two other objects. The triangular button takes you back."},
    {1902, "If you touch and hold on something for a short time, you can view its info without picking it up. Try it!"},
    {20, "A final challenge: Light the torch. You will need to get the fire going again. Use the book to deduce how."},
    {21, "Tutorial complete! After you die, you'll be born for real. A pit of deadly rattlesnakes is provided for your convenience."},
    {22, "This hallway explains a few more things. It is optional and won't help you light the torch."},
    {23, "Babies can't hold things before they are three years old. Women younger than 40 can feed babies by picking them up. All players can be fed food items by others."},
    {24, "The first things needed for a new settlement are a bow drill for making fire and things to carry soil and water in."},
    {25, "At perfect body temperature food will last five times longer than at coldest or hottest. Keep your babies where the temperature is good, to save food and time."},
    {26, "Take time to teach and learn from others, but stand in a good temperature spot while you do it."},
    {27, "Hmm, I wonder if there is a way out of here...?"},
    };
    return texts;
}

TutorialContents::TutorialContents() {
    // The English text itself is the argument of Tr::tutorial, so rewording an entry above also
    // changes what is asked for here.
    for (const auto& [index, text] : englishTexts()) m_sources.push_back({index, CultureManager::Tr::tutorial(text)});
}

std::optional<std::string> TutorialContents::Get(int index) const {
    // A scan rather than an index into the vector, since the keys have gaps. An unknown key such
    // as -1 ends in nullopt, which OnCloseToTutorialStone turns into an empty text.
    for (const auto& e : m_sources)
        if (e.index == index) return e.text;
    return std::nullopt;
}

engine::Routine TutorialContents::CJReformat(int maxCharsPerLine, int maxNumLines) {
    // The loop holds a reference into m_sources across frames, so this object must outlive the
    // routine and the list must not grow meanwhile. Until the last entry is done, Get returns a
    // mix of reworked and untouched texts.
    for (auto& e : m_sources) {
        std::string joined = e.text;
        joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
        e.text = CultureManager::CJLangReformat(joined, maxCharsPerLine, maxNumLines, " ");
        co_await engine::NextFrame();
    }
}

void TutorialGuideController::Initialize(WorldMap* world, InGameNotificationController* controller) {
    m_world = engine::Ref<WorldMap>(world);
    m_controller = engine::Ref<InGameNotificationController>(controller);
    // The contents are made before the routine starts, because CheckOnce leads to a lookup in
    // them. A further call of Initialize would start a second endless routine beside the first.
    m_contents.emplace();
    StartRoutine(CheckTutorialStone());
}

std::optional<int> TutorialGuideController::MarkerIndex(const std::string& description) {
    // The plain search spares the regular expression for descriptions without the word. The
    // pattern wants exactly one blank before the digits: "tutorial 601 done" gives 601, "tutorial"
    // alone gives none.
    if (description.find("tutorial") == std::string::npos) return std::nullopt;
    static const std::regex pattern("tutorial (\\d+)");
    std::smatch m;
    if (!std::regex_search(description, m, pattern)) return std::nullopt;
    return ReadNumber<int>(m[1].str());  // none when out of range
}

engine::Routine TutorialGuideController::CheckTutorialStone() {
    for (;;) {
        CheckOnce();
        co_await engine::Seconds(kCheckInterval);
    }
}

void TutorialGuideController::CheckOnce() {
    auto* players = PlayerManager::singleton();
    PlayerController* self = players ? players->selfPlayer() : nullptr;
    WorldMap* world = m_world.get();
    // Without a self player or a world there is nothing to measure from. m_index stays as it was
    // and the next poll tries again.
    if (!self || !world) return;
    const engine::Vec2Int at = self->GetGridPos(false);
    int bestIndex = -1;
    bool bestFinal = false;
    engine::Vec2Int bestCell{0, 0};
    int bestDist = 0;
    world->IterateGridsAround(at.x, at.y, kRadius, [&](int x, int y, ObjectController* obj) {
        if (!obj) return;
        const std::string& description = obj->rawData().description;
        const auto index = MarkerIndex(description);
        if (!index || *index == -1) return;
        const int dist = (x - at.x) * (x - at.x) + (y - at.y) * (y - at.y);
        // Squared distances are enough for comparing. From (10, 10), a marker at (12, 11) scores 4
        // + 1 = 5 and beats one at (10, 13) with 9. At equal distance the marker visited first
        // stays.
        if (bestIndex != -1 && dist >= bestDist) return;
        bestIndex = *index;
        bestDist = dist;
        bestCell = {x, y};
        bestFinal = description.find("done") != std::string::npos;
    });
    // Called even when no marker was found, so that leaving a marker sets m_index to -1 and coming
    // back to it counts as a change.
    OnCloseToTutorialStone(bestIndex, bestFinal, bestCell);
}

void TutorialGuideController::OnCloseToTutorialStone(int index, bool final, engine::Vec2Int wdPos) {
    // The final flag is not looked at while the index stays the same, so a "done" marker acts only
    // when its index is newly reached.
    if (index == m_index) return;
    m_index = index;
    const std::string text = m_contents ? m_contents->Get(index).value_or("") : "";
    engine::Vec3 soundPos = InGameNotificationController::kNoSound;
    // The cell is passed as sound position the first time an index comes up, and kNoSound
    // afterwards. Going from 5 to 6 and back to 5 sends three messages, of which only the first
    // two carry a position.
    if (std::find(m_playedIndices.begin(), m_playedIndices.end(), index) == m_playedIndices.end()) {
        m_playedIndices.push_back(index);
        soundPos = {float(wdPos.x), float(wdPos.y), 0};
    }
    auto& settings = GlobalSettingsManager::instance();
    if (auto* banner = m_controller.get()) banner->EnqueueMessage(text, settings.firstLanguage(), 0, 3600, soundPos);
    if (final) settings.SetTutorialMode(false);
}

}  // namespace game

#pragma once
// The older in-world tutorial guide. Objects of a tutorial world carry marker descriptions ("tutorial"
// followed by a blank and a number); while the self player stands within four cells of such a marker, the
// numbered hint for the nearest one shows in the in-game notification banner. A marker whose description also
// holds "done" switches the stored tutorial mode off. The guide runs once something makes it and calls
// Initialize; the game itself never does.
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace game {

class InGameNotificationController;
class WorldMap;

// The numbered hint texts, translated once when made.
class TutorialContents {
public:
    struct IndexAndText {
        int index = 0;
        std::string text;
    };
    using IndexAndTextList = std::vector<IndexAndText>;

    TutorialContents();

    // The text of the first entry with the index, or none.
    std::optional<std::string> Get(int index) const;
    // Re-breaks every entry for Chinese and Japanese display, one entry per frame, in list order.
    engine::Routine CJReformat(int maxCharsPerLine, int maxNumLines);
    const IndexAndTextList& sources() const { return m_sources; }

    // The English texts, in list order.
    static const std::vector<std::pair<int, const char*>>& englishTexts();

private:
    IndexAndTextList m_sources;
};

class TutorialGuideController : public engine::Component {
public:
    static constexpr int kRadius = 4;
    static constexpr float kCheckInterval = 0.2f;

    void Initialize(WorldMap* world, InGameNotificationController* controller);

    // The marker index an object description carries ("tutorial" and a number), or none.
    static std::optional<int> MarkerIndex(const std::string& description);
    // Handles the nearest marker (-1: none in range).
    void OnCloseToTutorialStone(int index, bool final, engine::Vec2Int wdPos);

    int lastIndex() const { return m_index; }
    const std::vector<int>& playedIndices() const { return m_playedIndices; }
    const TutorialContents* contents() const { return m_contents ? &*m_contents : nullptr; }

private:
    engine::Routine CheckTutorialStone();
    void CheckOnce();

    engine::Ref<WorldMap> m_world;
    int m_index = 0;
    std::vector<int> m_playedIndices;
    std::optional<TutorialContents> m_contents;
    engine::Ref<InGameNotificationController> m_controller;
};

}  // namespace game

/*
 * Runs the dialog for a vote on another player. Display takes the clicked target, looks it up
 * first among real players and then among graves, highlights what it finds and passes the name,
 * display id and age to DisplayInfo, which picks the question. The OK handler sends the stored
 * target through InteractionManager, using the child decision made when the question was built.
 * Both buttons end in Hide, and OnDisable releases the highlight.
 */
#include "players/hud/CursePlayerUIController.h"

#include "core/CultureManager.h"
#include "players/InteractionManager.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "world/ObjectController.h"
#include "world/ObjectManager.h"
#include "world/WorldMap.h"

namespace game {

// The listeners capture this, so m_subs holds them and they end with the component. A button
// missing from the template is simply not wired.
void CursePlayerUIController::Awake() {
    if (auto* b = okButton.get()) m_subs += b->onClick().Subscribe([this] { OnOkClicked(); });
    if (auto* b = cancelButton.get()) m_subs += b->onClick().Subscribe([this] { OnCancelClicked(); });
}

void CursePlayerUIController::OnDisable() {
    if (auto* im = InteractionManager::singleton()) im->LockOnObject(nullptr);
}

void CursePlayerUIController::Initialize(WorldMap* map) { m_map = engine::Ref<WorldMap>(map); }

// An id found neither as a player nor as a grave still opens the dialog: 57 is shown as "ID57"
// with display id -1, so DisplayInfo keeps the male default.
void CursePlayerUIController::Display(int playerId, int x, int y, BanishCause cause, float targetAge) {
    gameObject().SetActive(true);
    m_playerId = playerId;
    m_clickedPlayerX = x;
    m_clickedPlayerY = y;
    m_clickedPlayerCause = cause;
    auto* players = PlayerManager::singleton();
    auto* im = InteractionManager::singleton();
    std::string name = Tr::ui("ID") + std::to_string(playerId);
    int displayId = -1;
    if (auto* p = players ? players->GetRealPlayer(playerId) : nullptr) {
        if (im) im->LockOnObject(p->ownObject());
        name = p->displayName();
        displayId = p->ownObject() ? p->ownObject()->id() : -1;
    } else if (const GraveInfo* grave = players ? players->GetGraveInfo(playerId) : nullptr) {
        auto* map = m_map.get();
        auto* obj = map ? map->GetObject(grave->wdPos.x, grave->wdPos.y) : nullptr;
        // The cell may hold something else by now, so it is highlighted only if it is still a
        // grave; name and display id come from the grave record either way.
        if (obj && obj->rawData().description.find("origGrave") != std::string::npos && im) im->LockOnObject(obj);
        name = grave->playerName;
        displayId = grave->displayId;
    }
    DisplayInfo(name, displayId, targetAge, true);
}

void CursePlayerUIController::DisplayInfo(const std::string& playerName, int displayId, float age, bool maleOverride) {
    m_playerName = playerName;
    m_playerMale = maleOverride;
    auto* players = PlayerManager::singleton();
    auto* self = players ? players->selfPlayer() : nullptr;
    // The limit is strict: ages 4 and 30 on the two sides give the child question, 6 and 30 give
    // the vote.
    m_isChildRelated = (self && self->age() < kChildAge) || age < kChildAge;
    auto* objects = ObjectManager::singleton();
    if (const ObjectRawData* raw = objects && displayId > 0 ? objects->GetPrototypeRawData(displayId) : nullptr)
        m_playerMale = raw->male;
    const std::string question =
        m_isChildRelated ? Tr::ui("Prevent {0: player name} from becoming your mother or child?")
                         : Tr::ui("Vote to banish {0: player name}?");
    if (auto* t = contentText.get()) t->text = CultureManager::Format(question, {m_playerName});
}

void CursePlayerUIController::OnOkClicked() {
    if (m_playerId != -1) {
        std::string speech;
        if (!m_isChildRelated) {
            auto* players = PlayerManager::singleton();
            const std::string language = players ? players->selfFamilyLanguage() : std::string();
            speech = CultureManager::Format(
                Tr::ui(m_playerMale ? "Hope you get banished, {0:male player's name}!"
                                    : "Hope you get banished, {0:female player's name}!",
                       language),
                {m_playerName});
        }
        // Clicked cells are relative to the map's origin: cell (3, -2) with origin (100, 200) is
        // sent as (103, 198).
        const auto origin = m_map ? m_map->origin() : std::pair<int, int>{0, 0};
        if (auto* im = InteractionManager::singleton())
            im->CursePlayer(m_playerId, speech, m_clickedPlayerX + origin.first, m_clickedPlayerY + origin.second,
                            m_clickedPlayerCause, m_isChildRelated);
    }
    Hide();
}

void CursePlayerUIController::OnCancelClicked() { Hide(); }

void CursePlayerUIController::Hide() { gameObject().SetActive(false); }

}  // namespace game

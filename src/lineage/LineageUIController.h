#pragma once
// The lineage viewer: one life (the origin) as a family tree of generation rows (top: the oldest), each a row
// of person cards by player id, with curves between parents and children. It pages through the user's own
// lives, shows a killer's or a linked life, and moves the focus to any card, which fetches that person's
// parents, children, descendants and ancestor chain and labels the focused card with its kinship to the
// origin. Replies are placed as they arrive; a reply of an earlier display is dropped whole (the display
// counter).
//
// The preview persons and the curves live in the tree's own world under objectRoot, far from every camera; the
// tree view (a renderer view spread over the rows) draws them, one world unit one canvas unit of the view, the
// root at the view's pivot.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/CultureManager.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/RendererView.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "lineage/LifeLog.h"

namespace game {

class CreateLineageLinkUIController;
class GenerationRowController;
class ILineageHost;
class LineageWebRequest;
class ObjectController;
class ParentshipRenderer;
class PersonElementController;
class WorldMap;

class LineageUIController : public engine::Component {
public:
    enum class EFailure { Network = 0, DataRemoved = 1, Unknown = 2 };
    using Chain = std::shared_ptr<std::vector<int32_t>>;

    // Templates and scene parts.
    std::string personTemplate, rowTemplate;
    engine::Ref<WorldMap> previewWorld;
    engine::Ref<engine::GameObject> objectRoot, activeElementRoot, disabledElementRoot;
    engine::Ref<engine::ui::RendererView> treeView;
    engine::Ref<engine::ui::Text> headerText, errorText;
    engine::Ref<engine::ui::Button> retryButton;
    engine::Ref<CreateLineageLinkUIController> createLineageLinkPanel;
    // The panel that holds the tree (shown by the lobby), its close button and the paging arrows the lobby
    // binds to its own paging.
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::ui::Button> closeButton, leftButton, rightButton;

    engine::Event<> displayEvent;
    engine::Event<ILineageHost*> gotPostingPlayerIds;
    engine::Event<LifeLogPtr, ELineageRole> originLifeLogUpdateEvent;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Paging and display.
    void Display(int32_t playerId, const std::string& serverId, const std::string& lineageId);
    void DisplaySelf();
    void NextSelf();
    void LastSelf();
    void DisplayKiller(int32_t playerId, const std::string& serverId, const std::string& lineageId);
    void DisplayOther(int32_t playerId, const std::string& serverId, const std::string& lineageId);
    void RefreshDisplay();
    void Clear();
    void SetOriginRole(ELineageRole role) { m_originRole = role; }
    void Show();
    void Hide();
    bool shown() const;

    bool hasLifeKeys() const;
    int lifeKeyCount() const;
    int lifeKeyIndex() const;
    bool hasStarted() const { return m_started; }
    bool gettingKeys() const { return false; }
    ELineageRole originRole() const { return m_originRole; }
    bool isSelfFamily() const { return m_originRole == ELineageRole::Self; }
    int32_t originPlayerId() const { return m_originPlayerId; }
    const std::string& lineageId() const { return m_originLineageId; }
    int32_t focusPlayerId() const { return m_focusPlayerId; }
    const Chain& originLineage() const { return m_originLineage; }
    const Chain& focusLineage() const { return m_focusLineage; }
    const std::vector<int32_t>& postingPlayerIds() const { return m_postingPlayerIds; }
    const LifeLogPtr& originLifeLog() const;
    static bool isScreenLandScape();
    ILineageHost* lobby() const { return m_lobby; }
    void SetLobbyUIController(ILineageHost* lobby) { m_lobby = lobby; }
    int displayCounter() const { return m_disCounter; }

    // Called by the cards.
    void FocusOnPerson(LifeLogPtr log, const std::string& lineageId, Chain chain);
    void RefreshPerson(int32_t playerId, const std::string& serverId, const std::string& lineageId);
    void ObservePlayer(int32_t playerId, const std::string& serverId, bool enableBanish);
    void CreateLineageLink(int32_t playerId, const std::string& serverId, const std::string& lineageId);
    ObjectController* CreatePreviewObject(int objectId, engine::Vec2& size, engine::Vec2& offset);
    void ReleasePreviewObject(engine::Ref<ObjectController>& preview);
    bool BothExist(int32_t parentId, int32_t childId) const { return m_curves.count(ToKey(parentId, childId)) != 0; }
    void AddPlaceholderParentship(PersonElementController& card, bool isParent);
    void SubPlaceholderParentship(PersonElementController& card, bool isParent);
    // Where a canvas point lies in the tree's world.
    engine::Vec3 CanvasToTree(engine::Vec2 canvasPoint) const;

    // The rows from the top and every card under them.
    std::vector<GenerationRowController*> rows() const;
    std::vector<PersonElementController*> GetAllPersonElementControllers() const;
    PersonElementController* FindCard(int32_t playerId) const;
    const std::map<uint64_t, engine::Ref<ParentshipRenderer>>& curves() const { return m_curves; }

    std::string TryToConvertServerIdToName(const std::string& serverId) const;
    bool MatchLifelog(int32_t eveId, const std::string& serverId) const;
    static uint64_t ToKey(int32_t parentId, int32_t childId) {
        return (uint64_t(uint32_t(parentId)) << 32) | uint64_t(uint32_t(childId));
    }

private:
    using Success = std::function<void(const LineageLogsResponse&)>;
    using Failure = std::function<void(bool failed)>;  // failed: the request failed; else it was refused
    engine::Routine AwaitReply(std::shared_ptr<LineageWebRequest> request, Success success, Failure failure);
    void Await(std::shared_ptr<LineageWebRequest> request, Success success = {}, Failure failure = {});
    void UpdatePerson(const std::shared_ptr<LifeLog>& log);
    GenerationRowController* GetGenerationRow(int generation, bool make);
    GenerationRowController* RowAbove(GenerationRowController* row) const;
    GenerationRowController* RowBelow(GenerationRowController* row) const;
    PersonElementController* GetPersonInRow(GenerationRowController* row, int32_t playerId, bool make);
    ParentshipRenderer* CreateParentship(int32_t parentId, int32_t childId);
    void Link(PersonElementController& parent, PersonElementController& child);
    void ElaborateParents(int32_t id, bool isFirstAncestor, int rowGeneration, int count, Chain chain,
                          int focusGeneration, std::string serverId, std::string lineageId);
    void ElaborateWithChildren(int32_t id, int rowGeneration, bool force, std::string serverId, std::string lineageId,
                               std::function<void(LifeLogPtr)> continuation);
    void FindTopMost(int32_t id, Chain chain, int focusGeneration, std::string serverId, std::string lineageId);
    void LoadingState();
    void SuccessState(LifeLogPtr log);
    void FailureState(EFailure failure);
    engine::Routine GetPostersLater(LifeLogPtr log);
    void RedrawCurves();

    ILineageHost* m_lobby = nullptr;
    int m_currIndex = 2147483647;
    ELineageRole m_originRole = ELineageRole::Self;
    int32_t m_originPlayerId = -1;
    std::string m_originServerId, m_originLineageId;
    engine::Ref<PersonElementController> m_originElement;
    Chain m_originLineage = std::make_shared<std::vector<int32_t>>();
    int32_t m_focusPlayerId = -1;
    Chain m_focusLineage;
    int m_disCounter = 0;
    int32_t m_skipOnceId = -1;
    std::vector<int32_t> m_postingPlayerIds;
    std::map<uint64_t, engine::Ref<ParentshipRenderer>> m_curves;
    bool m_scrLandScape = true;
    bool m_started = false;
    engine::Subscription m_retry, m_originUpdate, m_close;
};

}  // namespace game

#pragma once
// The family board panel: the chronicle of the family of the life the lineage viewer shows, one element per
// post of the family's topic (text, likes, like, flag and delete buttons, the writer with name, age,
// generation and figure), writing a post as one of the user's own lives, and pulling the list up beyond its end
// to load more. It follows the viewer's origin life while it is open. The lobby offers it only while the forum
// client's status is Success, which this client never reaches.
//
// Posts are untrusted text: escaped before rich text and filtered by the bad-word lists. A post whose message
// cannot be read shows the template's text and the list goes on with the next post.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/CultureManager.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "lineage/FamilyBoardUIDataController.h"
#include "lineage/LifeLog.h"

namespace game {

class FamilyboardPostElement;
class ILineageHost;
class LineageUIController;
class ObjectController;
class WorldMap;

class FamilyboardUIController : public engine::Component {
public:
    static constexpr int kInputLimit = 1000;
    static constexpr float kFullPull = 128, kIndicatorLift = 120;
    static constexpr int kFlaggedAt = 3;

    engine::Ref<engine::ui::Button> CloseButton, ReplyButton, CancelButton;
    engine::Ref<engine::ui::InputField> inputField;
    engine::Ref<engine::GameObject> InputBar, ContentAnchor, BottomRollingIndicator, objectRoot, panel;
    engine::Ref<engine::ui::ScrollRect> scrollView;
    engine::Ref<WorldMap> map;
    std::string PostPrefab, ActivityUnderwayPrefab;

    FamilyboardUIController();
    ~FamilyboardUIController() override;
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    void SetLobbyUIController(ILineageHost* lobby) { m_lobbyUIController = lobby; }
    void SetLineageUIController(LineageUIController* viewer);
    void Show(std::function<void()> closedCallback = nullptr);
    void Hide();
    bool shown() const;
    void StartRefreshUIForLifeLog(LifeLogPtr log, ELineageRole role);

    bool refreshingUI() const { return m_refreshingUI; }
    void SetRefreshingUI(bool on);
    static std::string GetTopicIdForPost(int eveId, const std::string& serverId);
    static std::string GetTopicIdForPost(const LifeLog& log) { return GetTopicIdForPost(log.eveId, log.serverId); }
    static std::string GetLifeIdForPost(const LifeLog& log);
    void ClearBoard();
    void ShrinkPostUIElements(size_t count);
    void ExpandInputField(bool expand);
    static float GetAvatarXOffset(const LifeLog& log);
    static float GetAvatarYOffset(const LifeLog& log);

    ObjectController* CreatePreviewObject(int objectId, engine::Vec2& size, engine::Vec2& offset);
    void ReleasePreviewObject(engine::Ref<ObjectController>& figure);

    // Buttons and the pull.
    void OnReplyButtonClicked();
    void SubmitReply(const std::string& text, const LifeLog& life);
    void SubmitLike(int postId, FamilyboardPostElement* element);
    void SubmitFlag(int postId, FamilyboardPostElement* element);
    void SubmitDelete(int postId, FamilyboardPostElement* element);
    void OnScrollChanged();
    void OnEndDrag();
    float unitDragPercent() const { return m_unitDragPercent; }

    const std::vector<engine::Ref<FamilyboardPostElement>>& postUIs() const { return m_postUIs; }
    FamilyBoardUIDataController& dataController() { return *m_dataController; }

private:
    using Step = std::function<void(const std::optional<ForumFailure>&)>;
    void OnTopicDataFetched(bool bringsPosts);
    void ExceptionHandler(const ForumFailure& failure);
    void UpdateContentsOnTopic(const TopicData& data);
    FamilyboardPostElement* CreatePostElement(const Post& post);
    FamilyboardPostElement* CreatePlaceholderTextElement(const std::string& text);
    void KeepFetchingUntilPostIsFound(int postId, Step stop);
    void TryGetOneChunkOrGetNewInfoIfNeeded(Step chunkDone, Step newInfoDone);
    bool TryGetOneChunkFromCurrentInfo(Step done);
    void ShowLatestFetchedPosts(const std::optional<ForumFailure>& failure);
    void ShowFiguresNearViewport();
    void Fail(const std::string& message);

    LineageUIController* viewer() const;
    engine::Ref<engine::Component> m_lineageUIController;
    ILineageHost* m_lobbyUIController = nullptr;
    std::unique_ptr<FamilyBoardUIDataController> m_dataController;
    std::vector<engine::Ref<FamilyboardPostElement>> m_postUIs;
    LifeLogPtr m_lifelogUIBasedOn;
    ELineageRole m_role = ELineageRole::Self;
    std::function<void()> m_closedCallback;
    float m_unitDragPercent = 0;
    bool m_wasDragging = false;
    float m_pullAtRelease = 0;
    bool m_refreshingUI = false;
    engine::Ref<engine::GameObject> m_activityUnderway;
    engine::SubscriptionSet m_subs;
    engine::Subscription m_originUpdate;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace game

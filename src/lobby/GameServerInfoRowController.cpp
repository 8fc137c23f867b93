/*
 * Fills one server row from a record and keeps its ping text current. Display writes the name,
 * version mark, state and load, then asks for the extra description, whose answer may replace the
 * name and set the priority. Independently, a routine started on enable and stopped on disable
 * waits for a record and pings its address at random intervals. Both paths share m_info, so the
 * record has to be stored before the texts derived from it are written. Selection and priority
 * changes travel outwards, the first through the parent browser and the second through an event.
 */
#include "lobby/GameServerInfoRowController.h"

#include <string_view>

#include "core/CultureManager.h"
#include "core/services/GameServerInfo.h"
#include "core/VersionManager.h"
#include "engine/Log.h"
#include "engine/ui/Dialogs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "lobby/GameServerBrowserUIController.h"
#include "lobby/NetworkUtils.h"
#include "lobby/ServerExtraInfoManager.h"

namespace game {

namespace {

using Online = GameServerInfo::EOnline;

// Preview and dummy records get no ping: the loop skips them and their ping text stays blank.
bool Unpinged(const GameServerInfo& info) {
    const int online = info.online();
    return online == static_cast<int>(Online::Preview) || online == static_cast<int>(Online::Dummy);
}

void SetText(const engine::Ref<engine::ui::Text>& t, const std::string& text) {
    if (t) t->text = text;
}

// Whether the text is an absolute web address: "http" or "https", "://", and a host.
bool IsAbsoluteWebAddress(const std::string& text) {
    std::string_view rest;
    for (std::string_view scheme : {"http://", "https://"}) {
        if (text.size() > scheme.size() && std::string_view(text).substr(0, scheme.size()) == scheme) {
            rest = std::string_view(text).substr(scheme.size());
            break;
        }
    }
    if (rest.empty()) return false;
    const auto hostEnd = rest.find_first_of("/?#");
    const std::string_view host = rest.substr(0, hostEnd);
    if (host.empty()) return false;
    // Comparing as unsigned keeps the bytes of non-ASCII characters, which are 0x80 and above,
    // from counting as control characters where char is signed.
    for (char c : text)
        if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '<' || c == '>' || c == '\\') return false;
    return true;
}

}  // namespace

std::string GameServerInfoRowController::serverId() const {
    return m_info && m_info->serverId ? *m_info->serverId : std::string();
}
int GameServerInfoRowController::observe() const { return m_info ? m_info->observe() : 0; }
std::string GameServerInfoRowController::majorLanguage() const { return m_info ? m_info->majorLanguage() : std::string(); }

// The first frame's set-up happens as the row wakes, before the browser shows its first record on it, so that
// a description answered from the cache at once is not emptied again.
void GameServerInfoRowController::Awake() {
    if (selectToggle) {
        if (auto* group = GetComponentInParent<engine::ui::ToggleGroup>()) selectToggle->SetGroup(group);
        // Only a switch to on is reported to the browser; a row being switched off stays silent.
        m_subscriptions += selectToggle->onValueChanged().Subscribe([this](bool on) {
            if (on && m_parent) m_parent->SetSelected(this);
        });
    }
    SetPingTime(-1);
    SetText(descriptionText, "");
    SetDescriptionClickable(false);
    if (descriptionButton)
        m_subscriptions += descriptionButton->onClick().Subscribe([this] { OnDescriptionClicked(); });
}

void GameServerInfoRowController::OnEnable() {
    // The handle doubles as the running flag, so a second enable does not start a second loop.
    // OnDisable clears it, which lets the next enable begin again with a new random delay.
    if (!m_pingRoutine) m_pingRoutine = StartRoutine(PingLoop());
}

void GameServerInfoRowController::OnDisable() {
    if (m_pingRoutine) StopRoutine(m_pingRoutine);
    m_pingRoutine.reset();
}

void GameServerInfoRowController::Display(std::shared_ptr<GameServerInfo> info) {
    m_info = std::move(info);
    if (!m_info) return;
    const GameServerInfo& r = *m_info;
    SetText(serverIdText, ColorTextForEvent(r.DisplayName()));

    SetText(serverVersionText, "");
    // A record without a version counts as incompatible, which also makes the row unselectable
    // below, but it carries no mark.
    if (!r.version || r.version->empty()) {
        m_compatible = false;
    } else {
        const int cmp = VersionManager::instance().CompareToServerVersion(&*r.version);
        // A negative result means this build is behind the server, so the mark describes the
        // server and not the client.
        if (cmp < 0) SetText(serverVersionText, Tr::ui("(newer)"));
        else if (cmp > 0) SetText(serverVersionText, Tr::ui("(older)"));
        m_compatible = cmp == 0;
    }

    const int online = r.online();
    if (r.shutdown) {
        SetText(serverStateText, "<color=red>" + Tr::ui("shutting down") + "</color>");
    } else if (online == static_cast<int>(Online::Preview) || online == static_cast<int>(Online::Dummy)) {
        SetText(serverStateText, "");
    } else if (online == static_cast<int>(Online::Online) && r.ticket() <= 2) {
        SetText(serverStateText, "<color=green>" + Tr::ui("running") + "</color>");
    }

    // Needs m_compatible from the version check above, so it must stay after it.
    SetSelectable(m_compatible && !r.shutdown && online == static_cast<int>(Online::Online));

    // Observers count towards the load but not the limit: 12 players and 3 observers with 50
    // places read "15 / 50".
    const std::string load = std::to_string(r.currPlayers + r.currObservers) + " / " + std::to_string(r.maxPlayers);
    if (online == static_cast<int>(Online::Online)) SetText(serverLoadText, load);
    else if (online == static_cast<int>(Online::Dummy)) SetText(serverLoadText, "<color=navy>" + load + "</color>");
    else if (online == static_cast<int>(Online::Preview))
        SetText(serverLoadText, r.maxPlayers >= 1 ? "- / " + std::to_string(r.maxPlayers) : std::string());
    if (Unpinged(r)) SetText(pingTimeText, "");

    if (!r.extraAddr || r.extraAddr->empty()) {
        SetText(descriptionText, "");
        return;
    }
    auto* extras = ServerExtraInfoManager::Instance();
    if (!extras) {
        engine::LogError("GameServerInfoRowController: no ServerExtraInfoManager");
        return;
    }
    // The answer may come after the row is gone. The weak pointer expires with m_alive, so the
    // callback returns before it touches this.
    std::weak_ptr<bool> alive = m_alive;
    extras->RetrieveExtraInfo(r.extraAddr, r.extraCheckSum,
                              [this, alive](const std::optional<ServerExtraInfo>& extra, const std::optional<std::string>& error) {
                                  if (alive.expired()) return;
                                  OnRetrievedExtraInfo(extra, error);
                              });
}

std::string GameServerInfoRowController::ColorTextForEvent(const std::string& text) const {
    // Empty text stays empty instead of becoming a pair of colour tags around nothing.
    if (text.empty() || !m_info) return text;
    const int ticket = m_info->ticket();
    if (ticket == static_cast<int>(GameServerInfo::ETicket::EventNoTicket) ||
        ticket == static_cast<int>(GameServerInfo::ETicket::EventWithTicket))
        return "<color=blue>" + text + "</color>";
    return text;
}

void GameServerInfoRowController::Select() {
    if (selectToggle) selectToggle->SetIsOn(true);
}

// Tells whether the row can be chosen, not whether it is chosen at present.
bool GameServerInfoRowController::MaybeSelected() const { return selectToggle && selectToggle->interactable; }

void GameServerInfoRowController::SetSelectable(bool selectable) {
    if (!selectToggle) return;
    selectToggle->interactable = selectable;
    OnInteractableChanged(selectable);
}

void GameServerInfoRowController::setPriority(int p) {
    if (p == m_priority) return;
    // The new value is stored before the event is raised, so handlers that read priority() see it.
    // Setting an equal value raises nothing.
    m_priority = p;
    m_priorityChangedEvent.Raise(this, p);
}

void GameServerInfoRowController::OnInteractableChanged(bool state) {
    const engine::Color c = state ? engine::Color(0, 0, 0, 1) : engine::Color(0.5f, 0.5f, 0.5f, 1);
    for (auto* t : {serverIdText.get(), serverVersionText.get(), serverLoadText.get(), descriptionText.get()})
        if (t) t->color = c;
}

void GameServerInfoRowController::SetPingTime(int ms) {
    if (!pingTimeText) return;
    if (m_info && Unpinged(*m_info)) {
        pingTimeText->text = "";
    } else if (ms >= 0) {
        // The upper bounds are inclusive: 100 ms is green, 101 blue, 251 purple and 401 red.
        const char* tag = ms <= 100 ? "<color=green>" : ms <= 250 ? "<color=blue>" : ms <= 400 ? "<color=purple>" : "<color=red>";
        pingTimeText->text = tag + std::to_string(ms) + " ms</color>";
    } else if (ms == -1) {
        // -1 means no result yet and shows plain dots; other negative values, such as the -100
        // used for a failed ping, show red ones.
        pingTimeText->text = "...";
    } else {
        pingTimeText->text = "<color=red>...</color>";
    }
}

void GameServerInfoRowController::SetDescriptionClickable(bool clickable) {
    if (descriptionButton) descriptionButton->SetEnabled(clickable);
    if (descriptionBackground) descriptionBackground->SetEnabled(clickable);
}

bool GameServerInfoRowController::descriptionClickable() const {
    return descriptionButton && descriptionButton->enabled();
}

void GameServerInfoRowController::OnRetrievedExtraInfo(const std::optional<ServerExtraInfo>& extra,
                                                      const std::optional<std::string>& error) {
    if (!extra) {
        // Dropping the old description leaves a later click with nothing to open. The priority
        // keeps its last value.
        m_extra.reset();
        engine::LogWarning("Fail to retrieve extra info: " + error.value_or(""));
        SetText(descriptionText, "<color=red>...</color>");
        SetDescriptionClickable(false);
        return;
    }
    m_extra = std::make_shared<ServerExtraInfo>(*extra);
    if (const auto name = extra->nameOverride.text(); name && !name->empty())
        SetText(serverIdText, ColorTextForEvent(*name));
    SetText(descriptionText, ColorTextForEvent(extra->shortDescription.text().value_or("")));
    const auto longText = extra->longDescription.text();
    SetDescriptionClickable(longText && !longText->empty());
    // Comes last, so the name and description are already in place when listeners react to the new
    // priority.
    setPriority(extra->priority);
}

void GameServerInfoRowController::OnDescriptionClicked() {
    if (!m_extra) return;
    const auto address = m_extra->longDescription.text();
    // The long description doubles as the link target, so text that is not a web address opens
    // nothing when clicked.
    if (address && IsAbsoluteWebAddress(*address)) engine::ui::Dialogs::OpenURL(*address);
}

double GameServerInfoRowController::Uniform(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(m_random);
}

engine::Routine GameServerInfoRowController::PingLoop() {
    co_await engine::Until([this] { return m_info != nullptr; });
    // The random first delay of up to a second spreads the pings of rows that are enabled
    // together.
    double interval = Uniform(0, 1);
    co_await engine::Seconds(interval);
    for (;;) {
        // The record is checked again on every pass because Display can replace it while the loop
        // runs.
        if (!m_info || Unpinged(*m_info) || !m_info->addr) {
            co_await engine::Seconds(interval);
            continue;
        }
        ++m_pings;
        int error = 0, ms = -1;
        co_await NetworkUtils::Ping(*m_info->addr, [&error, &ms](int e, int t) {
            error = e;
            ms = t;
        });
        if (error == 0) {
            SetPingTime(ms);
            // A good ping is repeated after 5 to 10 seconds, a failed one after 0.1 to 1 second,
            // so a lost server recovers its time quickly.
            interval = Uniform(5, 10);
        } else {
            engine::LogWarning("Ping failed: eror: " + std::to_string(error));
            SetPingTime(-100);
            interval = Uniform(0.1, 1);
        }
        co_await engine::Seconds(interval);
    }
}

}  // namespace game

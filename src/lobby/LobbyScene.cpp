/*
 * Registers the templates and makes any absent managers before instantiating "Lobby", because the
 * template is found by name and LobbyUIController reads the managers from start-up on.
 */
#include "lobby/LobbyScene.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "lobby/ConfigManager.h"
#include "lobby/GameServerManager.h"
#include "lobby/LobbyTemplates.h"
#include "lobby/ServerExtraInfoManager.h"

namespace game {

void BuildLobbyScene(engine::Scene&) {
    RegisterLobbyTemplates();
    GameServerManager::CreateIfNotExist();
    ConfigManager::CreateIfNotExist();
    ServerExtraInfoManager::CreateIfNotExist();
    if (!engine::Engine::Current().scenes().Instantiate("Lobby")) engine::LogError("The lobby has no template.");
}

}  // namespace game

/*
 * Resets in one call the managers listed here, the audio mixer pointer and the head choice, state
 * that would otherwise last as long as the process.
 */
#include "core/ProcessWideState.h"

#include "core/CultureManager.h"
#include "core/GlobalSettingsManager.h"
#include "lobby/HeadServerWebRequest.h"
#include "lobby/VersionManager.h"
#include "players/PlayerDeathInfoManager.h"

namespace game {

void ResetProcessWideState() {
    GlobalSettingsManager::ResetInstance();
    GlobalSettingsManager::SetAudioMixer(nullptr);
    CultureManager::ResetInstance();
    VersionManager::ResetInstance();
    PlayerDeathInfoManager::ResetInstance();
    PlayerRejectionInfoManager::ResetInstance();
    HeadServerWebRequest::ResetHeadChoice();
}

}  // namespace game

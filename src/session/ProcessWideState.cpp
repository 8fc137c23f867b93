/*
 * Clears the process-wide instances, the chosen head server, the publisher bridge and the SDK
 * state, then the remaining singletons through one common call.
 */
#include "session/ProcessWideState.h"

#include "core/BadWordFilter.h"
#include "core/CultureManager.h"
#include "core/GlobalSettingsManager.h"
#include "core/Singleton.h"
#include "core/publisher/IPublisherBridge.h"
#include "core/publisher/SDK.h"
#include "core/publisher/SdkTools.h"
#include "core/services/HeadServerWebRequest.h"
#include "core/services/LocalRecordsManager.h"
#include "core/VersionManager.h"
#include "players/PlayerDeathInfoManager.h"

namespace game {

void ResetProcessWideState() {
    GlobalSettingsManager::ResetInstance();
    // The mixer is set through a static call, not through the instance, so it is cleared
    // separately.
    GlobalSettingsManager::SetAudioMixer(nullptr);
    CultureManager::ResetInstance();
    BadWordFilter::ResetInstance();
    VersionManager::ResetInstance();
    PlayerDeathInfoManager::ResetInstance();
    PlayerRejectionInfoManager::ResetInstance();
    LocalRecordsManager::ResetInstance();
    HeadServerWebRequest::ResetHeadChoice();
    IPublisherBridge::Install(nullptr);
    SdkTools::Reset();
    SDK::Reset();
    ResetSingletons();
}

}  // namespace game

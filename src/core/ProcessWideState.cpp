#include "core/ProcessWideState.h"

#include "core/CultureManager.h"
#include "core/GlobalSettingsManager.h"
#include "lobby/VersionManager.h"

namespace game {

void ResetProcessWideState() {
    GlobalSettingsManager::ResetInstance();
    GlobalSettingsManager::SetAudioMixer(nullptr);
    CultureManager::ResetInstance();
    VersionManager::ResetInstance();
}

}  // namespace game

/*
 * Turns the engine's event for failed file writes into a single alert, from a listener that
 * Install registers as an engine service.
 */
#include "core/ui/DataFolderNotice.h"

#include <memory>

#include "core/CultureManager.h"
#include "engine/DataFolder.h"
#include "engine/Engine.h"
#include "engine/ui/Dialogs.h"

namespace game {

using Tr = CultureManager::Tr;

void DataFolderNotice::Install(engine::Engine& engine) {
    if (engine.GetService<DataFolderNotice>()) return;
    engine.SetService<DataFolderNotice>(std::make_shared<DataFolderNotice>(engine.config().dataDir));
}

DataFolderNotice::DataFolderNotice(std::string folder) : m_folder(std::move(folder)) {
    m_writeFailed = engine::FileWriteFailedEvent().Subscribe([this](const std::string& path) { OnWriteFailed(path); });
}

void DataFolderNotice::OnWriteFailed(const std::string& path) {
    if (m_shown) return;
    // Set before the alert is built, so a write failing during that work raises no second one.
    m_shown = true;
    // Without a configured folder the alert names the path that failed.
    const std::string where = m_folder.empty() ? path : m_folder;
    engine::ui::Dialogs::ShowAlert(
        Tr::ui("Cannot Save"),
        CultureManager::Format(Tr::ui("Settings and records cannot be saved: the folder {0} cannot be written."),
                               {where}),
        {{Tr::ui("OK"), nullptr}});
}

}  // namespace game

#pragma once
// Tells the user, once per run and on screen, that what the game stores cannot be written (settings, records,
// downloaded files): the first failed write shows an alert naming the folder; later failures go to the log only.
#include <string>

#include "engine/Event.h"

namespace engine {
class Engine;
}

namespace game {

class DataFolderNotice {
public:
    // Watches the engine's file writes for the engine's life (a service of the engine).
    static void Install(engine::Engine& engine);

    explicit DataFolderNotice(std::string folder);
    bool shown() const { return m_shown; }

private:
    void OnWriteFailed(const std::string& path);
    std::string m_folder;
    bool m_shown = false;
    engine::Subscription m_writeFailed;
};

}  // namespace game

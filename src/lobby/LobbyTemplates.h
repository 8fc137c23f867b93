#pragma once
// The lobby's interface: its components named for templates and the templates (the lobby, the settings dialog
// with its rows, the about dialog, the support button, the rate prompt). Safe to call again.
namespace game {

void RegisterLobbyTemplates();
// Only what the start scene's credit panels name (the lobby's templates wait until they are needed).
void RegisterCreditPanelComponents();

}  // namespace game

#pragma once
// The HUD's templates and the components they carry ("GameUICanvas", the notice popup, the in-game settings).

namespace game {

// Registers the HUD components with the template reader and the templates with the scene manager (again on
// each call, for a new engine).
void RegisterHudTemplates();

}  // namespace game

#pragma once
// Registers the components and interface templates of the perk panel and the extra-food panel.
namespace game {

void RegisterPlatformTemplates();

}  // namespace game

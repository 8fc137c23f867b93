#pragma once
// The overlay canvases: persistent canvases above every scene's UI, made on first use, on which dialogs,
// toasts and the keyboard stand-in are built.
#include "engine/ui/Canvas.h"

namespace engine::ui {

enum class OverlayLayer { Toasts = 30000, Dialogs = 31000, Keyboard = 32000 };

// The canvas object of an overlay layer.
GameObject* OverlayRoot(OverlayLayer layer);

}  // namespace engine::ui

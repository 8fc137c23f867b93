#pragma once
// How the editor's preview of a track wraps time past the track's end (never stored with a clip).
#include <cstdint>

namespace game {

enum class ECustomAnimBorder : int32_t { Stop = 0, Repeat = 1, Mirror = 2 };

}  // namespace game

#pragma once
// Where the subject of the crafting-hint book was picked: held in the hand or tapped on the ground (both show
// what the object is used for), or tapped as an ingredient inside the book (shows how it is made).

namespace game {

enum class EPickedLocation { HandHeld = 0, OnGround = 1, Ingredient = 2 };

}  // namespace game

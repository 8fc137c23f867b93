// The game client's entry point.
#include "GameSetup.h"
#include "engine/App.h"

int main(int argc, char** argv) { return engine::RunClient(argc, argv, game::SetupGame, game::FirstScene()); }

#pragma once
// The private-server panel's templates ("PrivateServerBrowser", its rows "PrivateServerRow" and
// "PrivateServerFriendRow", the game-options panel "PrivateServerSettings", the naming dialog "SetServerName"
// and the waiting indicator "PrivateServerWaiting") and the components they carry.

namespace game {

// Registers the components with the template reader and the templates with the scene manager (again on each
// call, for a new engine).
void RegisterPrivateServerTemplates();

}  // namespace game

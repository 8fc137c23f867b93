#pragma once
// The server browser's templates ("ServerBrowser", its rows "ServerRow" and tier groups "ServerGroup") and the
// components they carry.

namespace game {

// Registers the browser's components with the template reader and its templates with the scene manager (again
// on each call, for a new engine).
void RegisterServerBrowserTemplates();

}  // namespace game

#pragma once
// The clip editor's interface: its components named for templates, and the templates (the puppet and its drag
// handle). Safe to call again.
namespace game {

void RegisterCustomAnimTemplates();

}  // namespace game

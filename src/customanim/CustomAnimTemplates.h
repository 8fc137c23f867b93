#pragma once
// The clip editor's interface: its components named for templates, and the templates (the puppet and its drag
// handle, the timeline tracks, the file list with its row and the space a dragged row leaves). Safe to call again.
namespace game {

void RegisterCustomAnimTemplates();

}  // namespace game

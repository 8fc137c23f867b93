#pragma once
// Registers the lineage viewer's and the family board's components and templates (data/UI/LineageViewer.json,
// GenerationRow.json, PersonCard.json, FamilyBoard.json, FamilyboardPost.json, ActivityUnderway.json).
namespace game {

void RegisterLineageTemplates();

}  // namespace game

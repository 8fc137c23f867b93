/*
 * Stores a row's generation and, when the row has a label, writes the number into its localised
 * text.
 */
#include "lineage/GenerationRowController.h"

#include "core/CultureManager.h"

namespace game {

void GenerationRowController::SetGeneration(int generation) {
    m_generation = generation;
    if (auto* t = generationText.get())
        t->text = CultureManager::Format(Tr::ui("Generation {0:number}"), {std::to_string(generation)});
}

}  // namespace game

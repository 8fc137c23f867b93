#pragma once
// One generation row of the family tree: a label and the person cards of that generation, left to right by
// player id.
#include "engine/Object.h"
#include "engine/ui/Text.h"

namespace game {

class GenerationRowController : public engine::Component {
public:
    engine::Ref<engine::ui::Text> generationText;

    int generation() const { return m_generation; }
    // Stores the generation and writes the label "Generation {0:number}".
    void SetGeneration(int generation);

private:
    int m_generation = 0;
};

}  // namespace game

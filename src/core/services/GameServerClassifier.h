#pragma once
// The classifier a public server may carry (a JSON object in the third word of its address): the tier group
// of the browser, the server's main language and a boolean formula over the player's play statistics that
// decides whether this player may join.
//
// Formulas are infix expressions over the variables totalSessionTime, longestLivedAge, totalSessions,
// isPaidUser, isFreemiumUser and isExplorer (also written [name]), with number literals, true/false, comparisons
// (== = != <> < <= > >=), logical operators (&& || ! and the words and, or, not in lower, capitalised or upper
// case), arithmetic (+ - * / %) and parentheses. The value
// must be a boolean. Formulas come from the network: they are evaluated by muParser with only these operators
// defined (no functions), at most kMaxFormulaLength characters and kMaxFormulaDepth nested parentheses.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/services/IGameStatisticsProvider.h"

namespace game {
class IFeatureCombo;
}

namespace game {

struct GameServerClassifier {
    static constexpr size_t kMaxFormulaLength = 4096;
    static constexpr int kMaxFormulaDepth = 64;

    std::optional<std::string> expression;
    std::optional<std::string> observe_expression;
    int32_t tier = 0;
    std::optional<std::string> language;

    // From JSON text; none when the text is not a JSON object. Absent or mistyped keys keep their defaults.
    static std::optional<GameServerClassifier> Parse(const std::string& json);
    static GameServerClassifier FromJson(const nlohmann::json& j);

    // Whether the player may join: the formula's boolean value. Any failure (no formula, a formula that does
    // not parse, an unknown name, a value that is not a boolean) is logged, handed out in error and answers
    // false. error is none on success.
    // The perks set the variable isExplorer (the perk kExplorer accessible); without them it stays true.
    bool CanUserPlay(const IGameStatisticsProvider& statistics, std::optional<std::string>& error,
                     const IFeatureCombo* featureCombo = nullptr) const;
};

// Evaluates a boolean formula of the classifier's language with the given variable values; throws
// std::runtime_error with the reason on any failure.
struct ClassifierVariables {
    double totalSessionTime = 0;
    float longestLivedAge = 0;
    int32_t totalSessions = 0;
    bool isPaidUser = false;
    bool isFreemiumUser = false;
    bool isExplorer = true;
};
bool EvaluateClassifierFormula(const std::string& formula, const ClassifierVariables& variables);

}  // namespace game

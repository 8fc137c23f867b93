/*
 * Decides whether a player may use a game server by evaluating the server's formula over the
 * player's statistics. FromJson and Parse fill the record, and CanUserPlay gathers the variables
 * and calls EvaluateClassifierFormula. That checks the text, strips brackets from names and hands
 * the result to the evaluator module, which is opened on first need. Failures travel as exceptions
 * up to CanUserPlay, which turns them into false with an error text.
 */
#include "core/services/GameServerClassifier.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/IFeatureCombo.h"
#include "core/JsonFields.h"
#include "core/FeatureConfigs.h"
#include "core/services/ClassifierFormula.h"
#include "engine/LoadedLibrary.h"
#include "engine/Log.h"

namespace game {

namespace {

// The limits and the characters the grammar has no use for (muParser's own ternary and list separators).
void CheckShape(const std::string& formula) {
    if (formula.size() > GameServerClassifier::kMaxFormulaLength)
        throw std::runtime_error("the formula is longer than " +
                                 std::to_string(GameServerClassifier::kMaxFormulaLength) + " characters");
    int depth = 0;
    for (char c : formula) {
        // The && lets only '(' raise the depth, so this measures nesting, not the number of pairs:
        // "(a) and (b)" reaches 1 and "((a))" reaches 2. Whether the pairs balance is left to the
        // parser.
        if (c == '(' && ++depth > GameServerClassifier::kMaxFormulaDepth)
            throw std::runtime_error("the formula nests deeper than " +
                                     std::to_string(GameServerClassifier::kMaxFormulaDepth) + " parentheses");
        if (c == ')') --depth;
        if (c == '?' || c == ':' || c == ',' || c == ';') throw std::runtime_error(std::string("unexpected '") + c + "'");
        // The cast keeps bytes from 0x80 up from counting as negative, and so as control
        // characters, where char is signed. A zero byte is refused too; it would cut the formula
        // short when passed on as a C string.
        if (uint8_t(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') throw std::runtime_error("control character");
    }
}

// "[name]" is read as the name (the bracketed form of variable names).
std::string Unbracket(const std::string& formula) {
    std::string out;
    for (size_t i = 0; i < formula.size(); ++i) {
        if (formula[i] == '[') {
            const size_t close = formula.find(']', i);
            if (close == std::string::npos) throw std::runtime_error("'[' without ']'");
            const std::string name = formula.substr(i + 1, close - i - 1);
            // Only letters, digits and '_' may stand between the brackets, so "[is paid]", "[]"
            // and "[a[b]" are refused, while "[isExplorer] = true" becomes "isExplorer = true".
            if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) {
                    return std::isalnum(uint8_t(c)) || c == '_';
                }))
                throw std::runtime_error("'[" + name + "]' is not a name");
            out += name;
            // Continues from the ']', which the loop's ++i then steps over; a ']' met by the
            // branch below therefore has no partner.
            i = close;
        } else if (formula[i] == ']') {
            throw std::runtime_error("']' without '['");
        } else {
            out += formula[i];
        }
    }
    return out;
}

// The evaluator module, beside the running program; opened once and kept (null, logged once, when missing).
ClassifierFormulaEntry FormulaEntry() {
    // The static is initialised once, even with several threads calling. A failure is kept as
    // well: a null entry is not tried again in this process.
    static const ClassifierFormulaEntry entry = [] {
        std::string dir;
        char self[4096];
        // readlink writes no terminator, so the length n marks the end of the path. If it fails,
        // dir stays empty and the bare file name is used.
        if (const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1); n > 0) {
            dir.assign(self, size_t(n));
            // Keeps the path up to and including its last slash: "/opt/game/client" becomes
            // "/opt/game/".
            dir.erase(dir.find_last_of('/') + 1);
        }
        const std::string file = dir + kClassifierFormulaModule;
        engine::LoadedLibrary module(file.c_str(), "classifier: the formula evaluator", true);
        ClassifierFormulaEntry fn = nullptr;
        module.Find(fn, kClassifierFormulaEntry);
        return module.Complete() ? fn : nullptr;
    }();
    return entry;
}

}  // namespace

// Throws std::runtime_error for every failure found here, so a returned false is a real answer.
// The text is checked before FormulaEntry is called, so a malformed shape is reported without
// opening the module.
bool EvaluateClassifierFormula(const std::string& text, const ClassifierVariables& v) {
    CheckShape(text);
    const std::string formula = Unbracket(text);
    const ClassifierFormulaEntry evaluate = FormulaEntry();
    if (!evaluate) throw std::runtime_error("the formula evaluator cannot be loaded");
    // The order is the contract with the module, which matches values to names by position alone;
    // a swap would compile and give wrong answers.
    const double values[6] = {v.totalSessionTime, double(v.longestLivedAge), double(v.totalSessions),
                              v.isPaidUser ? 1.0 : 0.0, v.isFreemiumUser ? 1.0 : 0.0, v.isExplorer ? 1.0 : 0.0};
    char error[512] = {0};
    const int result = evaluate(formula.c_str(), values, error, sizeof error);
    // A negative result means that the module has put its reason into error; it is thrown on as
    // the message.
    if (result < 0) throw std::runtime_error(error);
    return result == 1;
}

GameServerClassifier GameServerClassifier::FromJson(const nlohmann::json& j) {
    GameServerClassifier c;
    // Anything but an object gives a record with its initial values, not an error.
    if (!j.is_object()) return c;
    constexpr const char* kRecord = "Classifier";
    json_fields::Read(j, kRecord, "expression", c.expression);
    json_fields::Read(j, kRecord, "observe_expression", c.observe_expression);
    json_fields::Read(j, kRecord, "tier", c.tier);
    json_fields::Read(j, kRecord, "language", c.language);
    return c;
}

std::optional<GameServerClassifier> GameServerClassifier::Parse(const std::string& json) {
    // The last argument turns parse exceptions off; bad text comes back as a discarded value,
    // tested below.
    auto j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return FromJson(j);
}

// False has two meanings that callers tell apart by error: unset when the formula itself said no,
// set when it was missing or could not be evaluated. Only expression is used here, not
// observe_expression.
bool GameServerClassifier::CanUserPlay(const IGameStatisticsProvider& statistics, std::optional<std::string>& error,
                                       const IFeatureCombo* featureCombo) const {
    // Clears a message left from an earlier call, which would otherwise look like a failure of
    // this one.
    error.reset();
    try {
        if (!expression) throw std::runtime_error("the formula is missing");
        ClassifierVariables v;
        v.totalSessionTime = statistics.totalSessionTime();
        v.longestLivedAge = statistics.longestLivedAge();
        v.totalSessions = statistics.totalSessions();
        // Without a feature combo, isExplorer keeps its initial value.
        if (featureCombo) v.isExplorer = featureCombo->IsAccessible(FeatureId::kExplorer);
        return EvaluateClassifierFormula(*expression, v);
    } catch (const std::exception& e) {
        error = e.what();
    }
    engine::LogError("GameServerClassifier.CanUserPlay failed due to exception: " + *error);
    return false;
}

}  // namespace game

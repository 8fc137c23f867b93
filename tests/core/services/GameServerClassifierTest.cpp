/*
 * Runs classifier formulas against a fixed set of play statistics and checks both the verdict and
 * the way a failure is reported. A stub provider supplies the numbers, and a table pairs each
 * formula with its expected verdict and failure flag. CanUserPlay returns false both for a formula
 * that evaluates to false and for one that cannot be evaluated, so the error argument and the
 * Error log line are what tell the two apart. The second test covers an absent expression, parsing
 * from JSON and the length limit.
 */
#include "core/services/GameServerClassifier.h"

#include <gtest/gtest.h>

#include "engine/Log.h"

namespace {

// The rows also use names that are not overridden here: they expect isExplorer to be true, and
// isPaidUser and isFreemiumUser to be false.
struct Stats : game::IGameStatisticsProvider {
    double totalSessionTime() const override { return 3600.5; }
    float longestLivedAge() const override { return 40; }
    int32_t totalSessions() const override { return 5; }
};

TEST(GameServerClassifierTest, FormulasOverThePlayStatistics) {
    struct Row {
        std::string formula;
        bool result;
        // A row that sets this also has result false, because a failed evaluation denies play.
        bool fails;
    } rows[] = {
        {"true", true, false},
        {"TRUE", true, false},
        {"false", false, false},
        {"isExplorer", true, false},
        {"isPaidUser", false, false},
        {"totalSessions >= 3", true, false},
        {"totalSessions>=6", false, false},
        {"totalSessions > 3 && longestLivedAge < 30", false, false},
        {"(totalSessionTime >= 3600) or isFreemiumUser", true, false},
        {"not isPaidUser and totalSessions == 5", true, false},
        {"!(isPaidUser || isFreemiumUser)", true, false},
        {"totalSessions * 2 - 1 == 9 && totalSessions % 2 != 0", true, false},
        {"-totalSessions < 0", true, false},
        {"isExplorer == true", true, false},
        {"totalSessions <> 5", false, false},
        {"1.5e1 > totalSessions", true, false},
        {"[totalSessions] = 5 AND NOT [isPaidUser]", true, false},
        {"isPaidUser Or isExplorer", true, false},
        {"[totalSessions", false, true},
        {"[total Sessions] > 1", false, true},
        // failures: false with the log line
        {"", false, true},
        {"totalSessions + 1", false, true},
        {"totalSessions", false, true},
        {"foo > 1", false, true},
        {"isExplorer + 1 > 0", false, true},
        {"isExplorer < 2", false, true},
        {"isExplorer == 1", false, true},
        {"totalSessions > ", false, true},
        {"(true", false, true},
        {"true ? 1 : 0", false, true},
        {"1, true", false, true},
        {"sin(1) > 0", false, true},
        {"totalSessions = 3", false, false},
        {std::string(10000, '(') + "true" + std::string(10000, ')'), false, true},
        {std::string(60, '(') + "true" + std::string(60, ')'), true, false},
        {std::string(65, '(') + "true" + std::string(65, ')'), false, true},
    };
    Stats stats;
    // With 5 sessions, "totalSessions * 2 - 1 == 9 && totalSessions % 2 != 0" gives 9 == 9 and 1
    // != 0, so true. The last rows bracket the nesting limit: 60 parentheses evaluate, 65 fail.
    for (auto& r : rows) {
        // A fresh capture for each row keeps an Error line from one failing formula out of the
        // next row's check.
        engine::LogCapture log;
        game::GameServerClassifier c;
        c.expression = r.formula;
        std::optional<std::string> error;
        // The message is cut to 80 characters because one formula is over 20000 long.
        EXPECT_EQ(c.CanUserPlay(stats, error), r.result) << r.formula.substr(0, 80);
        EXPECT_EQ(error.has_value(), r.fails) << r.formula.substr(0, 80);
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "GameServerClassifier.CanUserPlay failed due to exception: "),
                  r.fails)
            << r.formula.substr(0, 80);
    }
}

TEST(GameServerClassifierTest, AMissingFormulaAndTheJsonForm) {
    engine::LogCapture log;
    Stats stats;
    game::GameServerClassifier none;
    std::optional<std::string> error;
    EXPECT_FALSE(none.CanUserPlay(stats, error));
    EXPECT_TRUE(error);
    EXPECT_TRUE(log.Contains("GameServerClassifier.CanUserPlay failed due to exception: "));

    auto c = game::GameServerClassifier::Parse(
        R"({"expression": "totalSessions >= 0", "observe_expression": "true", "tier": "x", "language": "en"})");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->tier, 0);  // mistyped: the default
    EXPECT_EQ(c->language.value_or(""), "en");
    // error still holds the text of the failed call above, so the check after this one also shows
    // that a successful call clears it.
    EXPECT_TRUE(c->CanUserPlay(stats, error));
    EXPECT_FALSE(error);
    // Valid JSON that is not an object is refused just like text that is not JSON.
    EXPECT_FALSE(game::GameServerClassifier::Parse("[1]"));
    EXPECT_FALSE(game::GameServerClassifier::Parse("{bad"));
    // Four characters over the limit.
    const std::string tooLong = "true" + std::string(game::GameServerClassifier::kMaxFormulaLength, ' ');
    EXPECT_THROW(game::EvaluateClassifierFormula(tooLong, {}), std::runtime_error);
}

}  // namespace

// The classifier's formula evaluator, built as a module of its own: muParser (and the OpenMP runtime it is
// built with) is mapped only when the first server classifier is evaluated, not with the program.
#include "core/services/ClassifierFormula.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>

#include <muParserBase.h>

namespace {

// The formula is evaluated twice by the same grammar: once over types (every value is kNumber or kBoolean, and
// an operator given the wrong types throws), then over values. muParser knows only numbers; the first pass is
// what tells a boolean result from a number.
constexpr double kNumber = 1, kBoolean = 2;

// Leaves muParser's evaluation as a std::runtime_error, which the entry function turns into -1 and
// a reason.
[[noreturn]] void TypeError(const char* what) { throw std::runtime_error(std::string("type mismatch: ") + what); }

// The operators of the type pass: operands and results are kinds, not amounts. For "totalSessions
// > 5 && isPaidUser", Gt(1, 1) gives 2 and And(2, 2) gives 2, a boolean; "totalSessions &&
// isPaidUser" calls And(1, 2) and throws. Each name here needs its twin in ValueOps, because
// FormulaParser is built over both.
struct TypeOps {
    static double Arith(double a, double b) {
        if (a != kNumber || b != kNumber) TypeError("arithmetic needs numbers");
        return kNumber;
    }
    static double Order(double a, double b) {
        if (a != kNumber || b != kNumber) TypeError("an ordering needs numbers");
        return kBoolean;
    }
    // Two booleans may be compared as well as two numbers, but "isPaidUser == 1" mixes the kinds
    // and throws; "isPaidUser == true" passes.
    static double Equal(double a, double b) {
        if (a != b) TypeError("an equality needs two values of one kind");
        return kBoolean;
    }
    static double Logic(double a, double b) {
        if (a != kBoolean || b != kBoolean) TypeError("a logical operator needs booleans");
        return kBoolean;
    }
    static double Not(double a) {
        if (a != kBoolean) TypeError("a negation needs a boolean");
        return kBoolean;
    }
    static double Minus(double a) {
        if (a != kNumber) TypeError("a sign needs a number");
        return kNumber;
    }
    static double Add(double a, double b) { return Arith(a, b); }
    static double Sub(double a, double b) { return Arith(a, b); }
    static double Mul(double a, double b) { return Arith(a, b); }
    static double Div(double a, double b) { return Arith(a, b); }
    static double Mod(double a, double b) { return Arith(a, b); }
    static double Lt(double a, double b) { return Order(a, b); }
    static double Le(double a, double b) { return Order(a, b); }
    static double Gt(double a, double b) { return Order(a, b); }
    static double Ge(double a, double b) { return Order(a, b); }
    static double Eq(double a, double b) { return Equal(a, b); }
    static double Ne(double a, double b) { return Equal(a, b); }
    static double And(double a, double b) { return Logic(a, b); }
    static double Or(double a, double b) { return Logic(a, b); }
    // The amount is dropped, since any literal counts as a number in this pass.
    static constexpr double Literal(double) { return kNumber; }
    static constexpr double kTrue = kBoolean, kFalse = kBoolean;
};

// The operators of the value pass, with booleans as 0 and 1. They check no types, so they rely on
// the type pass having accepted the same formula first.
struct ValueOps {
    static double Add(double a, double b) { return a + b; }
    static double Sub(double a, double b) { return a - b; }
    static double Mul(double a, double b) { return a * b; }
    // Division by zero does not fail: with IEEE doubles 5 / 0 is infinity, and 5 % 0 below is NaN,
    // which makes every comparison false except "!=".
    static double Div(double a, double b) { return a / b; }
    // fmod keeps fractions and takes the sign of the left operand: 7.5 % 2 is 1.5 and -7 % 3 is
    // -1.
    static double Mod(double a, double b) { return std::fmod(a, b); }
    static double Lt(double a, double b) { return a < b; }
    static double Le(double a, double b) { return a <= b; }
    static double Gt(double a, double b) { return a > b; }
    static double Ge(double a, double b) { return a >= b; }
    static double Eq(double a, double b) { return a == b; }
    static double Ne(double a, double b) { return a != b; }
    // Both operands are already evaluated when this is called, so the right side is not skipped
    // when the left one is false.
    static double And(double a, double b) { return a != 0 && b != 0; }
    static double Or(double a, double b) { return a != 0 || b != 0; }
    static double Not(double a) { return a == 0; }
    static double Minus(double a) { return -a; }
    static constexpr double Literal(double v) { return v; }
    static constexpr double kTrue = 1, kFalse = 0;
};

// A decimal number literal (digits, an optional fraction and exponent); no sign, no inf or nan.
template <typename Ops>
int ReadNumber(const mu::char_type* text, int* pos, mu::value_type* value) {
    // muParser calls this where a value may stand; 0 means "no number here", and 1 that *pos has
    // moved past it. On "2.5e1+3" it moves 5 characters, yields 25 and leaves the "+" to the
    // operators.
    const char* b = text;
    // strtod alone would also take leading spaces, a sign, "inf" and "nan"; this test refuses them
    // first. The cast matters because isdigit is undefined for negative char values.
    if (!(std::isdigit(uint8_t(b[0])) || (b[0] == '.' && std::isdigit(uint8_t(b[1]))))) return 0;
    char* end = nullptr;
    const double v = std::strtod(b, &end);
    // A literal too large for a double, such as 1e999, becomes infinity and is refused.
    if (end == b || !std::isfinite(v)) return 0;
    *pos += int(end - b);
    *value = Ops::Literal(v);
    return 1;
}

// One grammar for both passes: only the callbacks and constants come from Ops, so a formula is
// parsed the same way over types and over values.
template <typename Ops>
class FormulaParser : public mu::ParserBase {
public:
    FormulaParser() {
        // Must come before InitOprt: while the built-in operators are on, muParser refuses to
        // define operators of the same names.
        EnableBuiltInOprt(false);
        // The character sets come first because muParser checks the name of each constant and
        // operator against them. These virtual calls reach the overrides below, as this class is
        // the one under construction.
        InitCharSets();
        InitFun();
        InitConst();
        InitOprt();
        AddValIdent(&ReadNumber<Ops>);
    }

protected:
    void InitCharSets() override {
        DefineNameChars("0123456789_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
        // Letters are included so that words such as "and" can be operators; a new operator needs
        // its characters here.
        DefineOprtChars("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+-*/%<>=!&|");
        // Holds just the characters of "-", "!" and the three spellings of "not"; another prefix
        // operator would need its own added.
        DefineInfixOprtChars("-!notNOT");
    }
    // No functions are defined, so a formula such as "sin(1) > 0" fails to parse.
    void InitFun() override {}
    void InitConst() override {
        for (const char* t : {"true", "True", "TRUE"}) DefineConst(t, Ops::kTrue);
        for (const char* f : {"false", "False", "FALSE"}) DefineConst(f, Ops::kFalse);
    }
    // From loosest to tightest: or, and, comparisons, sums, products. Equality and ordering share
    // one level. A single "=" compares, since the grammar has no assignment.
    void InitOprt() override {
        DefineOprt("||", &Ops::Or, mu::prLOR);
        for (const char* w : {"or", "Or", "OR"}) DefineOprt(w, &Ops::Or, mu::prLOR);
        DefineOprt("&&", &Ops::And, mu::prLAND);
        for (const char* w : {"and", "And", "AND"}) DefineOprt(w, &Ops::And, mu::prLAND);
        DefineOprt("==", &Ops::Eq, mu::prCMP);
        DefineOprt("=", &Ops::Eq, mu::prCMP);
        DefineOprt("!=", &Ops::Ne, mu::prCMP);
        DefineOprt("<>", &Ops::Ne, mu::prCMP);
        DefineOprt("<", &Ops::Lt, mu::prCMP);
        DefineOprt("<=", &Ops::Le, mu::prCMP);
        DefineOprt(">", &Ops::Gt, mu::prCMP);
        DefineOprt(">=", &Ops::Ge, mu::prCMP);
        DefineOprt("+", &Ops::Add, mu::prADD_SUB);
        DefineOprt("-", &Ops::Sub, mu::prADD_SUB);
        DefineOprt("*", &Ops::Mul, mu::prMUL_DIV);
        DefineOprt("/", &Ops::Div, mu::prMUL_DIV);
        DefineOprt("%", &Ops::Mod, mu::prMUL_DIV);
        // The sign and the binary "-" above are separate entries; muParser chooses by position.
        DefineInfixOprt("-", &Ops::Minus, mu::prINFIX, false);
        DefineInfixOprt("!", &Ops::Not, mu::prINFIX, false);
        // Binds tighter than the logical words: "not isPaidUser and isExplorer" negates only
        // isPaidUser.
        for (const char* w : {"not", "Not", "NOT"}) DefineInfixOprt(w, &Ops::Not, mu::prINFIX, false);
    }
};

// Parses and evaluates the formula with one set of operators; a syntax error or a failing operator
// leaves as an exception. DefineVar keeps the address of each variable, so vars must live until
// the last Eval.
template <typename Ops>
double Run(const std::string& formula, double vars[6]) {
    FormulaParser<Ops> p;
    // The position in this list ties a name to its slot in vars; the kinds in the entry function
    // and the values from the client follow the same order.
    static const char* const kNames[6] = {"totalSessionTime", "longestLivedAge", "totalSessions",
                                          "isPaidUser",       "isFreemiumUser",  "isExplorer"};
    for (int i = 0; i < 6; ++i) p.DefineVar(kNames[i], &vars[i]);
    p.SetExpr(formula);
    int results = 0;
    // This first evaluation is only for the number of results; the value is taken from the second
    // one below.
    p.Eval(results);
    if (results != 1) throw std::runtime_error("the formula has more than one value");
    return p.Eval();
}

void Report(const char* reason, char* error, size_t errorSize) {
    // Without this, errorSize - 1 would wrap round to a huge length.
    if (errorSize == 0) return;
    std::strncpy(error, reason, errorSize - 1);
    // strncpy writes no terminator when the reason is cut, so it is set here: a 512-byte buffer
    // holds at most 511 characters.
    error[errorSize - 1] = '\0';
}

}  // namespace

// extern "C" keeps the name unmangled, so that it can be found by the text
// kClassifierFormulaEntry. All failures become -1 here.
extern "C" int hearthgrid_classifier_formula(const char* formula, const double* variables, char* error,
                                             size_t errorSize) {
    try {
        double types[6] = {kNumber, kNumber, kNumber, kBoolean, kBoolean, kBoolean};
        // Also refuses well-typed formulas that yield a number, such as "totalSessions + 1".
        if (Run<TypeOps>(formula, types) != kBoolean) throw std::runtime_error("the formula's value is not a boolean");
        // Copied because muParser takes pointers to non-const variables while the caller's array
        // is const.
        double values[6];
        for (int i = 0; i < 6; ++i) values[i] = variables[i];
        return Run<ValueOps>(formula, values) != 0 ? 1 : 0;
    } catch (const mu::ParserError& e) {
        Report(e.GetMsg().c_str(), error, errorSize);
    } catch (const std::exception& e) {
        Report(e.what(), error, errorSize);
    }
    return -1;
}

// A lookup by name checks no types, so a changed signature is caught here, at compile time.
static_assert(std::is_same_v<decltype(&hearthgrid_classifier_formula), game::ClassifierFormulaEntry>,
              "the module's entry has the type the client looks it up by");

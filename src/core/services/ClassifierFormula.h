#pragma once
// The classifier formula's evaluator is a module of its own (ClassifierFormulaModule.cpp, built beside the
// program as kClassifierFormulaModule), opened when the first formula is evaluated: it carries muParser and the
// OpenMP runtime muParser is built with, which no start needs.
#include <cstddef>

namespace game {

inline constexpr const char* kClassifierFormulaModule = "libhearthgrid_formula.so";
inline constexpr const char* kClassifierFormulaEntry = "hearthgrid_classifier_formula";

// Evaluates a formula whose shape is checked and whose bracketed names are unbracketed, over the six variables in
// the order totalSessionTime, longestLivedAge, totalSessions, isPaidUser, isFreemiumUser, isExplorer (booleans
// as 0 or 1): 1 when its value is true, 0 when false, -1 when it fails, with the reason in `error` (cut to
// errorSize - 1 characters).
using ClassifierFormulaEntry = int (*)(const char* formula, const double* variables, char* error, size_t errorSize);

}  // namespace game

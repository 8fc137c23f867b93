/*
 * Writes lines while their bytes fit the budget, then counts the rest.
 */
#include "core/LogBudget.h"

#include <string>

namespace game {

LogBudget::LogBudget(std::string_view what, size_t bytes) : m_what(what), m_left(bytes) {}

LogBudget::~LogBudget() {
    if (m_leftOut > 0)
        engine::LogWarning(std::to_string(m_leftOut) + " more log lines of " + std::string(m_what) + " were left out.");
}

void LogBudget::Log(engine::LogLevel level, std::string_view text) {
    if (text.size() <= m_left) {
        m_left -= text.size();
        engine::WriteLog(level, text);
        return;
    }
    if (m_leftOut++ == 0) {
        // Closes the budget at the first line that does not fit: with 10 bytes left, a 20-byte
        // line also shuts out a later 5-byte one.
        m_left = 0;
        engine::LogWarning("Further log lines of " + std::string(m_what) + " are left out.");
    }
}

}  // namespace game

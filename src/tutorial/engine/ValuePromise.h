#pragma once
// A promise with a value: resolves at most once and never rejects; then-steps run when it resolves (at once
// when it already has). Objects and players travel as weak handles, so a step that runs after the object has
// gone reads none instead of a freed instance.
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace game {

template <typename T>
class ValuePromise {
public:
    using Ptr = std::shared_ptr<ValuePromise>;
    static Ptr Make() { return std::make_shared<ValuePromise>(); }
    static Ptr Resolved(T value) {
        auto p = Make();
        p->Resolve(std::move(value));
        return p;
    }

    // A second resolve is ignored.
    void Resolve(T value) {
        if (m_value) return;
        m_value = std::move(value);
        auto steps = std::move(m_steps);
        m_steps.clear();
        for (auto& step : steps) step(*m_value);
    }
    bool resolved() const { return m_value.has_value(); }
    // The value once resolved.
    const T& value() const { return *m_value; }

    ValuePromise& Then(std::function<void(const T&)> step) {
        if (m_value)
            step(*m_value);
        else
            m_steps.push_back(std::move(step));
        return *this;
    }

private:
    std::optional<T> m_value;
    std::vector<std::function<void(const T&)>> m_steps;
};

}  // namespace game

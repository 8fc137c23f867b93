#pragma once
// What an instance pool copies: anything that can build a fresh instance of itself. Object templates, their
// prototypes and the ground tile template are pool templates; pools are keyed by the template's identity.
#include <functional>
#include <memory>
#include <string>

#include "engine/Object.h"

namespace game {

// Shared from itself: an instance may keep its template alive for the parts it makes later.
class PoolTemplate : public std::enable_shared_from_this<PoolTemplate> {
public:
    using Builder = std::function<engine::GameObject*(engine::GameObject* parent)>;

    PoolTemplate() = default;
    PoolTemplate(std::string name, Builder builder) : m_name(std::move(name)), m_builder(std::move(builder)) {}
    virtual ~PoolTemplate() = default;
    PoolTemplate(const PoolTemplate&) = default;
    PoolTemplate& operator=(const PoolTemplate&) = default;

    const std::string& name() const { return m_name; }
    void SetName(std::string n) { m_name = std::move(n); }
    // A new copy (a root of the active scene when parent is null).
    virtual engine::GameObject* Instantiate(engine::GameObject* parent = nullptr) const {
        return m_builder ? m_builder(parent) : nullptr;
    }

private:
    std::string m_name;
    Builder m_builder;
};

}  // namespace game

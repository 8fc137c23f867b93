#pragma once
// A lesson's then-chain: elements run one after another, each starting when the one before it has resolved.
// An element returns the promise it resolves with, or none when it is done at once (a spoken line, a walk
// that is not awaited). An element that raises stops the chain where it stands: the error is logged and no
// later element runs. There is no time-out: an element that never resolves holds the chain there.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Timers.h"
#include "engine/Log.h"

namespace game {

class LessonChain {
public:
    using Element = std::function<std::shared_ptr<Promise>()>;

    LessonChain& Then(Element element) {
        m_elements.push_back(std::move(element));
        return *this;
    }
    size_t size() const { return m_elements.size(); }

    // Starts the first element at once; `alive` is asked before every later element (false ends the chain
    // quietly, as when the lesson's scene is gone). The result resolves after the last element.
    std::shared_ptr<Promise> Start(std::function<bool()> alive) {
        auto run = std::make_shared<Run>();
        run->elements = std::move(m_elements);
        run->alive = std::move(alive);
        run->done = Promise::Make();
        m_elements.clear();
        Next(run);
        return run->done;
    }

private:
    struct Run {
        std::vector<Element> elements;
        std::function<bool()> alive;
        std::shared_ptr<Promise> done;
        size_t next = 0;
    };

    static void Next(const std::shared_ptr<Run>& run) {
        // Elements done at once follow in this loop, not by recursion.
        while (run->next < run->elements.size()) {
            if (run->alive && !run->alive()) return;
            const size_t index = run->next++;
            std::shared_ptr<Promise> waiting;
            try {
                waiting = run->elements[index]();
            } catch (const std::exception& e) {
                engine::LogError("tutorial: the lesson stopped at element " + std::to_string(index + 1) + ": " +
                                 e.what());
                return;
            }
            if (waiting && !waiting->resolved()) {
                // The run stays alive through the element it waits on.
                waiting->Then([run] { Next(run); });
                return;
            }
        }
        run->done->Resolve();
    }

    std::vector<Element> m_elements;
};

}  // namespace game

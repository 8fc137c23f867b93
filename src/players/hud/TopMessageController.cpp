/*
 * Shows one line of text from two queues, driven by a single endless routine, Run. Timed messages
 * come first: each fades in, stays for its seconds and fades out. A permanent message pulses until
 * another permanent entry follows it or a timed one interrupts it. The push methods only add to
 * the queues; Run picks the entries up when it next looks.
 */
#include "players/hud/TopMessageController.h"

#include <cfloat>
#include <cmath>

#include "engine/Engine.h"

namespace game {

namespace {

float FrameTime() { return engine::Engine::Current().time().deltaTime(); }

}  // namespace

TopMessageController::TopMessageController(engine::Component& owner, engine::GameObject* line) : m_owner(owner) {
    m_topMsgGO = engine::Ref<engine::GameObject>(line);
    if (line) {
        m_topCG = engine::Ref<engine::ui::CanvasGroup>(line->GetComponentInChildren<engine::ui::CanvasGroup>(true));
        m_topMsgTxt = engine::Ref<engine::ui::Text>(line->GetComponentInChildren<engine::ui::Text>(true));
    }
    Reset();
}

// The routine's frame uses this object, so it must not be resumed after destruction.
TopMessageController::~TopMessageController() {
    if (m_run) m_run->stopped = true;
}

void TopMessageController::PushTimedMessage(const std::string& text, float seconds) {
    m_timedMsgQueue.emplace_back(text, seconds);
}

void TopMessageController::SetPermanentMessage(std::optional<std::string> text) {
    m_permanentMsgQueue.push_back(std::move(text));
}

// Run begins by hiding the line, so restarting it also clears whatever was on screen.
void TopMessageController::Reset() {
    m_permanentMsgQueue.clear();
    m_timedMsgQueue.clear();
    if (m_run) m_owner.StopRoutine(m_run);
    m_run = m_owner.StartRoutine(Run());
}

void TopMessageController::Stop() {
    m_permanentMsgQueue.clear();
    m_timedMsgQueue.clear();
    if (m_run) m_owner.StopRoutine(m_run);
    m_run.reset();
}
float TopMessageController::alpha() const {
    auto* cg = m_topCG.get();
    return cg ? cg->alpha : 0;
}

void TopMessageController::SetAlpha(float a) {
    if (auto* cg = m_topCG.get()) cg->alpha = a;
}

engine::Routine TopMessageController::SetText(std::optional<std::string> text) {
    auto* go = m_topMsgGO.get();
    if (text) {
        if (auto* t = m_topMsgTxt.get()) t->text = *text;
        if (go && !go->activeSelf()) {
            SetAlpha(0);
            go->SetActive(true);
        }
        while (alpha() < 1) {
            // Alpha changes by 5 per second, so a full fade takes about 0.2 seconds.
            SetAlpha(alpha() + 5 * FrameTime());
            co_await engine::NextFrame();
        }
        SetAlpha(1);
    } else {
        while (alpha() > FLT_MIN) {
            SetAlpha(alpha() - 5 * FrameTime());
            co_await engine::NextFrame();
        }
        SetAlpha(0);
        // Fetched again because the object may have been destroyed during the waits.
        if (go = m_topMsgGO.get(); go) go->SetActive(false);
    }
}

engine::Routine TopMessageController::Run() {
    SetAlpha(0);
    if (auto* go = m_topMsgGO.get()) go->SetActive(false);
    for (;;) {
        if (!m_timedMsgQueue.empty()) {
            // A copy, since the queue can change during the waits below. The entry stays queued
            // until its fade-out ends, and the pop first checks that the queue wasn't emptied
            // meanwhile.
            const auto front = m_timedMsgQueue.front();
            co_await SetText(front.first);
            co_await engine::Seconds(front.second);
            co_await SetText(std::nullopt);
            if (!m_timedMsgQueue.empty()) m_timedMsgQueue.pop_front();
        } else if (!m_permanentMsgQueue.empty()) {
            // An empty entry only serves to end the message before it, so it is dropped here
            // without showing anything.
            if (!m_permanentMsgQueue.front()) {
                m_permanentMsgQueue.pop_front();
                continue;
            }
            co_await SetText(*m_permanentMsgQueue.front());
            const double start = engine::Engine::Current().time().time();
            for (;;) {
                const double t = engine::Engine::Current().time().time() - start;
                // The cosine swings alpha between 0.2 and 1, about once every 1.26 seconds. It
                // starts at 1, where the fade-in ended, so there is no jump.
                SetAlpha(float((std::cos(5 * t) + 1) * 0.4 + 0.2));
                if (m_permanentMsgQueue.size() > 1) {
                    m_permanentMsgQueue.pop_front();
                    break;
                }
                // Leaves without a pop, so the permanent message returns once the timed ones are
                // done.
                if (!m_timedMsgQueue.empty()) break;
                co_await engine::NextFrame();
            }
            co_await SetText(std::nullopt);
        } else {
            // With both queues empty this wait is what gives control back; without it the loop
            // would never yield.
            co_await engine::NextFrame();
        }
    }
}

}  // namespace game

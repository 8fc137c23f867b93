/*
 * Fades images in and out with one routine per image, kept in a table by the image's address. The
 * reference stored beside each routine tells whether the image still exists, and the routine ends
 * by itself once that reference is empty.
 */
#include "core/Blink.h"

#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "core/Timers.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Graphic.h"

namespace game {

namespace {

std::map<engine::ui::Graphic*, std::pair<engine::Ref<engine::ui::Graphic>, std::shared_ptr<engine::RoutineState>>>& Blinks() {
    static std::map<engine::ui::Graphic*, std::pair<engine::Ref<engine::ui::Graphic>, std::shared_ptr<engine::RoutineState>>> m;
    return m;
}

engine::Routine BlinkRoutine(engine::Ref<engine::ui::Graphic> image) {
    while (auto* g = image.get()) {
        // A triangle wave with a period of 2: time 0.25 gives alpha 0.25, and time 1.75 gives 2 -
        // 1.75 = 0.25 again.
        const double t = std::fmod(engine::GetTime().time(), 2.0);
        g->color.a = float(t <= 1.0 ? t : 2.0 - t);
        co_await engine::NextFrame();
    }
}

}  // namespace

void Utilities::Color::Blink(engine::ui::Graphic* image) {
    if (!image) return;
    auto& m = Blinks();
    // An entry with an empty reference is left from a destroyed image whose address may be in use
    // again, so it is overwritten instead of reported.
    if (auto it = m.find(image); it != m.end() && it->second.first) {
        engine::LogError("Utilities.Color.Blink: the image already blinks.");
        return;
    }
    engine::Ref<engine::ui::Graphic> ref(image);
    m[image] = {ref, StaticRoutines::StartRoutine(BlinkRoutine(ref))};
}

void Utilities::Color::StopBlink(engine::ui::Graphic* image) {
    auto& m = Blinks();
    auto it = m.find(image);
    if (it == m.end()) {
        engine::LogError("Utilities.Color.StopBlink: the image does not blink.");
        return;
    }
    if (it->second.first && it->second.second) StaticRoutines::StopRoutine(it->second.second);
    m.erase(it);
}

bool Utilities::Color::IsBlinking(engine::ui::Graphic* image) {
    auto it = Blinks().find(image);
    return it != Blinks().end() && it->second.first;
}

}  // namespace game

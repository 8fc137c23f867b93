/*
 * Loads a recording into a queue and hands its records out in list order as the engine clock
 * reaches their time stamps. PlaybackStart sets the clock offset, and Update then removes due
 * records from the front and passes them to the callback. A pause record stays at the front until
 * ResumePause removes it and shifts the offset, so that the time spent paused does not count.
 */
#include "net/MessagePlaybackDevice.h"

#include <nlohmann/json.hpp>

#include "net/RemoteIOController.h"
#include "engine/Engine.h"
#include "engine/JsonNumbers.h"
#include "engine/Log.h"

namespace game {

bool MessagePlaybackDevice::LoadJsonRecording(const std::string& json) {
    try {
        const auto j = nlohmann::json::parse(json);
        // Built aside and moved in only once complete, so a bad record never leaves half a
        // recording; on failure the earlier records are dropped too.
        std::vector<Records> recs;
        for (const auto& r : j.at("recs")) {
            Records rec;
            auto time = engine::JsonFloat(r.at("time"));
            if (!time) throw std::out_of_range("time out of range");
            rec.time = *time;
            for (const auto& b : r.at("bytes")) {
                auto v = engine::JsonWholeNumber(b, 0, 255);
                if (!v) throw std::out_of_range("byte value out of range");
                rec.bytes.push_back(static_cast<char>(*v));
            }
            // The action is optional: absent or not a string, it stays empty and the record plays
            // as a message.
            if (auto it = r.find("action"); it != r.end() && it->is_string()) rec.action = it->get<std::string>();
            recs.push_back(std::move(rec));
        }
        m_recs = std::move(recs);
        return true;
    } catch (const std::exception&) {
        engine::LogError("Fail to load json recording");
        m_recs.clear();
        return false;
    }
}

std::string MessagePlaybackDevice::SaveJsonRecording(const std::vector<Records>& records) {
    nlohmann::json recs = nlohmann::json::array();
    for (const auto& r : records) {
        std::vector<int> bytes;
        // Read as unsigned so that byte 0xE9 is saved as 233, not -23, which the loader's 0 to 255
        // check would reject.
        for (unsigned char c : r.bytes) bytes.push_back(c);
        recs.push_back({{"time", r.time}, {"bytes", bytes}, {"action", r.action}});
    }
    return nlohmann::json{{"recs", recs}}.dump();
}

void MessagePlaybackDevice::PlaybackStart() {
    m_playback = true;
    m_timeOffset = static_cast<float>(engine::GetTime().time());
}

void MessagePlaybackDevice::ResumePause() {
    if (!m_paused) return;
    m_paused = false;
    if (!m_recs.empty()) m_recs.erase(m_recs.begin());
    // Makes the next record due at once and keeps the later gaps: resumed at clock 50 with a next
    // time of 12, the offset is 38, and a record at 15 follows three seconds later.
    if (!m_recs.empty()) m_timeOffset = static_cast<float>(engine::GetTime().time()) - m_recs.front().time;
}

void MessagePlaybackDevice::Update() {
    if (!m_playback || m_recs.empty()) return;
    const float now = static_cast<float>(engine::GetTime().time()) - m_timeOffset;
    while (!m_recs.empty()) {
        if (m_recs.front().time > now) return;
        if (m_recs.front().action == kPauseAction) {
            if (!m_paused) {
                // Set before the callback, so the callback runs once per pause and may itself call
                // ResumePause; replay then goes on at the next Update.
                m_paused = true;
                if (m_pauseCB) m_pauseCB();
            }
            return;
        }
        // Taken out of the queue before the callback runs, so the callback can replace the records
        // without invalidating this one.
        const Records rec = std::move(m_recs.front());
        m_recs.erase(m_recs.begin());
        if (m_playbackCB) m_playbackCB(RemoteIOController::AsciiText(rec.bytes), rec.bytes);
    }
}

}  // namespace game

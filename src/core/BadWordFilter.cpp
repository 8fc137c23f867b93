/*
 * Finds and masks listed words in a text. Contains and Filter fold the text to lower case and
 * search it for the words that List supplies, which were folded the same way when read. List fills
 * a cache on first use of a name, so changed word data shows only after ResetInstance, which also
 * ends the life of references obtained from instance().
 */
#include "core/BadWordFilter.h"

#include <memory>

#include "core/CultureManager.h"
#include "engine/Engine.h"
#include "engine/Localization.h"
#include "engine/Utf8.h"

namespace game {

namespace {

std::unique_ptr<BadWordFilter>& Instance() {
    static std::unique_ptr<BadWordFilter> instance;
    return instance;
}

// Lower-cases the Latin letters only, so that byte positions stay those of the original text.
std::string Fold(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

}  // namespace

BadWordFilter& BadWordFilter::instance() {
    auto& i = Instance();
    if (!i) i = std::make_unique<BadWordFilter>();
    return *i;
}

void BadWordFilter::ResetInstance() { Instance().reset(); }

// An unknown language code has an empty full name, which leaves the global list alone.
std::vector<std::string> BadWordFilter::ListsForLanguage(const std::string& languageCode) {
    std::vector<std::string> lists;
    const std::string name = CultureManager::GetFullLanguageName(languageCode);
    if (!name.empty()) lists.push_back(name);
    lists.emplace_back(kGlobalList);
    return lists;
}

std::vector<std::string> BadWordFilter::AllLists() {
    std::vector<std::string> lists{kGlobalList};
    for (const auto& [code, name] : engine::Localization::KnownLanguages()) {
        (void)name;
        lists.push_back(CultureManager::GetFullLanguageName(code));
    }
    return lists;
}

// The result is cached even when it is empty, so a missing resource is looked for once. Map nodes
// do not move, so the returned reference survives later insertions.
const std::vector<std::string>& BadWordFilter::List(const std::string& name) {
    auto it = m_lists.find(name);
    if (it != m_lists.end()) return it->second;
    std::vector<std::string> words;
    // A name that is empty or holds a slash or two dots gets an empty list without any lookup.
    if (!name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos) {
        if (auto text = engine::Engine::Current().resources().FindFileQuiet("BadWords/" + name)) {
            if (auto body = engine::Engine::Current().resources().LoadText("BadWords/" + name)) {
                size_t pos = 0;
                while (pos <= body->size()) {
                    // The last line may lack a line break: the search then gives npos, which is
                    // cut to the text's size, and end + 1 ends the loop.
                    const size_t end = std::min(body->find('\n', pos), body->size());
                    const std::string word = Trim(body->substr(pos, end - pos));
                    // An empty word must not get in, since it would be found in every text.
                    if (!word.empty() && word[0] != '#' && engine::IsValidUtf8(word)) words.push_back(Fold(word));
                    pos = end + 1;
                }
            }
        }
    }
    return m_lists.emplace(name, std::move(words)).first->second;
}

bool BadWordFilter::Contains(const std::string& text, const std::vector<std::string>& lists) {
    const std::string folded = Fold(text);
    for (const auto& name : lists)
        for (const auto& w : List(name))
            if (folded.find(w) != std::string::npos) return true;
    return false;
}

std::string BadWordFilter::Filter(const std::string& text, const std::vector<std::string>& lists) {
    std::string out = text;
    for (const auto& name : lists) {
        for (const auto& w : List(name)) {
            // One star per character, not per byte: a two-byte "é" becomes a single star.
            const std::string stars(engine::Utf8Length(w), '*');
            std::string folded = Fold(out);
            size_t pos = 0;
            while ((pos = folded.find(w, pos)) != std::string::npos) {
                out.replace(pos, w.size(), stars);
                // Both strings get the same replacement, so that a position found in the folded
                // one stays right in the other even when the length changes.
                folded.replace(pos, w.size(), stars);
                pos += stars.size();
            }
        }
    }
    return out;
}

}  // namespace game

#pragma once
// The bad-word filter: word lists by name (the lower-case full name of a language, such as "english", and
// "_global" for words of every language), each read once from the resource "BadWords/<name>" (one word a line,
// "#" starts a comment line, blank lines skipped; see data/README.md). Matching ignores the case of Latin letters
// and finds a word anywhere in the text; a filtered text has each character of a matched word replaced by "*".
// A list without a resource is empty.
#include <map>
#include <string>
#include <vector>

namespace game {

class BadWordFilter {
public:
    static constexpr const char* kGlobalList = "_global";

    static BadWordFilter& instance();
    // Forgets the lists read so far (tests change the data).
    static void ResetInstance();

    // The lists a speech of a user of that language is filtered with: the language's own and the global one.
    static std::vector<std::string> ListsForLanguage(const std::string& languageCode);
    // Every list: the global one and one per known language.
    static std::vector<std::string> AllLists();

    bool Contains(const std::string& text, const std::vector<std::string>& lists);
    std::string Filter(const std::string& text, const std::vector<std::string>& lists);

    const std::vector<std::string>& List(const std::string& name);

private:
    std::map<std::string, std::vector<std::string>> m_lists;
};

}  // namespace game

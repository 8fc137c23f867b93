/*
 * Turns PO text into lookup tables and answers terms from them. PoCatalog::Parse builds one table
 * from a file's text; Localization reads a language's file the first time that language is asked
 * for and keeps the outcome in m_catalogs, a missing file included. GetTranslation goes through
 * the wanted language, then English, then the term's own text. The lookups by language all pass
 * through Catalog, so a table put in by SetCatalog serves them in the same way as one read from
 * the resources.
 */
#include "engine/Localization.h"

#include <memory>
#include <string_view>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {

namespace {

// Reads one quoted PO string starting at pos (at the opening quote); appends the unescaped text (what came
// before a fault too). The text between escapes is appended a stretch at a time.
bool ReadQuoted(std::string_view line, size_t pos, std::string& out) {
    // Callers pass the result of find('"') unchecked: when the line has no quote, pos is npos,
    // which is past any size, and the line counts as malformed.
    if (pos >= line.size() || line[pos] != '"') return false;
    size_t i = pos + 1;
    for (;;) {
        size_t stop = i;
        while (stop < line.size() && line[stop] != '"' && line[stop] != '\\') ++stop;
        out.append(line.substr(i, stop - i));
        if (stop == line.size()) return false;
        // Only blanks may follow the closing quote. Anything else makes the line malformed, though
        // its text is already in out.
        if (line[stop] == '"') return line.find_first_not_of(" \t\r", stop + 1) == std::string_view::npos;
        if (stop + 1 >= line.size()) return false;
        switch (line[stop + 1]) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            default: out += line[stop + 1]; break;  // \" and \\ and any other: the character itself
        }
        i = stop + 2;
    }
}

std::string_view Trim(std::string_view s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

}  // namespace

// Goes line by line and gathers one entry in ctxt, id and str; field remembers which of them a
// continuation line extends. An entry is stored only when the next one begins or the text ends.
PoCatalog PoCatalog::Parse(const std::string& text, int* malformedLines) {
    PoCatalog cat;
    int bad = 0;
    enum class Field { None, Ctxt, Id, IdPlural, Str, StrOther };
    Field field = Field::None;
    std::string ctxt, id, str, tmp;
    bool haveId = false;
    // Stores the gathered entry and resets the state. The PO header has an empty id and is dropped
    // here, as is a context without an id. A repeated id replaces the earlier one. With context
    // "menu" and id "Play" the key is "menu", the byte 4, then "Play".
    auto flush = [&] {
        if (haveId && !id.empty()) {
            if (ctxt.empty()) cat.m_entries.insert_or_assign(std::move(id), std::move(str));
            else cat.m_entries.insert_or_assign(ctxt + '\x04' + id, std::move(str));
        }
        ctxt.clear();
        id.clear();
        str.clear();
        haveId = false;
        field = Field::None;
    };
    const std::string_view all(text);
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view line = Trim(all.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == '#') {
            if (end == all.size()) break;
            continue;
        }
        // The blank after the word is required: it keeps "msgid" from matching "msgid_plural", and
        // "msgstr" from matching "msgstr[0]", which have branches of their own below.
        auto keyword = [&](std::string_view kw) {
            return line.size() > kw.size() && line.compare(0, kw.size(), kw) == 0 &&
                   (line[kw.size()] == ' ' || line[kw.size()] == '\t');
        };
        if (keyword("msgctxt")) {
            if (haveId) flush();
            field = Field::Ctxt;
            if (!ReadQuoted(line, line.find('"'), ctxt)) ++bad;
        } else if (keyword("msgid")) {
            // A msgctxt comes before its msgid, so haveId is still false at that msgid and the
            // context is kept. It is true only when an earlier entry is waiting to be stored.
            if (haveId) flush();
            field = Field::Id;
            haveId = true;
            if (!ReadQuoted(line, line.find('"'), id)) ++bad;
        } else if (keyword("msgid_plural")) {
            // The plural id is not part of the key, so its text is neither read nor checked.
            field = Field::IdPlural;
        } else if (keyword("msgstr")) {
            field = Field::Str;
            if (!ReadQuoted(line, line.find('"'), str)) ++bad;
        } else if (line.compare(0, 7, "msgstr[") == 0) {
            // Only form 0 is kept as the translation. The other forms are still checked for
            // correct quoting, then dropped.
            const bool first = line.compare(0, 9, "msgstr[0]") == 0;
            field = first ? Field::Str : Field::StrOther;
            tmp.clear();
            if (!ReadQuoted(line, line.find('"'), tmp)) ++bad;
            if (first) str += tmp;
        } else if (line[0] == '"') {
            // Read into tmp first, so that a malformed continuation line adds nothing to the
            // entry; a faulty msgid or msgstr line keeps what came before the fault.
            tmp.clear();
            if (!ReadQuoted(line, 0, tmp)) {
                ++bad;
            } else {
                switch (field) {
                    case Field::Ctxt: ctxt += tmp; break;
                    case Field::Id: id += tmp; break;
                    case Field::Str: str += tmp; break;
                    case Field::IdPlural:
                    case Field::StrOther: break;
                    // A quoted line ahead of the first keyword has no entry to belong to.
                    case Field::None: ++bad; break;
                }
            }
        } else {
            ++bad;
        }
        if (end == all.size()) break;
    }
    // No keyword follows the last entry, so it would be lost without this.
    flush();
    if (malformedLines) *malformedLines = bad;
    return cat;
}

std::optional<std::string> PoCatalog::Find(const std::string& id) const {
    auto it = m_entries.find(id);
    // An empty msgstr is answered like a missing id, which lets GetTranslation move on to English.
    if (it == m_entries.end() || it->second.empty()) return std::nullopt;
    return it->second;
}

Localization& Localization::Current() {
    auto& eng = Engine::Current();
    if (auto* l = eng.GetService<Localization>()) return *l;
    auto l = std::make_shared<Localization>(&eng.resources());
    eng.SetService<Localization>(l);
    return *l;
}

const std::vector<std::pair<std::string, std::string>>& Localization::KnownLanguages() {
    static const std::vector<std::pair<std::string, std::string>> k = {
        {"en", "English"}, {"es", "Spanish"}, {"pt", "Portuguese"}, {"ru", "Russian"}, {"de", "German"},
        {"fr", "French"},  {"zh", "Chinese"}, {"ja", "Japanese"},   {"ko", "Korean"},
    };
    return k;
}

std::optional<std::string> Localization::LanguageNameOf(const std::string& code) {
    for (auto& [c, n] : KnownLanguages())
        if (c == code) return n;
    return std::nullopt;
}

std::optional<std::string> Localization::CodeOfLanguage(const std::string& name) {
    for (auto& [c, n] : KnownLanguages())
        if (n == name) return c;
    return std::nullopt;
}

// Tries the text as a code, then as a name, both matched exactly: "de" and "German" both set "de",
// while "DE" matches neither and sets "en". Whether the language has a table is not looked at.
void Localization::SetCurrentLanguage(const std::string& codeOrName) {
    if (LanguageNameOf(codeOrName))
        m_current = codeOrName;
    else if (auto c = CodeOfLanguage(codeOrName))
        m_current = *c;
    else
        m_current = "en";
}

std::string Localization::currentLanguageName() const { return LanguageNameOf(m_current).value_or("English"); }

// Takes a name and not a code: "German" can be found, "de" cannot. Asking may load the table.
bool Localization::HasLanguage(const std::string& name) const {
    auto code = CodeOfLanguage(name);
    return code && Catalog(*code) != nullptr;
}

// Finds or loads the table of a language. A failed load is stored as an empty optional, so the
// resources are asked once per code. The pointer stays good while other languages are added,
// because a map does not move its elements.
const PoCatalog* Localization::Catalog(const std::string& code) const {
    auto it = m_catalogs.find(code);
    if (it == m_catalogs.end()) {
        std::optional<PoCatalog> cat;
        if (m_resources) {
            const std::string path = "Localization/" + code + ".po";
            if (m_resources->FindFileQuiet(path)) {
                if (auto text = m_resources->LoadText(path)) {
                    int bad = 0;
                    cat = PoCatalog::Parse(*text, &bad);
                    if (bad > 0) LogWarning("Localization table " + path + " has malformed lines");
                }
            }
        }
        it = m_catalogs.emplace(code, std::move(cat)).first;
    }
    return it->second ? &*it->second : nullptr;
}

// Also replaces an outcome already kept. Set before the first lookup of that code, it stops the
// file from being read at all.
void Localization::SetCatalog(const std::string& code, PoCatalog catalog) { m_catalogs[code] = std::move(catalog); }

std::optional<std::string> Localization::FindInLanguage(const std::string& term, const std::string& code) const {
    if (auto* cat = Catalog(code)) return cat->Find(term);
    return std::nullopt;
}

// Cuts up to the first slash only, then drops the notes: "Menu/Play{:verb}" gives "Play", and
// "A/B/C" gives "B/C".
std::string Localization::SourceText(const std::string& term) {
    std::string s = term;
    auto slash = s.find('/');
    if (slash != std::string::npos) s = s.substr(slash + 1);
    // notes in braces with nothing before the colon: "{:male}"
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // The colon must follow the brace directly, so a placeholder such as "{0}" stays in the
        // text. A note that is never closed is copied as it stands.
        if (s[i] == '{' && i + 1 < s.size() && s[i + 1] == ':') {
            auto close = s.find('}', i);
            if (close != std::string::npos) {
                i = close;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

std::string Localization::GetTranslation(const std::string& term, const std::string& code) const {
    const std::string& lang = code.empty() ? m_current : code;
    if (auto t = FindInLanguage(term, lang)) return *t;
    if (lang != "en")
        if (auto t = FindInLanguage(term, "en")) return *t;
    return SourceText(term);
}

}  // namespace engine

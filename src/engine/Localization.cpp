#include "engine/Localization.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {

namespace {

// Reads one quoted PO string starting at pos (at the opening quote); appends the unescaped text.
bool ReadQuoted(const std::string& line, size_t pos, std::string& out) {
    if (pos >= line.size() || line[pos] != '"') return false;
    for (size_t i = pos + 1; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') {
            for (size_t j = i + 1; j < line.size(); ++j)
                if (line[j] != ' ' && line[j] != '\t' && line[j] != '\r') return false;
            return true;
        }
        if (c == '\\') {
            if (++i >= line.size()) return false;
            switch (line[i]) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                default: out += line[i]; break;
            }
        } else {
            out += c;
        }
    }
    return false;
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

}  // namespace

PoCatalog PoCatalog::Parse(const std::string& text, int* malformedLines) {
    PoCatalog cat;
    int bad = 0;
    enum class Field { None, Ctxt, Id, IdPlural, Str, StrOther };
    Field field = Field::None;
    std::string ctxt, id, str;
    bool haveId = false;
    auto flush = [&] {
        if (haveId && !id.empty()) cat.m_entries[ctxt.empty() ? id : ctxt + '\x04' + id] = str;
        ctxt.clear();
        id.clear();
        str.clear();
        haveId = false;
        field = Field::None;
    };
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == '#') {
            if (line.empty() && field != Field::None && field != Field::Ctxt && field != Field::Id) {
                // a blank line ends an entry
            }
            if (end == text.size()) break;
            continue;
        }
        auto keyword = [&](const char* kw) {
            size_t n = std::char_traits<char>::length(kw);
            return line.compare(0, n, kw) == 0 && line.size() > n && (line[n] == ' ' || line[n] == '\t');
        };
        std::string value;
        if (keyword("msgctxt")) {
            if (haveId) flush();
            field = Field::Ctxt;
            if (!ReadQuoted(line, line.find('"'), ctxt)) ++bad;
        } else if (keyword("msgid")) {
            if (haveId) flush();
            field = Field::Id;
            haveId = true;
            if (!ReadQuoted(line, line.find('"'), id)) ++bad;
        } else if (keyword("msgid_plural")) {
            field = Field::IdPlural;
        } else if (keyword("msgstr")) {
            field = Field::Str;
            if (!ReadQuoted(line, line.find('"'), str)) ++bad;
        } else if (line.compare(0, 7, "msgstr[") == 0) {
            bool first = line.compare(0, 9, "msgstr[0]") == 0;
            field = first ? Field::Str : Field::StrOther;
            std::string tmp;
            if (!ReadQuoted(line, line.find('"'), tmp)) ++bad;
            if (first) str += tmp;
        } else if (line[0] == '"') {
            std::string tmp;
            if (!ReadQuoted(line, 0, tmp)) {
                ++bad;
            } else {
                switch (field) {
                    case Field::Ctxt: ctxt += tmp; break;
                    case Field::Id: id += tmp; break;
                    case Field::Str: str += tmp; break;
                    case Field::IdPlural:
                    case Field::StrOther: break;
                    case Field::None: ++bad; break;
                }
            }
        } else {
            ++bad;
        }
        if (end == text.size()) break;
    }
    flush();
    if (malformedLines) *malformedLines = bad;
    return cat;
}

std::optional<std::string> PoCatalog::Find(const std::string& id) const {
    auto it = m_entries.find(id);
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

void Localization::SetCurrentLanguage(const std::string& codeOrName) {
    if (LanguageNameOf(codeOrName))
        m_current = codeOrName;
    else if (auto c = CodeOfLanguage(codeOrName))
        m_current = *c;
    else
        m_current = "en";
}

std::string Localization::currentLanguageName() const { return LanguageNameOf(m_current).value_or("English"); }

bool Localization::HasLanguage(const std::string& name) const {
    auto code = CodeOfLanguage(name);
    return code && Catalog(*code) != nullptr;
}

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

void Localization::SetCatalog(const std::string& code, PoCatalog catalog) { m_catalogs[code] = std::move(catalog); }

std::optional<std::string> Localization::FindInLanguage(const std::string& term, const std::string& code) const {
    if (auto* cat = Catalog(code)) return cat->Find(term);
    return std::nullopt;
}

std::string Localization::SourceText(const std::string& term) {
    std::string s = term;
    auto slash = s.find('/');
    if (slash != std::string::npos) s = s.substr(slash + 1);
    // notes in braces with nothing before the colon: "{:male}"
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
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

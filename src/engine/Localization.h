#pragma once
// The localization package: term tables per language, read from gettext PO files of the built-in resources
// ("Localization/<code>.po"), the current language, and language names for two-letter codes.
//
// A term is looked up in the wanted language's table; a term that table lacks (or leaves untranslated) is taken
// from the English table, and failing that the English source text itself is answered (the term without its
// category prefix and without notes in braces such as "{:male}"), so a label is never empty.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Resources;

// One gettext PO catalogue: msgid -> msgstr (msgctxt, when present, is prefixed as "ctxt\x04msgid").
class PoCatalog {
public:
    // Parses PO text; malformed lines are skipped and counted.
    static PoCatalog Parse(const std::string& text, int* malformedLines = nullptr);
    // The translation, or nothing when the id is absent or untranslated (empty msgstr).
    std::optional<std::string> Find(const std::string& id) const;
    size_t size() const { return m_entries.size(); }
    const std::map<std::string, std::string>& entries() const { return m_entries; }

private:
    std::map<std::string, std::string> m_entries;
};

class Localization {
public:
    explicit Localization(const Resources* resources = nullptr) : m_resources(resources) {}

    // The localization of the current engine (made on first use).
    static Localization& Current();

    // Two-letter codes the package knows, in a fixed order, and their language names ("English", "Chinese" ...).
    static const std::vector<std::pair<std::string, std::string>>& KnownLanguages();
    // The language name of a code (exact match), or nothing.
    static std::optional<std::string> LanguageNameOf(const std::string& code);
    // The code of a language name (exact match), or nothing.
    static std::optional<std::string> CodeOfLanguage(const std::string& name);

    // Sets the current language by code or by language name. An empty or unknown text keeps English as the
    // current language (and is reported as such by currentLanguageCode()).
    void SetCurrentLanguage(const std::string& codeOrName);
    const std::string& currentLanguageCode() const { return m_current; }
    std::string currentLanguageName() const;
    // Whether the package has a term table for the language (by name).
    bool HasLanguage(const std::string& name) const;

    // The term in the given language (code); the current language when code is empty. Never empty for a
    // non-empty term (English fallback, then the source text).
    std::string GetTranslation(const std::string& term, const std::string& code = "") const;
    // Only what the language's own table holds.
    std::optional<std::string> FindInLanguage(const std::string& term, const std::string& code) const;

    // The English source text of a term: without its category prefix and its notes in braces.
    static std::string SourceText(const std::string& term);

    // Puts a table in place of the one the resources give (tests, tools).
    void SetCatalog(const std::string& code, PoCatalog catalog);

private:
    const PoCatalog* Catalog(const std::string& code) const;
    const Resources* m_resources;
    std::string m_current = "en";
    mutable std::map<std::string, std::optional<PoCatalog>> m_catalogs;
};

}  // namespace engine

#pragma once
// The localization front: every text the user sees goes through here. Terms are English source texts behind a
// category prefix ("ui/", "tutorial/", "lineage/", "objects/"), looked up in the localization package; the
// front also holds the banned-word list, breaks long Chinese and Japanese texts into balanced lines, turns the
// names the game server sends into display names and names the kinship between two lives.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game {

enum class EFamilyRelation {
    Impossible = 0,
    NotRelated = 1,
    Mothers_Mothers_Mother = 2,
    Mothers_Mother = 3,
    Mother = 4,
    Mothers_Brother = 5,
    Mothers_Sister = 6,
    Oneself = 7,
    Brother = 8,
    Sister = 9,
    Mothers_Sisters_Son = 10,
    Mothers_Sisters_Daughter = 11,
    Son = 12,
    Daughter = 13,
    Sisters_Son = 14,
    Sisters_Daughter = 15,
    Daughters_Son = 16,
    Daughters_Daughter = 17,
    Daughters_Daughters_Son = 18,
    Daughters_Daughters_Daughter = 19,
    Distant_Relative = 20,
    Distant_Descendant = 21,
    Distant_Ancestor = 22,
};

enum class ELineageRole { Self = 0, Killer = 1, Other = 2 };

class CultureManager {
public:
    // Term lookups. A term the current language lacks comes out in English, never empty.
    class Tr {
    public:
        static std::string ui(const std::string& desc, const std::string& languageOverride = "");
        static std::string tutorial(const std::string& text);
        static std::string lineage(const std::string& desc);
        // An object description with its comments (from the first "#") trimmed.
        static std::string objects(const std::string& trimmedDesc);
        // A whole term in a given language (a two-letter code or a language name).
        static std::string overrideLanguage(const std::string& term, const std::string& languageOverride);
    };

    // Made on first use: reads the banned-word resource "cwf".
    static CultureManager& instance();
    static void ResetInstance();

    const std::vector<std::string>& bannedWords() const { return m_bannedWords; }

    // Composite formatting: "{0}", "{1,-5}", "{0:note}" (the note after the colon is ignored for texts),
    // "{{" and "}}" for braces. None gives the empty text; a malformed pattern is logged and returned as is.
    static std::string Format(const std::optional<std::string>& format, const std::vector<std::string>& args);
    static std::string GetFullLanguageName(const std::string& language);
    // The current culture of the localization package (its language code).
    static std::string cultureInfo();

    bool containsBannedWord(const std::string& text) const;
    std::string censorBannedWord(const std::string& text) const;

    static std::string CJLangReformat(const std::string& input, int32_t maxCharsPerLine, int32_t maxNumLines,
                                      const std::string& seperator);

    static void DecodeName(const std::string& encoded, std::string& name);
    static std::string ConvertNameFromServer(const std::optional<std::string>& encodedName,
                                             const std::string& languageCode, std::string& familyName,
                                             std::string& givenName);
    static std::string ConvertNameFromServer(const std::optional<std::string>& encodedName,
                                             const std::string& languageCode);
    static std::string GetDisplayName(const std::string& givenName, const std::string& familyName,
                                      const std::string& languageCode);

    static std::string GetRelationName(ELineageRole role, const std::vector<int32_t>* selfLineage, float selfAge,
                                       const std::vector<int32_t>* otherLineage, float otherAge, bool isOtherMale);
    static std::string GetRelationName(ELineageRole role, int32_t gensToSelf, float selfAge, int32_t gensToOther,
                                       float otherAge, bool isOtherMale);
    static EFamilyRelation AddDecendant(EFamilyRelation current, bool isMale);
    static std::string ToString(ELineageRole role, EFamilyRelation relation, float selfAge, float otherAge,
                                bool isOtherMale);

private:
    CultureManager();
    std::vector<std::string> m_bannedWords;
};

using Tr = CultureManager::Tr;

}  // namespace game

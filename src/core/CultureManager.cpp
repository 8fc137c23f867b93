/*
 * Turns keys, names, family trees and server tokens into text for the player. The kinship path
 * counts generations to the nearest shared ancestor, walks a small state machine up and down the
 * maternal line, then translates the resulting relation and places it in a pattern with Format.
 * Names are decoded token by token and ordered by language. Only the banned-word methods need the
 * instance, whose word list is read once when it is made; the other methods work from their
 * arguments and the current localization.
 */
#include "core/CultureManager.h"

#include "core/TextSplit.h"

#include <cmath>
#include <memory>

#include "engine/Base64.h"
#include "engine/Engine.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Utf8.h"

namespace game {

namespace {

std::unique_ptr<CultureManager>& Slot() {
    static std::unique_ptr<CultureManager> s;
    return s;
}

std::string Lookup(const std::string& term) { return engine::Localization::Current().GetTranslation(term); }

std::string ToLower(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Rounds half to even, as the platform's float rounding does.
int RoundHalfEven(float v) { return int(std::nearbyint(v)); }

}  // namespace

// ---- term lookups

std::string CultureManager::Tr::ui(const std::string& desc, const std::string& languageOverride) {
    // A non-empty override replaces the current language for this one lookup.
    if (!languageOverride.empty()) return overrideLanguage("ui/" + desc, languageOverride);
    return Lookup("ui/" + desc);
}
std::string CultureManager::Tr::tutorial(const std::string& text) { return Lookup("tutorial/" + text); }
std::string CultureManager::Tr::lineage(const std::string& desc) { return Lookup("lineage/" + desc); }
std::string CultureManager::Tr::objects(const std::string& trimmedDesc) {
    // The key ends at the first "#", so "Basket#big" is looked up as "objects/Basket".
    auto hash = trimmedDesc.find('#');
    return Lookup("objects/" + (hash == std::string::npos ? trimmedDesc : trimmedDesc.substr(0, hash)));
}

std::string CultureManager::Tr::overrideLanguage(const std::string& term, const std::string& languageOverride) {
    auto& loc = engine::Localization::Current();
    std::string name = languageOverride;
    // Two characters are taken as a language code and anything else as a language name. An unknown
    // code becomes an empty name.
    if (languageOverride.size() == 2) name = engine::Localization::LanguageNameOf(languageOverride).value_or("");
    auto code = engine::Localization::CodeOfLanguage(name);
    // A language without a code, or one the localization does not hold, falls back to the lookup
    // without an override.
    if (!code || !loc.HasLanguage(name)) return loc.GetTranslation(term);
    return loc.GetTranslation(term, *code);
}

// ---- the instance and banned words

CultureManager::CultureManager() {
    auto text = engine::Engine::Current().resources().LoadText("cwf");
    // Without the resource the word list stays empty: nothing counts as banned and censoring
    // returns the text unchanged.
    if (!text) return;
    std::vector<std::string> words = SplitTextCopies(*text, ",", EmptyPieces::Drop);
    // a trailing line break of the file is not part of the last word
    if (!words.empty())
        while (!words.back().empty() && (words.back().back() == '\n' || words.back().back() == '\r'))
            words.back().pop_back();
    // Stripping the line break can leave an empty last word, as in "a,b," followed by a newline.
    // It has to go: an empty word is found in every text, and the loop in censorBannedWord would
    // never move past it.
    if (!words.empty() && words.back().empty()) words.pop_back();
    m_bannedWords = std::move(words);
}

CultureManager& CultureManager::instance() {
    auto& s = Slot();
    if (!s) s.reset(new CultureManager());
    return *s;
}

// References obtained from instance() before this call no longer point to a live object; the next
// instance() call reads the list again.
void CultureManager::ResetInstance() { Slot().reset(); }

// Bytes are compared exactly, so upper and lower case differ here, unlike in BadWordFilter.
bool CultureManager::containsBannedWord(const std::string& text) const {
    for (auto& w : m_bannedWords)
        if (text.find(w) != std::string::npos) return true;
    return false;
}

// Each hit becomes one star whatever its length: with the word "bad", "a bad, bad day" turns into
// "a *, * day". Words are applied in list order, each to the result of the one before.
std::string CultureManager::censorBannedWord(const std::string& text) const {
    std::string out = text;
    for (auto& w : m_bannedWords) {
        std::string next;
        size_t pos = 0, hit;
        while ((hit = out.find(w, pos)) != std::string::npos) {
            next.append(out, pos, hit - pos);
            next += '*';
            pos = hit + w.size();
        }
        // The tail after the last hit; with no hit at all this copies the whole text.
        next.append(out, pos, std::string::npos);
        out = std::move(next);
    }
    return out;
}

// ---- formatting

std::string CultureManager::Format(const std::optional<std::string>& format, const std::vector<std::string>& args) {
    if (!format) return "";
    const std::string& f = *format;
    std::string out;
    // Any error drops what has been built so far and returns the raw pattern, so the player still
    // sees some text.
    auto fail = [&](const char* why) {
        engine::LogError(std::string("Format failed (") + why + "): " + f);
        return f;
    };
    for (size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c == '}') {
            // A doubled brace stands for one literal brace; outside a placeholder a single closing
            // brace is an error.
            if (i + 1 < f.size() && f[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            return fail("unmatched closing brace");
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < f.size() && f[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        // {index[,alignment][:format]}
        size_t j = i + 1;
        while (j < f.size() && f[j] == ' ') ++j;
        if (j >= f.size() || f[j] < '0' || f[j] > '9') return fail("placeholder without an index");
        size_t index = 0;
        while (j < f.size() && f[j] >= '0' && f[j] <= '9') {
            index = index * 10 + size_t(f[j] - '0');
            // Checked after each digit, so that a long run of digits is refused before the number
            // can overflow.
            if (index > 1000000) return fail("index too large");
            ++j;
        }
        while (j < f.size() && f[j] == ' ') ++j;
        long align = 0;
        if (j < f.size() && f[j] == ',') {
            ++j;
            while (j < f.size() && f[j] == ' ') ++j;
            bool neg = false;
            if (j < f.size() && f[j] == '-') {
                neg = true;
                ++j;
            }
            if (j >= f.size() || f[j] < '0' || f[j] > '9') return fail("bad alignment");
            while (j < f.size() && f[j] >= '0' && f[j] <= '9') {
                align = align * 10 + (f[j] - '0');
                if (align > 100000) return fail("alignment too large");
                ++j;
            }
            while (j < f.size() && f[j] == ' ') ++j;
            if (neg) align = -align;
        }
        if (j < f.size() && f[j] == ':') {
            // the format part (a translator's note for texts) runs to the closing brace; "}}" inside it is a brace
            ++j;
            // Only the end of this part is sought; its content never reaches the output. Doubled
            // braces are taken in pairs from the left, so "{0:a}}" has no closing brace left and
            // fails as unclosed.
            while (j < f.size()) {
                if (f[j] == '}') {
                    if (j + 1 < f.size() && f[j + 1] == '}') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                if (f[j] == '{') {
                    if (j + 1 < f.size() && f[j + 1] == '{') {
                        j += 2;
                        continue;
                    }
                    return fail("brace inside a placeholder");
                }
                ++j;
            }
        }
        if (j >= f.size() || f[j] != '}') return fail("unclosed placeholder");
        // Checked before the access below: "{1}" with a single argument returns the raw pattern.
        if (index >= args.size()) return fail("index beyond the arguments");
        std::string value = args[index];
        const size_t width = size_t(align < 0 ? -align : align);
        // Width is measured in UTF-16 units, not bytes, so "é" counts as one. A value as long as
        // the width or longer is never cut.
        const size_t len = engine::Utf8ToUtf16(value).size();
        if (len < width) {
            std::string pad(width - len, ' ');
            // A negative alignment puts the value on the left and the spaces after it, a positive
            // one the reverse.
            value = align < 0 ? value + pad : pad + value;
        }
        out += value;
        // j stands on the closing brace, and the loop's own increment steps past it.
        i = j;
    }
    return out;
}

// Gives the lower-case name that also serves BadWordFilter as a list name. A two-character input
// is looked up as a code and gives an empty string if unknown; a longer one is taken to be the
// name already.
std::string CultureManager::GetFullLanguageName(const std::string& language) {
    if (language.empty()) return "";
    if (language.size() == 2) return ToLower(engine::Localization::LanguageNameOf(language).value_or(""));
    return ToLower(language);
}

std::string CultureManager::cultureInfo() { return engine::Localization::Current().currentLanguageCode(); }

// ---- CJK line breaking

std::string CultureManager::CJLangReformat(const std::string& input, int32_t maxCharsPerLine, int32_t maxNumLines,
                                           const std::string& seperator) {
    std::u16string s = engine::Utf8ToUtf16(input);
    // Texts under 7 UTF-16 units are returned unbroken, and a line length of zero or less must
    // stop here because it is the divisor below.
    if (s.size() < 7 || maxCharsPerLine <= 0) return input;
    const int n = int(s.size());
    // The line count grows with the square root of the length: 25 units with maxCharsPerLine 10
    // and maxNumLines 4 give sqrt(10), about 3.16, hence 3 lines.
    int lines = RoundHalfEven(std::sqrt(float(maxNumLines) * float(n) / float(maxCharsPerLine)));
    std::u16string out;
    const std::u16string sep = engine::Utf8ToUtf16(seperator);
    size_t pos = 0;
    while (pos < s.size()) {
        int rest = int(s.size() - pos);
        int per = lines > 1 ? lines : 1;
        // The rest is shared among the lines still to come, rounded up, so earlier lines get the
        // surplus: 25 units over 3 lines are cut into 9, 8 and 8.
        int take = (rest + per - 1) / per;
        if (take > rest) take = rest;
        // never cut a surrogate pair in two
        if (pos + size_t(take) < s.size() && s[pos + take - 1] >= 0xD800 && s[pos + take - 1] <= 0xDBFF) ++take;
        out.append(s, pos, size_t(take));
        pos += size_t(take);
        --lines;
        // The separator goes between lines only, so none follows the last.
        if (pos < s.size()) out += sep;
    }
    return engine::Utf16ToUtf8(out);
}

// ---- names from the server

void CultureManager::DecodeName(const std::string& encoded, std::string& name) {
    if (encoded == "-") return;
    if (encoded == "*") {
        name.clear();
        return;
    }
    // Only base64 of valid UTF-8 is a name in its encoded form; any other token is the name as written (the
    // tutorial names its characters in plain text, and "Anna" would otherwise decode into garbage).
    auto bytes = engine::Base64Decode(encoded);
    name = bytes && engine::IsValidUtf8(*bytes) ? *bytes : encoded;
}

std::string CultureManager::ConvertNameFromServer(const std::optional<std::string>& encodedName,
                                                  const std::string& languageCode, std::string& familyName,
                                                  std::string& givenName) {
    // A missing or empty name returns here with familyName and givenName untouched.
    if (!encodedName || encodedName->empty()) return Tr::lineage("Nameless");
    const std::vector<std::string> tokens = SplitTextCopies(*encodedName, " ");
    // The given name comes first on the wire, the family name second. A lone token clears the
    // family name, while a second token of "-" keeps the one the caller passed in.
    DecodeName(tokens[0], givenName);
    if (tokens.size() >= 2)
        DecodeName(tokens[1], familyName);
    else
        familyName.clear();
    return GetDisplayName(givenName, familyName, languageCode);
}

std::string CultureManager::ConvertNameFromServer(const std::optional<std::string>& encodedName,
                                                  const std::string& languageCode) {
    // Both parts start empty, so a "-" token yields an empty part here.
    std::string family, given;
    return ConvertNameFromServer(encodedName, languageCode, family, given);
}

std::string CultureManager::GetDisplayName(const std::string& givenName, const std::string& familyName,
                                           const std::string& languageCode) {
    if (languageCode == "zh" || languageCode == "ja" || languageCode == "ko") return familyName + " " + givenName;
    return givenName + " " + familyName;
}

// ---- kinship

std::string CultureManager::GetRelationName(ELineageRole role, const std::vector<int32_t>* selfLineage, float selfAge,
                                            const std::vector<int32_t>* otherLineage, float otherAge,
                                            bool isOtherMale) {
    if (!selfLineage || !otherLineage || selfLineage->empty() || otherLineage->empty()) return "";
    // Lineages run from the person at the front to the oldest ancestor at the back; different last
    // entries mean there is no shared ancestor.
    if (selfLineage->back() != otherLineage->back()) return Tr::lineage("Not related");
    int common = 0;
    auto a = selfLineage->rbegin();
    auto b = otherLineage->rbegin();
    // Counts the shared entries from the oldest ancestor forward. For {5, 3, 1} and {7, 3, 1} two
    // are shared, which leaves one generation on each side and makes the two siblings.
    for (; a != selfLineage->rend() && b != otherLineage->rend() && *a == *b; ++a, ++b) ++common;
    int gensToSelf = std::max(0, int(selfLineage->size()) - common);
    int gensToOther = std::max(0, int(otherLineage->size()) - common);
    return GetRelationName(role, gensToSelf, selfAge, gensToOther, otherAge, isOtherMale);
}

std::string CultureManager::GetRelationName(ELineageRole role, int32_t gensToSelf, float selfAge, int32_t gensToOther,
                                            float otherAge, bool isOtherMale) {
    EFamilyRelation state;
    // First climbs from self to the shared ancestor. More than three generations up, the exact
    // distance is no longer told apart.
    switch (gensToSelf) {
        case 0: state = EFamilyRelation::Oneself; break;
        case 1: state = EFamilyRelation::Mother; break;
        case 2: state = EFamilyRelation::Mothers_Mother; break;
        case 3: state = EFamilyRelation::Mothers_Mothers_Mother; break;
        default: state = EFamilyRelation::Distant_Ancestor; break;
    }
    // Then descends to the other person. The steps in between are taken as female, because only
    // the last one can be the other person. Two up and two down with a male gives Mothers_Mother,
    // Mothers_Sister, Mothers_Sisters_Son: a cousin.
    for (int i = 0; i < gensToOther; ++i) state = AddDecendant(state, i == gensToOther - 1 ? isOtherMale : false);
    if (state == EFamilyRelation::Impossible) {
        engine::LogError("Impossible relationship - this should never happen!");
        state = EFamilyRelation::NotRelated;
    }
    return ToString(role, state, selfAge, otherAge, isOtherMale);
}

// One step down from current to a child of the given sex. Relations too remote for a name of their
// own collapse into Distant_Relative or Distant_Descendant, which then map to themselves, so a
// walk of any length stays defined.
EFamilyRelation CultureManager::AddDecendant(EFamilyRelation current, bool isMale) {
    using R = EFamilyRelation;
    switch (current) {
        case R::NotRelated: return R::NotRelated;
        case R::Mothers_Mothers_Mother: return R::Distant_Relative;
        case R::Mothers_Mother: return isMale ? R::Mothers_Brother : R::Mothers_Sister;
        case R::Mother: return isMale ? R::Brother : R::Sister;
        case R::Mothers_Sister: return isMale ? R::Mothers_Sisters_Son : R::Mothers_Sisters_Daughter;
        case R::Oneself: return isMale ? R::Son : R::Daughter;
        case R::Sister: return isMale ? R::Sisters_Son : R::Sisters_Daughter;
        case R::Mothers_Sisters_Daughter: return R::Distant_Relative;
        case R::Daughter: return isMale ? R::Daughters_Son : R::Daughters_Daughter;
        case R::Sisters_Daughter: return R::Distant_Relative;
        case R::Daughters_Daughter: return isMale ? R::Daughters_Daughters_Son : R::Daughters_Daughters_Daughter;
        case R::Daughters_Daughters_Daughter: return R::Distant_Descendant;
        case R::Distant_Relative: return R::Distant_Relative;
        case R::Distant_Descendant: return R::Distant_Descendant;
        case R::Distant_Ancestor: return R::Distant_Relative;
        // Male relations land here, as the walk goes through mothers only; a caller has to pass
        // isMale as true for the last step alone.
        default: return R::Impossible;
    }
}

std::string CultureManager::ToString(ELineageRole role, EFamilyRelation relation, float selfAge, float otherAge,
                                     bool isOtherMale) {
    using R = EFamilyRelation;
    // Stays empty for a role outside the three below, and relations that need a pattern then give
    // an empty string.
    std::optional<std::string> pattern;
    switch (role) {
        case ELineageRole::Self: pattern = Tr::lineage("Your {0:relative name}"); break;
        case ELineageRole::Killer: pattern = Tr::lineage("Killer's {0:relative name}"); break;
        case ELineageRole::Other: pattern = Tr::lineage("Player's {0:relative name}"); break;
    }
    const bool older = otherAge > selfAge;
    // Ages less than 0.1 apart make siblings twins, and this is tested before older: 20.05 against
    // 20 is a twin, not a big brother. For cousins only older counts, so equal ages give the
    // younger form.
    const bool twin = std::fabs(selfAge - otherAge) < 0.1f;
    // The relation's own term is translated first and then put into the role's pattern; the words
    // after the colon in the pattern are skipped by Format.
    auto in = [&](const char* term) { return pattern ? Format(pattern, {Tr::lineage(term)}) : std::string(); };
    switch (relation) {
        case R::NotRelated: return Tr::lineage("Not related");
        case R::Mothers_Mothers_Mother: return in("great grandmother");
        case R::Mothers_Mother: return in("grandmother");
        case R::Mother: return in("mother");
        case R::Mothers_Brother: return in("uncle");
        case R::Mothers_Sister: return in("aunt");
        case R::Oneself:
            // Oneself has complete phrases for each role, so the pattern is not used.
            switch (role) {
                case ELineageRole::Self: return Tr::lineage("Yourself");
                case ELineageRole::Killer:
                    return Tr::lineage(isOtherMale ? "The killer{:male}" : "The killer{:female}");
                case ELineageRole::Other:
                    return Tr::lineage(isOtherMale ? "The player{:male}" : "The player{:female}");
            }
            return "";
        case R::Brother: return in(twin ? "twin brother" : (older ? "big brother" : "little brother"));
        case R::Sister: return in(twin ? "twin sister" : (older ? "big sister" : "little sister"));
        case R::Mothers_Sisters_Son: return in(older ? "cousin{:older male}" : "cousin{:younger male}");
        case R::Mothers_Sisters_Daughter: return in(older ? "cousin{:older female}" : "cousin{:younger female}");
        case R::Son: return in("son");
        case R::Daughter: return in("daughter");
        case R::Sisters_Son: return in("nephew");
        case R::Sisters_Daughter: return in("niece");
        case R::Daughters_Son: return in("grandson");
        case R::Daughters_Daughter: return in("granddaughter");
        case R::Daughters_Daughters_Son: return in("great grandson");
        case R::Daughters_Daughters_Daughter: return in("great granddaughter");
        case R::Distant_Relative: return in(isOtherMale ? "distant relative{:male}" : "distant relative{:female}");
        case R::Distant_Descendant:
            return in(isOtherMale ? "distant decendant{:male}" : "distant decendant{:female}");
        case R::Distant_Ancestor: return in("ancestor");
        default: return "";
    }
}

}  // namespace game

/*
 * Checks how text is found, filled and shaped for a player's language, from parsing translation
 * catalogs to the wording of names and kinship. Terms asked for through Tr are looked up in the
 * catalogs held by the process-wide Localization::Current(), and GlobalSettingsManager sets which
 * language is current. A case that needs another language therefore sets it before the lookup,
 * because the text is chosen when the call is made. The static CultureManager functions take their
 * input as arguments, yet kinship wording still follows the current language. The banned words
 * belong to the CultureManager instance, so a different list needs a new instance.
 */
#include "core/CultureManager.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "core/GlobalSettingsManager.h"
#include "core/LanguageVariedText.h"
#include "engine/Base64.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "support/GameFixture.h"

using game::CultureManager;
using game::EFamilyRelation;
using game::ELineageRole;
using game::Tr;

namespace {

class CultureManagerTest : public testsupport::GameTest {};

// The source holds five entries and one line that fits no rule, so bad ends at 1. Quoted lines
// that follow one another are joined with nothing between them: an empty msgstr, then "first " and
// "second", give "first second". Escapes are resolved in the msgid as well, so the term is looked
// up with plain quotes.
TEST_F(CultureManagerTest, PoCatalogReadsEntriesContinuationsAndEscapes) {
    // No count can be -1, so a Parse that left the out parameter alone would fail the check below.
    int bad = -1;
    auto cat = engine::PoCatalog::Parse(
        "# comment\nmsgid \"\"\nmsgstr \"header\"\n\n"
        "msgid \"ui/A\"\nmsgstr \"\"\n\"first \"\n\"second\"\n\n"
        "msgid \"ui/Quote \\\"x\\\"\"\nmsgstr \"Q\\n\\\\\"\n\n"
        "msgid \"ui/Empty\"\nmsgstr \"\"\n\n"
        "msgctxt \"c\"\nmsgid \"ui/B\"\nmsgstr \"b\"\n"
        "garbage line\n",
        &bad);
    EXPECT_EQ(bad, 1);
    EXPECT_EQ(cat.Find("ui/A").value_or("-"), "first second");
    EXPECT_EQ(cat.Find("ui/Quote \"x\"").value_or("-"), "Q\n\\");
    // An empty msgstr counts as no translation: Find gives no value instead of an empty text that
    // would be shown as a blank.
    EXPECT_FALSE(cat.Find("ui/Empty"));
    // The context and the term are joined by the byte 0x04 to form the key. The hex escape ends
    // before "u" because that is no hex digit; a term starting with a to f would be swallowed by
    // it.
    EXPECT_EQ(cat.Find(std::string("c\x04ui/B")).value_or("-"), "b");
}

// Lines at the table's edges: what each gives and whether it counts as malformed.
TEST_F(CultureManagerTest, PoCatalogEdgeLinesGiveWhatTheyHoldAndCountTheirFaults) {
    // Of the plural forms only msgstr[0] is kept, and msgstr[1] with its continuation is dropped
    // without counting as a fault. An unclosed quote, or text after the closing one, costs one
    // fault but keeps what was read, as in "open" and "a". A repeated msgid replaces the earlier
    // entry. A msgctxt covers only the msgid right after it, so the last two rows read the same
    // source and find "c" with the context and "plain" without.
    struct Row {
        const char* text;
        const char* term;
        const char* want;  // null: no entry
        int bad;
    } rows[] = {
        {"msgid \"ui/P\"\nmsgid_plural \"ui/Ps\"\nmsgstr[0] \"one\"\nmsgstr[1] \"many\"\n\"more\"\n", "ui/P", "one", 0},
        {"msgid \"ui/U\"\nmsgstr \"open", "ui/U", "open", 1},
        {"msgid \"ui/T\"\nmsgstr \"a\" b\n", "ui/T", "a", 1},
        {"msgid \"ui/E\"\nmsgstr \"x\\", "ui/E", "x", 1},
        {"msgid \"ui/D\"\nmsgstr \"first\"\nmsgid \"ui/D\"\nmsgstr \"second\"\n", "ui/D", "second", 0},
        {"\"orphan\"\nmsgid \"ui/O\"\nmsgstr \"o\"", "ui/O", "o", 1},
        {"msgid \"ui/Q\"\nmsgstr \"\\q\\\"\\t\"  \t\n", "ui/Q", "q\"\t", 0},
        {"msgid \"ui/W\"\r\nmsgstr \"w\"\r\n\t\"v\" \r\n", "ui/W", "wv", 0},
        {"msgid \"ui/N\"\nmsgstr\"n\"\nmsgid \"ui/M\"\nmsgstr \"m\"\n", "ui/N", nullptr, 1},
        {"msgctxt \"k\"\nmsgid \"ui/C\"\nmsgstr \"c\"\nmsgid \"ui/C\"\nmsgstr \"plain\"\n", "k\x04ui/C", "c", 0},
        {"msgctxt \"k\"\nmsgid \"ui/C\"\nmsgstr \"c\"\nmsgid \"ui/C\"\nmsgstr \"plain\"\n", "ui/C", "plain", 0},
    };
    for (const Row& row : rows) {
        int bad = -1;
        const engine::PoCatalog cat = engine::PoCatalog::Parse(row.text, &bad);
        EXPECT_EQ(bad, row.bad) << row.text;
        if (row.want) EXPECT_EQ(cat.Find(row.term).value_or("-"), row.want) << row.text;
        else EXPECT_FALSE(cat.Find(row.term)) << row.text;
    }
}

TEST_F(CultureManagerTest, TermsComeFromTheCurrentLanguageWithEnglishFallback) {
    auto& loc = engine::Localization::Current();
    // No language has been chosen yet, and the English text is what comes back.
    EXPECT_EQ(Tr::ui("Connection lost"), "Connection lost");
    game::GlobalSettingsManager::instance().SetFirstLanguage("zh");
    EXPECT_EQ(Tr::ui("Connection lost"), "\u8fde\u63a5\u4e2d\u65ad");
    EXPECT_EQ(Tr::lineage("Nameless"), "\u65e0\u540d\u6c0f");
    // a term no table holds: the English source text without its note, never the empty text
    EXPECT_EQ(Tr::ui("Not in any table{:a note}"), "Not in any table");
    // A "#" ends the shown text just as a "{:" note does, and the space before the comment stays
    // out too.
    EXPECT_EQ(Tr::objects("Stone Hatchet# a comment"), "Stone Hatchet");
    // a term only the English table holds
    engine::PoCatalog en = engine::PoCatalog::Parse("msgid \"ui/Only English{:x}\"\nmsgstr \"Only English!\"\n");
    // The current language is still Chinese here, so a hit in this table can only come through the
    // fallback to English.
    loc.SetCatalog("en", en);
    // The "!" tells the two fallbacks apart: the table gives "Only English!", while the bare
    // source text with its note cut would give "Only English". The note is part of the key, so it
    // has to be passed along.
    EXPECT_EQ(Tr::ui("Only English{:x}"), "Only English!");
}

TEST_F(CultureManagerTest, LanguageOverrideUsesTheOverrideWhenThePackageHasIt) {
    game::GlobalSettingsManager::instance().SetFirstLanguage("en");
    EXPECT_EQ(Tr::ui("Connection lost", "zh"), "\u8fde\u63a5\u4e2d\u65ad");
    // The override may also be the language's full name; it leads to the same table as the code.
    EXPECT_EQ(Tr::ui("Connection lost", "Chinese"), "\u8fde\u63a5\u4e2d\u65ad");
    // no table for Korean, an unknown code, a wrong-case code: the current language
    EXPECT_EQ(Tr::ui("Connection lost", "ko"), "Connection lost");
    EXPECT_EQ(Tr::ui("Connection lost", "xx"), "Connection lost");
    EXPECT_EQ(Tr::ui("Connection lost", "ZH"), "Connection lost");
}

TEST_F(CultureManagerTest, FormatFollowsCompositeFormatting) {
    struct Row {
        // A missing pattern gives an empty text and logs nothing. In a placeholder, what follows
        // ":" is a note without effect on the result, and the number after "," is a width: "ab" in
        // {0,4} is padded on the left to "  ab", in {0,-4} on the right to "ab  ". Doubled braces
        // stand for one literal brace, so "{{0}} {0}" with "x" gives "{0} x".
        std::optional<std::string> pattern;
        std::vector<std::string> args;
        std::string expected;
    } rows[] = {
        {std::nullopt, {"a"}, ""},
        {"Killed by {0:people or object}", {"Bear"}, "Killed by Bear"},
        {"{1}-{0}-{1}", {"a", "b"}, "b-a-b"},
        {"{{0}} {0}", {"x"}, "{0} x"},
        {"[{0,4}] [{0,-4}]", {"ab"}, "[  ab] [ab  ]"},
        {"Data{0: new line}Later", {"\n"}, "Data\nLater"},
        {"no placeholders", {}, "no placeholders"},
        // malformed: returned as is
        {"{1}", {"only one"}, "{1}"},
        {"open {0", {"x"}, "open {0"},
        {"stray } brace", {}, "stray } brace"},
        {"{x}", {"x"}, "{x}"},
    };
    engine::LogCapture log;
    for (auto& r : rows) EXPECT_EQ(CultureManager::Format(r.pattern, r.args), r.expected) << r.pattern.value_or("none");
    // One error for each of the four malformed rows; the other rows, the missing pattern among
    // them, log none.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 4u);
}

// The name comes back in lower case. A full name is accepted in place of a code, and an unknown
// code gives an empty text.
TEST_F(CultureManagerTest, FullLanguageNames) {
    EXPECT_EQ(CultureManager::GetFullLanguageName(""), "");
    EXPECT_EQ(CultureManager::GetFullLanguageName("zh"), "chinese");
    EXPECT_EQ(CultureManager::GetFullLanguageName("xx"), "");
    EXPECT_EQ(CultureManager::GetFullLanguageName("English"), "english");
}

TEST_F(CultureManagerTest, BannedWordsFromTheResource) {
    auto& cm = CultureManager::instance();
    // An empty list would make the checks below meaningless, so the case stops here in that event.
    ASSERT_FALSE(cm.bannedWords().empty());
    EXPECT_TRUE(cm.containsBannedWord("oh badword!"));
    // Matching is by exact case, while the "!" next to the word does not hinder it.
    EXPECT_FALSE(cm.containsBannedWord("oh BADWORD!"));
    // Each hit becomes a single "*" whatever its length, and a banned entry may contain a space,
    // as "heck off" does.
    EXPECT_EQ(cm.censorBannedWord("a badword and heck off"), "a * and *");
}

TEST_F(CultureManagerTest, CensorTakesWordsInListOrder) {
    engine::Engine::Current().resources();
    // ab then b: "abab" -> "**"
    testsupport::TempDir dir;
    {
        std::FILE* f = std::fopen(dir.File("cwf.txt").c_str(), "w");
        // The empty piece between the two commas must not become a word; the list read back has
        // two entries.
        std::fputs("ab,,b", f);
        // Closing the file flushes the buffered text; before that the resource could be read as
        // empty.
        std::fclose(f);
    }
    eng().resources().SetRoot(dir.path());
    // The words come from the resource root, so the old instance is dropped after the root has
    // changed and the next instance() reads the new file.
    CultureManager::ResetInstance();
    auto& cm = CultureManager::instance();
    ASSERT_EQ(cm.bannedWords(), (std::vector<std::string>{"ab", "b"}));
    // "ab" goes first and takes both pairs. With "b" first the text would become "a*a*", in which
    // "ab" is no longer found.
    EXPECT_EQ(cm.censorBannedWord("abab"), "**");
    EXPECT_EQ(cm.censorBannedWord("xbx"), "x*x");
}

TEST_F(CultureManagerTest, CJLangReformatCutsBalancedPieces) {
    // Builds a text of n copies of one character, so only the lengths of the pieces matter.
    auto chars = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "\u5b57";
        return s;
    };
    // Gives the length of each piece in characters. Searching by byte is sound because in UTF-8 a
    // space byte does not occur inside a longer character. The last piece has no space after it,
    // so its end is the end of the text.
    auto pieces = [](const std::string& s) {
        std::vector<size_t> out;
        size_t start = 0;
        while (true) {
            size_t sp = s.find(' ', start);
            out.push_back((sp == std::string::npos ? s.size() : sp) - start);
            if (sp == std::string::npos) break;
            start = sp + 1;
        }
        for (auto& n : out) n /= 3;  // three UTF-8 bytes per character here
        return out;
    };
    // Six characters fit within 8, so no separator is put in.
    EXPECT_EQ(CultureManager::CJLangReformat(chars(6), 8, 3, " "), chars(6));
    EXPECT_EQ(pieces(CultureManager::CJLangReformat(chars(16), 8, 3, " ")), (std::vector<size_t>{8, 8}));
    EXPECT_EQ(pieces(CultureManager::CJLangReformat(chars(24), 8, 3, " ")), (std::vector<size_t>{8, 8, 8}));
    // Eleven characters are split 6 and 5, not 8 and 3: the pieces are evened out instead of being
    // filled one after another.
    EXPECT_EQ(pieces(CultureManager::CJLangReformat(chars(11), 8, 3, " ")), (std::vector<size_t>{6, 5}));
    EXPECT_EQ(CultureManager::CJLangReformat("", 8, 3, " "), "");
}

TEST_F(CultureManagerTest, APlainNameThatHappensToBeBase64StaysAsWritten) {
    std::string family, given;
    // "Anna" is valid base64 whose bytes are no UTF-8 text.
    EXPECT_EQ(CultureManager::ConvertNameFromServer(std::string("Anna Lee"), "en", family, given), "Anna Lee");
    EXPECT_EQ(given, "Anna");
    // Here both tokens decode to valid UTF-8, so the decoded text is used, non-ASCII letters
    // included.
    EXPECT_EQ(CultureManager::ConvertNameFromServer(engine::Base64Encode("Änna") + " " + engine::Base64Encode("李"),
                                                    "en", family, given),
              "Änna 李");
}

TEST_F(CultureManagerTest, NamesFromTheServer) {
    const std::string ann = engine::Base64Encode("Ann"), lee = engine::Base64Encode("Lee");
    // Both strings are input as well as output: each call may keep, replace or empty them, so the
    // results below depend on the order of the calls.
    std::string family = "Old", given = "Name";
    EXPECT_EQ(CultureManager::ConvertNameFromServer(ann + " " + lee, "en", family, given), "Ann Lee");
    // The server sends the given name first; only the shown order changes with the language, and
    // for "zh" the family name leads.
    EXPECT_EQ(CultureManager::ConvertNameFromServer(ann + " " + lee, "zh", family, given), "Lee Ann");
    // "-" keeps the given name, "*" empties the family name
    EXPECT_EQ(CultureManager::ConvertNameFromServer(std::string("- *"), "en", family, given), "Ann ");
    EXPECT_EQ(family, "");
    // one token empties the family name; a token that is not base64 is shown as sent
    family = "X";
    // The single token is the given name. Korean puts the emptied family name first, so its
    // separating space remains at the front.
    EXPECT_EQ(CultureManager::ConvertNameFromServer(std::string("not~b64"), "ko", family, given), " not~b64");
    // none: the translated "Nameless", parts unchanged
    family = "F";
    given = "G";
    EXPECT_EQ(CultureManager::ConvertNameFromServer(std::nullopt, "en", family, given), "Nameless");
    EXPECT_EQ(family + given, "FG");
    EXPECT_EQ(CultureManager::GetDisplayName("Ann", "", "en"), "Ann ");
    EXPECT_EQ(CultureManager::GetDisplayName("Ann", "", "ko"), " Ann");
}

TEST_F(CultureManagerTest, KinshipByLineage) {
    // A lineage starts with the person's own id, followed by the ancestors. These two differ in
    // the first id and share 4 right after it, which makes them children of the same parent.
    std::vector<int> self{7, 4, 1}, brother{9, 4, 1};
    // Between siblings the difference of the two numbers decides: 0.5 more makes the other the big
    // one, 0.05 is close enough for twins, and 0.2 less makes the other the little one.
    EXPECT_EQ(CultureManager::GetRelationName(ELineageRole::Self, &self, 20.f, &brother, 20.5f, true),
              "Your big brother");
    EXPECT_EQ(CultureManager::GetRelationName(ELineageRole::Self, &self, 20.f, &brother, 20.05f, true),
              "Your twin brother");
    EXPECT_EQ(CultureManager::GetRelationName(ELineageRole::Self, &self, 20.f, &brother, 20.f - 0.2f, true),
              "Your little brother");
    std::vector<int> a{7, 1}, b{9, 2};
    // No id occurs in both lists, so there is no common ancestor to measure from.
    EXPECT_EQ(CultureManager::GetRelationName(ELineageRole::Self, &a, 1, &b, 1, true), "Not related");
    EXPECT_EQ(CultureManager::GetRelationName(ELineageRole::Self, &a, 1, &a, 1, true), "Yourself");
    EXPECT_EQ(CultureManager::GetRelationName(ELineageRole::Other, &a, 1, &a, 1, false), "The player");
    // A missing lineage gives an empty text, unlike "Not related", which is an answer about two
    // known lineages.
    EXPECT_EQ(CultureManager::GetRelationName(ELineageRole::Self, nullptr, 1, &a, 1, false), "");
}

TEST_F(CultureManagerTest, KinshipByGenerations) {
    struct Row {
        ELineageRole role;
        // Generations from the common ancestor down to each person. With 1 and 2, self is the
        // ancestor's child and the other a grandchild, hence a nephew or niece; with 0 and 3, self
        // is the ancestor and the other a great grandson.
        int toSelf, toOther;
        bool male;
        std::string expected;
    } rows[] = {
        {ELineageRole::Self, 0, 3, true, "Your great grandson"},
        {ELineageRole::Self, 1, 2, true, "Your nephew"},
        {ELineageRole::Killer, 1, 2, false, "Killer's niece"},
        {ELineageRole::Self, 5, 0, false, "Your ancestor"},
        {ELineageRole::Self, 5, 1, true, "Your distant relative"},
        {ELineageRole::Other, 2, 1, true, "Player's uncle"},
        {ELineageRole::Self, 0, 6, false, "Your distant decendant"},
    };
    for (auto& r : rows)
        EXPECT_EQ(CultureManager::GetRelationName(r.role, r.toSelf, 1.f, r.toOther, 1.f, r.male), r.expected);
    // A step down from Brother has no relation of its own and gives Impossible, and so does a
    // number cast straight into the enum.
    EXPECT_EQ(CultureManager::AddDecendant(EFamilyRelation::Brother, true), EFamilyRelation::Impossible);
    EXPECT_EQ(CultureManager::AddDecendant(static_cast<EFamilyRelation>(40), true), EFamilyRelation::Impossible);
    engine::LogCapture log;
    // a walk through a man (the mother's brother's child) cannot happen: logged, "Not related"
    EXPECT_EQ(CultureManager::ToString(ELineageRole::Self, EFamilyRelation::Impossible, 1, 1, true), "");
    EXPECT_EQ(CultureManager::GetRelationName(ELineageRole::Self, 1, 1.f, 2, 1.f, true), "Your nephew");
}

TEST_F(CultureManagerTest, ChineseKinshipTerms) {
    game::GlobalSettingsManager::instance().SetFirstLanguage("zh");
    // Both are one generation below the common ancestor and the other's number is larger by 1, so
    // this is the big brother case, worded from the Chinese table.
    EXPECT_EQ(CultureManager::GetRelationName(ELineageRole::Self, 1, 1.f, 1, 2.f, true), "\u4f60\u7684\u54e5\u54e5");
}

TEST_F(CultureManagerTest, LanguageVariedTextPicksALanguage) {
    // The value under "en" is a number and not a text, so it cannot be picked and the French text
    // is used.
    auto t = game::LanguageVariedText::FromJson(nlohmann::json{{"fr", "Bonjour"}, {"xx", "?"}, {"en", 5}});
    EXPECT_EQ(t.text().value_or("-"), "Bonjour");
    auto t2 = game::LanguageVariedText::FromJson(nlohmann::json{{"en", "Hello"}, {"de", "Hallo"}});
    EXPECT_EQ(t2.text().value_or("-"), "Hello");
    game::GlobalSettingsManager::instance().SetFirstLanguage("de");
    // The language is chosen at each call to text(), so the same object answers differently after
    // the setting changes.
    EXPECT_EQ(t2.text().value_or("-"), "Hallo");
    EXPECT_FALSE(game::LanguageVariedText{}.text());
    EXPECT_FALSE(t2.Get(""));
    EXPECT_FALSE(t2.Contains("es"));
}

}  // namespace

// The bad-word filter's lists from the data and from a folder of their own: which lists a language uses,
// matching regardless of the case of Latin letters and inside words, starring by characters, comments and
// blank lines, and a list that has no file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/BadWordFilter.h"
#include "support/GameFixture.h"

namespace {

using game::BadWordFilter;

// Each list is one text file named after it in a BadWords folder below the resource root; the
// fixture writes such files so that a test can supply its own root.
class BadWordFilterTest : public testsupport::GameTest {
protected:
    void Write(testsupport::TempDir& dir, const std::string& name, const std::string& text) {
        // fopen creates a file but not its folder, so the folder comes first; one that already
        // exists is accepted.
        std::filesystem::create_directories(dir.path() + "/BadWords");
        std::FILE* f = std::fopen(dir.File("BadWords/" + name + ".txt").c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
};

// The vectors are compared in order, so _global has to come after the language's own list, and an
// empty language code yields _global alone.
TEST_F(BadWordFilterTest, ALanguageUsesItsOwnListAndTheGlobalOne) {
    EXPECT_EQ(BadWordFilter::ListsForLanguage("en"), (std::vector<std::string>{"english", "_global"}));
    EXPECT_EQ(BadWordFilter::ListsForLanguage("zh"), (std::vector<std::string>{"chinese", "_global"}));
    EXPECT_EQ(BadWordFilter::ListsForLanguage(""), (std::vector<std::string>{"_global"}));
    const auto all = BadWordFilter::AllLists();
    // The count of ten includes _global, which comes first here although ListsForLanguage puts it
    // last.
    EXPECT_EQ(all.size(), 10u);
    EXPECT_EQ(all.front(), "_global");
}

TEST_F(BadWordFilterTest, TheDataSetsListsMatchAndStar) {
    struct Case {
        std::string text;
        std::vector<std::string> lists;
        bool contains;
        std::string filtered;
    };
    auto& f = BadWordFilter::instance();
    const auto en = BadWordFilter::ListsForLanguage("en"), zh = BadWordFilter::ListsForLanguage("zh");
    // A match is replaced by one star per character, not per byte: "Stinker" gives seven stars,
    // and the two matched Chinese characters give two although each takes three bytes in UTF-8.
    // "DUNCEcap" keeps its "cap" because only the five matched letters are starred.
    for (const Case& c : {Case{"you Stinker!", en, true, "you *******!"},
                          Case{"DUNCEcap", en, true, "*****cap"},
                          Case{"you Stinker!", zh, false, "you Stinker!"},
                          Case{"你这个笨蛋", zh, true, "你这个**"},
                          Case{"你这个笨蛋", en, false, "你这个笨蛋"},
                          Case{"xXx and xxx", zh, true, "*** and ***"},
                          Case{"all fine", BadWordFilter::AllLists(), false, "all fine"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(f.Contains(c.text, c.lists), c.contains);
        EXPECT_EQ(f.Filter(c.text, c.lists), c.filtered);
    }
}

TEST_F(BadWordFilterTest, ListFilesSkipCommentsAndBlanksAndAMissingListIsEmpty) {
    testsupport::TempDir dir;
    // The padded entry with a carriage return must come out as "grr": trimmed and in lower case.
    Write(dir, "english", "# a comment line\n\n  Grr  \r\nugh\n");
    eng().resources().SetRoot(dir.path());
    // The root is switched before the reset, and the reference is taken after it, so the lists
    // read below come from the temporary folder.
    BadWordFilter::ResetInstance();
    auto& f = BadWordFilter::instance();
    EXPECT_EQ(f.List("english"), (std::vector<std::string>{"grr", "ugh"}));
    EXPECT_TRUE(f.List("_global").empty()) << "no file";
    EXPECT_TRUE(f.List("../english").empty()) << "only names, no paths";
    // Had the comment line been loaded as an entry, this text would match it.
    EXPECT_FALSE(f.Contains("# a comment line", {"english"}));
    EXPECT_EQ(f.Filter("GRR, ugh", {"english", "_global"}), "***, ***");
}

}  // namespace

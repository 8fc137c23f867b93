// Every term the code looks up literally has a row in the English and the Chinese term tables, so no screen
// falls back to English text in Chinese (and the tables stay the full list for translators).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "engine/Localization.h"

namespace {

std::string Read(const std::filesystem::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(TermTablesTest, EveryLiteralTermIsInTheEnglishAndChineseTables) {
    const std::filesystem::path root(GAME_SOURCE_DIR);
    std::set<std::string> terms;
    const std::regex call(R"re(Tr::(ui|lineage|tutorial)\("((?:[^"\\]|\\.)*)")re");
    for (auto& entry : std::filesystem::recursive_directory_iterator(root / "src")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
        const std::string text = Read(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it)
            terms.insert((*it)[1].str() + "/" + (*it)[2].str());
    }
    ASSERT_GT(terms.size(), 20u);
    for (const char* code : {"en", "zh"}) {
        int bad = 0;
        auto table = engine::PoCatalog::Parse(Read(root / "data/Localization" / (std::string(code) + ".po")), &bad);
        EXPECT_EQ(bad, 0) << code;
        for (auto& t : terms) EXPECT_TRUE(table.Find(t)) << code << ".po lacks " << t;
    }
}

}  // namespace

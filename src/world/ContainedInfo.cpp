/*
 * Converts between trees of object ids and two text forms. Both readers split the text at its
 * outer separator and pass the pieces to ParseString, which builds the children and uses ParseId
 * for each number. A bad number is thrown as std::invalid_argument, which FromString and
 * ClothingFromString turn into an empty optional. The text forms carry children and their items,
 * but nothing nested deeper.
 */
#include "world/ContainedInfo.h"

#include "core/LoggedText.h"
#include "core/NumberText.h"
#include "core/TextSplit.h"

#include <stdexcept>

namespace game {

std::vector<std::string> SplitKeepEmpty(std::string_view text, char sep) {
    return SplitTextCopies(text, std::string_view(&sep, 1));
}

// Spaces and tabs at both ends and carriage returns at the end are dropped first, so " 31\r" reads
// as 31. The message quotes the piece as it was before trimming.
int32_t ContainerUtils::ParseId(std::string_view piece) {
    std::string_view s = piece;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    const auto v = ReadNumber<int32_t>(s, EPlusSign::Allowed);
    if (!v) throw std::invalid_argument("Input string was not in a correct format: '" + LoggedPiece(piece) + "'");
    return *v;
}

// With ":" the token "120:31:31" becomes child 120 holding 31 and 31. Old children are cleared
// first; if a later token throws, the children read before it stay in the tree.
void ContainerUtils::ParseString(const std::vector<std::string>& tokens, ContainedInfo& tree, const std::string& delimiters) {
    tree.contained.clear();
    const std::string delims = delimiters.empty() ? ":" : delimiters;
    for (const auto& token : tokens) {
        std::vector<std::string> pieces;
        std::string cur;
        for (char c : token) {
            if (delims.find(c) != std::string::npos) {
                pieces.push_back(cur);
                cur.clear();
            } else {
                cur.push_back(c);
            }
        }
        // Adds the text after the last delimiter, so there is at least one piece and pieces[0]
        // exists even for an empty token.
        pieces.push_back(cur);
        ContainedInfo child{ParseId(pieces[0]), {}};
        for (size_t i = 1; i < pieces.size(); ++i) child.contained.push_back(ContainedInfo{ParseId(pieces[i]), {}});
        tree.contained.push_back(std::move(child));
    }
}

// Order counts: 31,33 differs from 33,31. Two null trees are the same, a null and a real one are
// not.
bool ContainerUtils::IsSame(const ContainedInfo* a, const ContainedInfo* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    if (a->objectId != b->objectId || a->contained.size() != b->contained.size()) return false;
    for (size_t i = 0; i < a->contained.size(); ++i)
        if (!IsSame(&a->contained[i], &b->contained[i])) return false;
    return true;
}

std::string ContainedInfo::ToString() const {
    std::string out = std::to_string(objectId);
    for (auto& c : contained) {
        out += "," + std::to_string(c.objectId);
        for (auto& s : c.contained) out += ":" + std::to_string(s.objectId);
    }
    return out;
}

std::optional<ContainedInfo> ContainedInfo::FromString(std::string_view text) {
    try {
        auto pieces = SplitKeepEmpty(text, ',');
        ContainedInfo tree{ContainerUtils::ParseId(pieces[0]), {}};
        ContainerUtils::ParseString({pieces.begin() + 1, pieces.end()}, tree, ":");
        return tree;
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

std::optional<ContainedInfo> ContainedInfo::ClothingFromString(std::string_view text) {
    ContainedInfo tree;
    auto entries = SplitKeepEmpty(text, ';');
    if (entries.size() != 7) return tree;
    try {
        // Semicolons have already separated the slots, so the comma is free to separate a piece
        // from its items: "198,31,33" is piece 198 holding 31 and 33.
        ContainerUtils::ParseString(entries, tree, ",");
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
    return tree;
}

// Writes exactly seven entries, as ClothingFromString requires: missing slots become 0 and
// children past the seventh are left out. A tree with the single child 601 gives
// "601;0;0;0;0;0;0".
std::string ContainedInfo::ToClothingString() const {
    std::string out;
    for (size_t i = 0; i < 7; ++i) {
        if (i) out += ";";
        if (i >= contained.size()) {
            out += "0";
            continue;
        }
        out += std::to_string(contained[i].objectId);
        for (auto& s : contained[i].contained) out += "," + std::to_string(s.objectId);
    }
    return out;
}

}  // namespace game

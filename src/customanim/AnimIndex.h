#pragma once
// The records of the clip store: what a clip file holds (AnimContents) and the store's index of clips.
#include <cstdint>
#include <string>
#include <vector>

namespace game {

enum class ECompress : int32_t { None = 0, Zip = 1 };

struct AnimContents {
    std::string guid;
    std::string name;
    std::string rawData;  // the clip's AnimDataPack bytes
    std::string version;  // the byte form of rawData: "v1" or "v2"
};

struct AnimMeta {
    std::string filePath;  // empty for a clip received in a game
    std::string md5sum;    // 32 upper-case hex digits of the clip file's bytes
    ECompress compress = ECompress::Zip;
    AnimContents contents;  // in memory only

    bool permanent() const { return !filePath.empty(); }
};

struct Index {
    std::vector<AnimMeta> anims;
};

}  // namespace game

#pragma once
// The distribution channels of the publisher; a build is made for one of them. Their value names travel as texts.
#include <string>

namespace game {

enum class channel {
    test = 0, oppo, vivo, xiaomi, huawei, mz, jinli, taptap, meitu, tencent, qihoo, baidu, lenovo, coolpad,
    bilibili, m4399, orsk, official
};
constexpr int kChannelCount = 18;

// The value name ("taptap", "m4399"); the empty text for a value outside the list.
std::string ChannelName(channel c);

}  // namespace game

/*
 * Turns a channel into its name by position, so the table must keep the enum's order: value 7
 * gives "taptap", 18 the empty text.
 */
#include "core/publisher/PublisherChannel.h"

namespace game {

std::string ChannelName(channel c) {
    static const char* const kNames[kChannelCount] = {
        "test", "oppo",    "vivo",  "xiaomi", "huawei", "mz",       "jinli", "taptap", "meitu",
        "tencent", "qihoo", "baidu", "lenovo", "coolpad", "bilibili", "m4399", "orsk",   "official"};
    const int i = static_cast<int>(c);
    return i >= 0 && i < kChannelCount ? kNames[i] : "";
}

}  // namespace game

#pragma once
// The platform's rate prompt: a rating address per distribution channel (the settings "RatingAddress.<channel>",
// none by default on the desktop) and a show-once flag that the death screen arms after a long enough game. The
// prompt shows itself on the next visit of the lobby while armed, once.
#include <string>

namespace game {

class RatePrompt {
public:
    static constexpr const char* kArmedTag = "RatePromptArmed";

    // The rating address of a channel, or the empty text when it has none.
    static std::string RatingAddress(const std::string& channel);
    static bool HasRatingAddress(const std::string& channel) { return !RatingAddress(channel).empty(); }
    // Arms the prompt to show once (stored at once).
    static void ArmShowOnce();
    static bool armed();
    // Takes the armed flag (true once after arming).
    static bool TakeShowOnce();
};

}  // namespace game

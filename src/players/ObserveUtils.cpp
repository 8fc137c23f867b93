/*
 * Turns the server's notices about votes, banishment and rebirth into translated sentences. The
 * argument text goes into a notice object through its constructor, which for the number kinds
 * parses it into m_value, and ToString then picks or fills the sentence. ForEachKind hands its
 * caller the name of each kind with a function that does both steps in one call, so no notice
 * object outlives the making of its text. Nothing is kept between calls.
 */
#include "players/ObserveUtils.h"


#include "core/NumberText.h"
#include "core/CultureManager.h"
#include "core/LoggedText.h"
#include "engine/Log.h"

namespace game::ObserveUtils {

// Text that does not parse is logged with the kind's name and leaves 0, so the notice still gives
// a sentence: CurseSuccess then takes its default and GeoBanishmentTeleport says east.
NumberNotice::NumberNotice(const std::string& kind, const std::string& value) {
    const auto v = ReadNumber<int>(value);
    if (!v) engine::LogError("Exception in " + kind + "'s constructor, parameter: " + LoggedPiece(value));
    m_value = v.value_or(0);
}

std::string AlreadyCursed::ToString() const { return Tr::ui("The player is already banished"); }

std::string ChildRelatedBanish::ToString() const {
    return CultureManager::Format(Tr::ui("This player will not become your mother or child for {0:duration} days."),
                                  {std::to_string(m_value)});
}

std::string CurseFailed::ToString() const {
    const std::string already = Tr::ui("You have already registered a vote.");
    // 3 gives the bare sentence, so it leaves before the switch, whose cases each add a second
    // one.
    if (m_value == 3) return already;
    switch (m_value) {
        case 2: return already + " " + Tr::ui("The player has been banished to Donkey Town for their crimes.");
        case 1: return already + " " + Tr::ui("The player is prevented from coming to this area.");
        default: return already + " " + Tr::ui("More votes are required, to result in banishment.");
    }
}

std::string CurseSuccess::ToString() const {
    // The sentences are lambdas so that a case translates just the ones it joins; 3, for example,
    // gives the two outcomes without the vote sentence.
    const auto registered = [] { return Tr::ui("Your vote has been registered."); };
    const auto prevented = [] { return Tr::ui("The player is prevented from coming to this area."); };
    const auto donkey = [] { return Tr::ui("The player has been banished to Donkey Town for their crimes."); };
    switch (m_value) {
        case 4: return Tr::ui("An observer has voted to banish you");
        case 5: return Tr::ui("You have voted to banish the player");
        case 2: return registered() + " " + prevented();
        case 3: return prevented() + " " + donkey();
        case 1: return registered() + " " + donkey();
        default: return registered() + " " + Tr::ui("More votes are required, to result in banishment.");
    }
}

std::string GeoBanishmentTeleport::ToString() const {
    // 0, 1 and 2 choose east, west and north; every other number reads as south, so the sentence
    // has a direction in it whatever arrives.
    std::string direction;
    switch (m_value) {
        case 0: direction = Tr::ui("east"); break;
        case 1: direction = Tr::ui("west"); break;
        case 2: direction = Tr::ui("north"); break;
        default: direction = Tr::ui("south"); break;
    }
    return Tr::ui("Other players have banished you from the area.") + " " +
           CultureManager::Format(Tr::ui("You have been teleported away to the {0:direction}."), {direction});
}

std::string PlayedCursedSelf::ToString() const {
    return Tr::ui("No vote was registered.") + " " + Tr::ui("You tried to banish yourself.");
}

std::string PlayedIdOnCoolDown::ToString() const {
    return CultureManager::Format(
        Tr::ui("You have already voted to banish the same player once within the latest {0:number of hours} hours."),
        {"24"});
}

// The value counts seconds. 7384 gives 2 hours and 3 minutes, as 184 seconds remain after the
// hours; 30 would give 0 and 0, so less than a minute is shown as 1 minute. Zero or less leaves
// out the waiting time.
std::string PlayerBornCursed::ToString() const {
    const std::string banished = Tr::ui("You have been banished by the other players.");
    if (m_value <= 0) return banished;
    int hours = m_value / 3600;
    int minutes = (m_value % 3600) / 60;
    if (m_value < 60) {
        hours = 0;
        minutes = 1;
    }
    return banished + " " +
           CultureManager::Format(
               Tr::ui("You need to play for {0:num_hours} hours and {1:num_minutes} minutes before you can go back."),
               {std::to_string(hours), std::to_string(minutes)});
}

std::string RebirthBlockedByGeoBanishment::ToString() const {
    return Tr::ui("Other players have banished you from your Rebirth location.") + " " +
           Tr::ui("Either pick a new location or wait until your banishment wears off.");
}

std::string RebirthFailed::ToString() const {
    return Tr::ui("Rebirth isn't active for you. You have been born normally instead.");
}

namespace {

template <typename Kind>
std::function<std::string(const std::string&)> Maker() {
    return [](const std::string& value) { return Kind(value).ToString(); };
}

}  // namespace

// The server picks a kind by these strings, so a renamed class must keep its string here.
void ForEachKind(const std::function<void(const std::string&, std::function<std::string(const std::string&)>)>& fn) {
    fn("ObserveUtils.AlreadyCursed", Maker<AlreadyCursed>());
    fn("ObserveUtils.ChildRelatedBanish", Maker<ChildRelatedBanish>());
    fn("ObserveUtils.CurseFailed", Maker<CurseFailed>());
    fn("ObserveUtils.CurseSuccess", Maker<CurseSuccess>());
    fn("ObserveUtils.GeoBanishmentTeleport", Maker<GeoBanishmentTeleport>());
    fn("ObserveUtils.PlayedCursedSelf", Maker<PlayedCursedSelf>());
    fn("ObserveUtils.PlayedIdOnCoolDown", Maker<PlayedIdOnCoolDown>());
    fn("ObserveUtils.PlayerBornCursed", Maker<PlayerBornCursed>());
    fn("ObserveUtils.RebirthBlockedByGeoBanishment", Maker<RebirthBlockedByGeoBanishment>());
    fn("ObserveUtils.RebirthFailed", Maker<RebirthFailed>());
}

}  // namespace game::ObserveUtils

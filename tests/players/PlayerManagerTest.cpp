/*
 * Checks the registry of players through its whole life: creation, choice of the self player,
 * carrying, removal, death, leaving range and reset. Records reach a player either by being
 * applied at once or by being queued and worked off in a later frame, and several tests depend on
 * which of the two is used. An avatar out of range gives way to a placeholder that keeps the id
 * and names until an avatar is made again. Lookups, scene contents and events are checked against
 * each other, and the home markers and the sounds of food and monuments are covered too.
 */
#include <limits>
#include <gtest/gtest.h>

#include <cmath>

#include "PlayersFixture.h"
#include "engine/Audio.h"
#include "players/HomeMarkerStack.h"
#include "players/PlayerPlaceholder.h"
#include "core/PreUpdateManager.h"
#include "world/SoundDelegationManager.h"

using namespace game;
using engine::Vec2;
using engine::Vec2Int;

namespace {

class PlayerManagerTest : public testsupport::PlayersScene {};

TEST_F(PlayerManagerTest, TheFirstPlayerMadeIsTheSelfPlayerUntilReset) {
    std::vector<int> born;
    // The birth event comes for each player made, not just for the self player, so both ids are
    // expected.
    auto sub = events->playerBornEvent().Subscribe([&](PlayerController* p) { born.push_back(p->playerId()); });
    PlayerController* p17 = Make(17);
    PlayerController* p18 = Make(18);
    EXPECT_EQ(players->selfPlayer(), p17);
    EXPECT_TRUE(p17->isSelfPlayer());
    EXPECT_FALSE(p18->isSelfPlayer());
    EXPECT_EQ(born, (std::vector<int>{17, 18}));
    EXPECT_EQ(players->FindIPlayer(-17), p17) << "a negated id finds the player";
    // Here -1 is not read as the negation of player 1: it stays -1 and finds nobody.
    EXPECT_EQ(players->FindIPlayer(-1), nullptr);
    EXPECT_EQ(players->allPlayerIds(), (std::vector<int>{17, 18}));
    ASSERT_NE(p17->ownObject(), nullptr);
    EXPECT_TRUE(players->IsPlayerOnGround(*p17));

    // The self avatar removed: the registry reads none, and the next player made is still not self.
    players->RemovePlayer(*p17, true);
    // Gives the removal a frame to finish before the registry is read.
    Step();
    EXPECT_EQ(players->selfPlayer(), nullptr);
    EXPECT_TRUE(players->IsPlayerDead(17));
    // Losing the self avatar does not hand its role to the next player; that takes the reset
    // further down.
    PlayerController* p19 = Make(19);
    EXPECT_FALSE(p19->isSelfPlayer());
    // Made again, a dead player leaves the dead set.
    Make(17);
    EXPECT_FALSE(players->IsPlayerDead(17));

    players->Reset();
    Step();
    // A reset clears living and dead players alike, and it makes the choice of the self player
    // open again.
    EXPECT_TRUE(players->allPlayerIds().empty());
    EXPECT_FALSE(players->IsPlayerDead(17)) << "reset forgets the dead";
    PlayerController* p20 = Make(20);
    EXPECT_EQ(players->selfPlayer(), p20) << "after a reset the next player is self";
}

TEST_F(PlayerManagerTest, OnlyTheSelfPlayersEventsAreRelayed) {
    PlainChunk(-4, -4, 8, 8);
    PlayerController* self = Make(1);
    PlayerController* other = Make(2);
    std::vector<std::string> got;
    // The description may be null when no food is named, so it is logged as a dash instead of
    // being read.
    auto s1 = players->selfFoodChangeEvent.Subscribe([&](int store, int cap, int change, const std::string* desc) {
        got.push_back("food " + std::to_string(store) + "/" + std::to_string(cap) + " " + std::to_string(change) + " " +
                      (desc ? *desc : "-"));
    });
    auto s2 = players->selfDyingEvent.Subscribe([&](bool d, DyingReason r) {
        got.push_back("dying " + std::to_string(d) + " " + std::to_string(int(r)));
    });
    // Scaled by ten to keep one decimal in whole numbers: a heat of 0.5 is logged as 5.
    auto s3 = players->selfHeatChangeEvent.Subscribe([&](float h) { got.push_back("heat " + std::to_string(int(h * 10))); });
    std::vector<std::string> perPlayer;
    // This is the player's own event, compared below with the relayed one; it passes the id of the
    // food eaten where the relay passes its description.
    auto s4 = self->foodChangeEvent.Subscribe([&](PlayerController* p, int change, int ate, int resp) {
        perPlayer.push_back(std::to_string(p->playerId()) + " " + std::to_string(change) + " " + std::to_string(ate) + " " +
                            std::to_string(resp));
    });
    // Makes a new record for each use, as the players receive shared pointers to them.
    auto food = [](int store, int ate) {
        auto f = std::make_shared<PlayerFoodUpdate>();
        f->foodStore = store;
        f->foodCapacity = 10;
        f->lastAteId = ate;
        return f;
    };
    Apply(self, food(4, 0));  // the first food record: no change is counted
    Apply(self, food(7, kBerry));
    Apply(other, food(9, kBerry));
    auto dying = std::make_shared<PlayerDyingUpdate>();
    dying->dying = true;
    Apply(self, dying);
    // A copy, so that the repeated state arrives as a record of its own.
    Apply(self, std::make_shared<PlayerDyingUpdate>(*dying));  // the same state again still reports
    auto heat = std::make_shared<PlayerHeatUpdate>();
    heat->heat = 0.5f;
    Apply(self, heat);
    Apply(self, std::make_shared<PlayerHeatUpdate>(*heat));  // unchanged: nothing
    const std::string berry = catalogue->GetPrototypeRawData(kBerry)->description;
    // The second food entry is the gain from 4 to 7. The other player's 9 appears nowhere, and the
    // dying state is reported twice while the unchanged heat is reported once.
    EXPECT_EQ(got, (std::vector<std::string>{"food 4/10 0 -", "food 7/10 3 " + berry, "dying 1 1", "dying 1 1", "heat 5"}));
    // The entries read player, change, food id and responsible id: the second is player 1 gaining
    // 3 from food 31, with -1 for nobody.
    EXPECT_EQ(perPlayer, (std::vector<std::string>{"1 0 0 -1", "1 3 31 -1"}));
}

TEST_F(PlayerManagerTest, EveryPlayersFoodGainSoundsTheFoodEaten) {
    PlainChunk(-4, -4, 8, 8);
    engine::GameObject::Create("PreUpdateManager")->AddComponent<PreUpdateManager>();
    auto* root = engine::GameObject::Create("SoundDelegationManager");
    // The sound sources are children of the root and are made before the manager is added to it.
    for (int i = 0; i < 3; ++i) engine::GameObject::Create("Source", root)->AddComponent<engine::AudioSource>();
    // A fixed choice replaces the random one, so the run is the same each time.
    root->AddComponent<SoundDelegationManager>()->randomIndex = [](int) { return 0; };
    Step();
    // The two players stand in different cells, so the sound of one does not count against the
    // other's cell.
    PlayerController* self = Make(1, kWoman, {-2, 0});
    PlayerController* other = Make(2, kWoman, {2, 0});
    int heard = 0;
    auto sub = self->foodChangeEvent.Subscribe([&](PlayerController*, int, int, int) { ++heard; });
    struct Case {
        PlayerController* who;
        int store, ate;
        int sounds;
    };
    // Each player's first food record counts no change; then a gain of a named food sounds once, a loss or
    // nothing named does not.
    const Case cases[] = {{self, 4, 0, 0},      {other, 4, 0, 0}, {self, 7, kBerry, 1}, {other, 8, kBerry, 1},
                          {other, 6, kBerry, 0}, {self, 9, 0, 0},  {other, 9, kBerry, 1}};
    for (const Case& c : cases) {
        Step();  // a pass of its own: a cell sounds once a pass
        auto f = std::make_shared<PlayerFoodUpdate>();
        f->foodStore = c.store;
        f->foodCapacity = 10;
        f->lastAteId = c.ate;
        // The counter runs on over the whole test, so each row compares its own difference.
        const uint64_t before = engine::AudioSystem::Get().playedCount();
        Apply(c.who, f);
        EXPECT_EQ(engine::AudioSystem::Get().playedCount() - before, static_cast<uint64_t>(c.sounds))
            << c.who->playerId() << " " << c.store << " " << c.ate;
    }
    // Three of the seven rows belong to the self player, and the silent ones are heard as well:
    // the event does not depend on the sound.
    EXPECT_EQ(heard, 3) << "the self player's listener hears its own records";
}

TEST_F(PlayerManagerTest, RemovingACarrierPutsTheBabyDownOnItsCell) {
    PlainChunk(-4, -4, 8, 8);
    PlayerController* mother = Make(1, kWoman, {2, 1});
    PlayerController* baby = Make(2, kWoman, {0, 0});
    mother->SetHeldPlayer(baby, false);
    // The hold can be read from both sides, and both must agree before the carrier is removed.
    EXPECT_EQ(players->FindHoldingParent(*baby), mother);
    EXPECT_TRUE(baby->isHeldByOther());
    players->RemovePlayer(*mother, true);
    Step(60);
    EXPECT_EQ(players->GetRealPlayer(2), baby) << "the baby stays registered";
    EXPECT_TRUE(players->IsPlayerOnGround(*baby));
    // The baby was made at (0,0) and ends on the mother's cell (2,1), so it is put down where she
    // stood and not where it last stood itself.
    EXPECT_EQ(baby->GetGridPos(false), (Vec2Int{2, 1}));
    EXPECT_EQ(players->GetRealPlayer(1), nullptr);
    // Removing a carried baby makes its carrier put it down first.
    PlayerController* father = Make(3, kMan, {1, 1});
    father->SetHeldPlayer(baby, false);
    players->RemovePlayer(*baby, true);
    // No frame runs in between: the carrier's hands must be empty as soon as the removal returns,
    // or it would go on pointing to a player that is gone.
    EXPECT_EQ(father->heldPlayer(), nullptr);
}

TEST_F(PlayerManagerTest, PlaceholdersOutOfRangeAndBack) {
    PlainChunk(-4, -4, 8, 8);
    PlayerController* self = Make(1);
    PlayerController* other = Make(5);
    auto name = std::make_shared<PlayerNameUpdate>();
    name->name = "EVE";
    // Sets a name first, so the second half can check that it survives the change to a
    // placeholder.
    Apply(other, name);
    const std::string shown = other->displayName();
    // Out of range with a death queued behind: the death reaches the placeholder at once.
    other->Commit(std::make_shared<PlayerOutOfRangeUpdate>());
    auto death = std::make_shared<PlayerDeathUpdate>();
    int deathEvents = 0;
    auto sub = other->deathEvent().Subscribe([&](PlayerController*, float, EDeathReason, int) { ++deathEvents; });
    other->Commit(death);
    // The frame count is moved on before the step in which the queued records are worked off.
    FrameCounter::Tick();
    Step();
    EXPECT_EQ(players->GetRealPlayer(5), nullptr);
    EXPECT_EQ(players->GetPlaceholder(5), nullptr);
    EXPECT_TRUE(players->IsPlayerDead(5));
    // The listener sits on the avatar, which had already gone when the death was applied.
    EXPECT_EQ(deathEvents, 0) << "the placeholder applies the death";

    // Out of range, then back: the new avatar keeps the names.
    PlayerController* far = Make(6);
    Apply(far, std::make_shared<PlayerNameUpdate>(*name));
    Apply(far, std::make_shared<PlayerOutOfRangeUpdate>());
    PlayerPlaceholder* ph = players->GetPlaceholder(6);
    ASSERT_NE(ph, nullptr);
    EXPECT_EQ(ph->displayName(), shown);
    // The general lookup finds the placeholder, while the lookup for real players does not count
    // it.
    EXPECT_EQ(players->FindIPlayer(6), ph);
    PlayerController* back = Make(6);
    EXPECT_EQ(back->displayName(), shown);
    // An id has either an avatar or a placeholder: making the avatar takes over the names and
    // removes the placeholder.
    EXPECT_EQ(players->GetPlaceholder(6), nullptr);
    EXPECT_EQ(self, players->selfPlayer());
}

TEST_F(PlayerManagerTest, APlaceholderKeepsWhatTheHudNeeds) {
    PlayerPlaceholder* ph = players->GetOrCreatePlaceholder(-9, map);
    // The placeholder was asked for as -9 and is kept under 9.
    EXPECT_EQ(ph->playerId(), 9);
    auto status = Status(9);
    status->age = 20;
    // The rate is given in seconds per year of age, so 3600 frames, which are 60 seconds, take the
    // age from 20 to 21.
    status->invAgeRate = 60;
    status->displayId = kMan;
    ph->Commit(status);
    EXPECT_FLOAT_EQ(ph->age(), 20);
    Step(3600);  // a minute
    EXPECT_NEAR(ph->age(), 21, 0.01);
    EXPECT_TRUE(ph->isMaleCharacter());
    status->age = 5;
    ph->Commit(status);
    EXPECT_NEAR(ph->age(), 5, 0.01) << "a placeholder's status may make it younger";
    auto dying = std::make_shared<PlayerDyingUpdate>();
    dying->dying = false;
    ph->Commit(dying);
    EXPECT_EQ(ph->dyingReason(), DyingReason::Wound) << "the reason is kept even when not dying";
    ph->Commit(std::make_shared<PlayerSpeechUpdate>());  // dropped
    auto grave = std::make_shared<GraveCreationUpdate>();
    grave->posX = 3;
    grave->posY = -2;
    ph->Commit(grave);
    ASSERT_NE(players->GetGraveInfo(3, -2), nullptr);
    // The grave record was given just a position. Found by player id, the grave shows the display
    // id that the placeholder got from its status.
    EXPECT_EQ(players->GetGraveInfo(9)->displayId, kMan);
    players->MoveGraveInfo(3, -2, 4, 4);
    // The grave is found by position and by player, so moving it must change the position that the
    // lookup by player gives.
    EXPECT_EQ(players->GetGraveInfo(9)->wdPos, (Vec2Int{4, 4}));
    EXPECT_EQ(players->GetPlayerSeverity(9), 0);
    EXPECT_EQ(players->GetPlayerAge(77), -1);
    // Filled beforehand to show that a failed lookup empties both strings and does not leave old
    // text behind.
    std::string given = "x", family = "y";
    EXPECT_FALSE(players->GetPlayerName(77, given, family));
    EXPECT_EQ(given + family, "");
}

TEST_F(PlayerManagerTest, UnknownPlayersFarAwayBecomePlaceholders) {
    EXPECT_FALSE(players->IsFarFromSelf({500, 0})) << "without a self player every player is shown";
    Make(1, kWoman, {0, 0});
    struct Case {
        Vec2Int cell;
        bool far;
    };
    // The limit is a straight-line distance of 80, and 80 itself counts as far. That is why
    // (57,57), about 80.6 away, is far while (56,56), about 79.2 away, is not, although both are
    // well below 80 on each axis.
    const Case cases[] = {{{79, 0}, false}, {{80, 0}, true}, {{0, -80}, true}, {{57, 57}, true}, {{56, 56}, false},
                          {{-79, 79}, true}, {{10, 10}, false}};
    for (auto& c : cases) EXPECT_EQ(players->IsFarFromSelf(c.cell), c.far) << c.cell.ToString();
}

TEST_F(PlayerManagerTest, ClosestShownPlayer) {
    Make(1, kWoman, {0, 0});
    Make(2, kWoman, {3, 0});
    Make(3, kWoman, {0, 3});
    EXPECT_EQ(players->FindClosestRealPlayer(3, 0, 0, nullptr)->playerId(), 2) << "a threshold of 0: on the cell only";
    EXPECT_EQ(players->FindClosestRealPlayer(1, 1, 0, nullptr), nullptr);
    // From (2,2) both player 2 at (3,0) and player 3 at (0,3) have a squared distance of 5, and
    // the self player has 8, so the tie goes to the first one met.
    EXPECT_EQ(players->FindClosestRealPlayer(2, 2, 10, nullptr)->playerId(), 2) << "equal distances: the first met";
    const std::vector<int> skip{1, 2};
    // The skipped self player stands exactly on the cell asked for and would win otherwise.
    EXPECT_EQ(players->FindClosestRealPlayer(0, 0, 10, &skip)->playerId(), 3);
}

TEST(HomeMarkerStackTest, MarkersAndTheCompassCycle) {
    HomeMarkerStack s;
    // With no marker set there is nothing to swap to, and the answer is None.
    EXPECT_EQ(s.swapCompass(HomeMarkerType::AncientMarker), HomeMarkerType::None);
    const Vec2Int a{1, 1}, b{2, 2};
    s.AddHomeLocation(a, HomeMarkerType::HomeMarker);
    s.AddHomeLocation(b, HomeMarkerType::HomeMarker);
    s.AddHomeLocation(a, HomeMarkerType::HomeMarker);
    // Adding a position already in the list does not store it twice but moves it to the end, and
    // the last one is the current marker.
    EXPECT_EQ(s.homePositions(), (std::vector<Vec2Int>{b, a}));
    EXPECT_EQ(s.current(), a);
    // Home markers are the one kind present so far, so the swap comes back to them.
    EXPECT_EQ(s.swapCompass(HomeMarkerType::AncientMarker), HomeMarkerType::HomeMarker);
    s.AddHomeLocation({9, 9}, HomeMarkerType::RebirthMarker);
    s.AddHomeLocation({5, 5}, HomeMarkerType::AncientMarker);
    // A newly added marker is the one shown, whatever was shown before.
    EXPECT_EQ(s.homeType(), HomeMarkerType::AncientMarker);
    EXPECT_EQ(s.swapCompass(HomeMarkerType::AncientMarker), HomeMarkerType::HomeMarker);
    s.RmvHomeLocation(a);
    s.RmvHomeLocation(b);
    // Both other kinds are still set at this point, and the rebirth marker is the one chosen.
    EXPECT_EQ(s.homeType(), HomeMarkerType::RebirthMarker) << "the list emptied: the rebirth marker is shown";
    EXPECT_EQ(s.current(), (Vec2Int{9, 9}));
    s.ClearAll();
    EXPECT_EQ(s.homeType(), HomeMarkerType::RebirthMarker) << "a shown rebirth marker stays";
    EXPECT_TRUE(s.hasAny());
    HomeMarkerStack t;
    t.AddHomeLocation(a, HomeMarkerType::AncientMarker);
    t.ClearAll();
    EXPECT_EQ(t.homeType(), HomeMarkerType::AncientMarker);
    EXPECT_FALSE(t.hasAny()) << "cleared: the type stays selected with nothing to show";
    // The old position can still be read after clearing, so hasAny is what tells whether there is
    // a marker to show.
    EXPECT_EQ(t.current(), a);
}

TEST_F(PlayerManagerTest, TheMonumentSoundsTowardTheMonument) {
    Make(1, kWoman, {2, 2});
    // Other sounds may have been played before, so the check counts from here.
    const size_t before = engine::AudioSystem::Get().played().size();
    // A monument kind with a creation sound.
    int monument = 0;
    // Searches the data set instead of naming an id: the first permanent kind with a creation
    // sound will do. The template is checked before its raw data is asked for, and the loop ends
    // at the first match.
    for (int id = 1; id < 3000 && !monument; ++id)
        if (catalogue->GetTemplate(id))
            if (auto* d = catalogue->GetPrototypeRawData(id); d && !d->creationSound.empty() && d->permanent) monument = id;
    ASSERT_GT(monument, 0) << "the data set has a monument";
    // The distance is zero here, and working out a direction by dividing by it would give a value
    // that is no number.
    players->SetAncientHomeMarkerForSelf(2, 2, monument);  // on the self cell: no direction, no NaN
    players->SetAncientHomeMarkerForSelf(12, 2, monument);
    EXPECT_EQ(players->homeMarkers().homeType(), HomeMarkerType::AncientMarker);
    const auto& played = engine::AudioSystem::Get().played();
    // Must hold before the loop, which reads the new entries by index. Both calls play a sound,
    // the one without a direction too.
    ASSERT_EQ(played.size(), before + 2);
    for (size_t i = before; i < played.size(); ++i) {
        EXPECT_TRUE(std::isfinite(played[i].volume));
        EXPECT_TRUE(std::isfinite(played[i].pan));
    }
}

}  // namespace

// A held player's negated id comes back positive; the lowest int, which a hostile server can send, has no positive
// twin and stays as it is instead of overflowing.
// The players shown in the scene: the registry's children that are active.
static size_t ActivePlayers(const game::PlayerManager& players) {
    size_t n = 0;
    // Walks the scene's children and not the registry, so an avatar that no lookup finds any more
    // is still counted.
    for (const auto& child : players.gameObject().children())
        if (child->activeSelf() && child->GetComponent<PlayerController>()) ++n;
    return n;
}

// A second player made under an id the registry holds takes the first one's place, whether the id is a
// player's own or a negated one (stored as given, while a lookup by it finds the player it negates): the
// first goes, so that nothing of it stays in the scene with no lookup finding it, nor after a reset.
TEST_F(PlayerManagerTest, ASecondPlayerUnderAnIdTakesTheFirstsPlaceWhateverTheId) {
    // One plain and one negated id, because the negated one is stored under a different number
    // than the one a lookup searches for.
    for (const int id : {17, -91}) {
        SCOPED_TRACE(id);
        Make(id);
        Make(id);
        // The replaced avatar gets a frame to leave the scene before the count.
        Step();
        EXPECT_EQ(ActivePlayers(*players), 1u) << "the first player is gone";
        // The id is listed as given, -91 included, and once only.
        EXPECT_EQ(players->allPlayerIds(), (std::vector<int>{id}));
        players->Reset();
        Step();
        // An avatar that had lost its place in the registry without being removed would show up
        // here.
        EXPECT_EQ(ActivePlayers(*players), 0u) << "a reset leaves no player in the scene";
    }
}

TEST(PlayerIdTest, NegatedIdsComeBackPositiveAndTheLowestIntStays) {
    EXPECT_EQ(game::PlayerManager::NormaliseId(-7), 7);
    // This exception is why a lookup of -1 cannot return player 1.
    EXPECT_EQ(game::PlayerManager::NormaliseId(-1), -1);
    EXPECT_EQ(game::PlayerManager::NormaliseId(7), 7);
    // Its positive counterpart would be 2147483648, one more than an int can hold, so callers must
    // expect that a negative id can come back.
    EXPECT_EQ(game::PlayerManager::NormaliseId(std::numeric_limits<int>::min()), std::numeric_limits<int>::min());
}

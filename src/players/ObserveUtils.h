#pragma once
// The notice kinds that the game server names in its generic notices about banishment votes, area banishment
// and rebirth. Each is made from the notice argument's value text and gives its translated sentence as its
// text. Only these kinds can be named: the server chooses among them and nothing else.
#include <functional>
#include <string>

namespace game::ObserveUtils {

// A kind that keeps its value parsed as a 32-bit integer (0, with an error line, when it does not parse).
class NumberNotice {
public:
    NumberNotice(const std::string& kind, const std::string& value);
    int m_value = 0;
};

struct AlreadyCursed {
    explicit AlreadyCursed(const std::string&) {}
    std::string ToString() const;
};
struct ChildRelatedBanish : NumberNotice {
    explicit ChildRelatedBanish(const std::string& v) : NumberNotice("ChildRelatedBanish", v) {}
    std::string ToString() const;
};
struct CurseFailed : NumberNotice {
    explicit CurseFailed(const std::string& v) : NumberNotice("CurseFailed", v) {}
    std::string ToString() const;
};
struct CurseSuccess : NumberNotice {
    explicit CurseSuccess(const std::string& v) : NumberNotice("CurseSuccess", v) {}
    std::string ToString() const;
};
struct GeoBanishmentTeleport : NumberNotice {
    explicit GeoBanishmentTeleport(const std::string& v) : NumberNotice("GeoBanishmentTeleport", v) {}
    std::string ToString() const;
};
struct PlayedCursedSelf {
    explicit PlayedCursedSelf(const std::string&) {}
    std::string ToString() const;
};
struct PlayedIdOnCoolDown {
    explicit PlayedIdOnCoolDown(const std::string&) {}
    std::string ToString() const;
};
struct PlayerBornCursed : NumberNotice {
    explicit PlayerBornCursed(const std::string& v) : NumberNotice("PlayerBornCursed", v) {}
    std::string ToString() const;
};
struct RebirthBlockedByGeoBanishment {
    explicit RebirthBlockedByGeoBanishment(const std::string&) {}
    std::string ToString() const;
};
struct RebirthFailed {
    explicit RebirthFailed(const std::string&) {}
    std::string ToString() const;
};

// Calls fn with each kind's full name ("ObserveUtils.CurseSuccess") and its maker (value text -> text form).
void ForEachKind(const std::function<void(const std::string& fullName,
                                          std::function<std::string(const std::string& value)> make)>& fn);

}  // namespace game::ObserveUtils

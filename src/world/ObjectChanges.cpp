/*
 * Turns the text of creature records into typed change objects and hands those to a controller.
 * Deserialize in the header cuts the text into body lines, makes the record and calls its
 * ParseData inside Read, which wraps the token errors as ObjectDeserializationException. A
 * single-creature record reads its one line through the virtual OnParse, where a derived class
 * calls its base first because the base's tokens stand first in the line. TokenReader carries the
 * position between those calls, so the order of the reads is the line's format. Execute later
 * passes the record to the controller's matching overload.
 */
#include "world/ObjectChanges.h"

#include <algorithm>
#include <optional>

#include "core/TextSplit.h"

#include "core/LoggedText.h"
#include "core/NumberText.h"
#include "engine/Base64.h"
#include "engine/Log.h"
#include "world/ControlledObjectController.h"

namespace game {

namespace {

// A read beyond the last token or line.
struct MissingDataError : std::runtime_error {
    MissingDataError() : std::runtime_error("missing data") {}
};
// A token that is not a number, or a name that is not base64.
struct MalformedTokenError : std::runtime_error {
    explicit MalformedTokenError(std::string_view token) : std::runtime_error("malformed token " + LoggedPiece(token)) {}
};

// "3;5;9" gives {3, 5, 9}. One bad piece rejects the whole token, and the error names the token,
// not the piece.
std::vector<int> ReadIntList(std::string_view token) {
    std::vector<int> out;
    for (auto piece : SplitText(token, ";")) {
        auto v = ParseIntText(piece);
        if (!v) throw MalformedTokenError(token);
        out.push_back(*v);
    }
    return out;
}

// n cells: the first absolute, the later ones offsets (read as given).
CellPath ReadCells(TokenReader& tokens, int n) {
    // The vector grows with the cells read, so a count larger than the line holds ends in
    // MissingDataError and not in a large allocation up front. A count of zero or less gives an
    // empty path.
    CellPath path;
    for (int i = 0; i < n; ++i) {
        const int x = tokens.Int();
        const int y = tokens.Int();
        path.emplace_back(x, y);
    }
    return path;
}

// Quotes let an empty name keep its place in the line: "" is a token, and without its quotes
// Decode gets an empty text.
std::string WithoutQuotes(std::string_view token) {
    std::string text(token);
    std::erase(text, '"');
    return text;
}

}  // namespace

// ---- TokenReader

std::string_view TokenReader::Text() {
    const size_t from = m_rest.find_first_not_of(' ');
    if (from == std::string_view::npos) throw MissingDataError();
    // The last token has no blank after it: find then gives npos, which min turns into the length
    // of the rest. For "12 7" the first call takes "12" and leaves " 7".
    const size_t to = std::min(m_rest.find(' ', from), m_rest.size());
    const std::string_view token = m_rest.substr(from, to - from);
    m_rest.remove_prefix(to);
    ++m_offset;
    return token;
}

int TokenReader::Int() {
    const auto t = Text();
    auto v = ParseIntText(t);
    if (!v) throw MalformedTokenError(t);
    return *v;
}

float TokenReader::Float() {
    const auto t = Text();
    auto v = ParseFloatText(t);
    if (!v) throw MalformedTokenError(t);
    return *v;
}

// ---- ObjectChange

namespace {

// The body lines of a record's text as views into it: what follows its first blank or line feed, trimmed, cut
// at line feeds, empty lines left out; none when the text has neither.
std::optional<std::vector<std::string_view>> BodyLineViews(std::string_view text) {
    const auto cut = text.find_first_of(" \n");
    if (cut == std::string_view::npos) return std::nullopt;
    return SplitText(TrimWhite(text.substr(cut + 1)), std::string_view(&ObjectChange::KNewline, 1), EmptyPieces::Drop);
}

}  // namespace

std::vector<std::string> ObjectChange::SplitMessage(std::string_view text) {
    const auto lines = BodyLineViews(text);
    if (!lines) return {};
    return {lines->begin(), lines->end()};
}

std::vector<std::string> ObjectChange::Tokenize(std::string_view line) {
    return SplitTextCopies(line, std::string_view(&KSeparator, 1), EmptyPieces::Drop);
}

std::vector<std::string_view> ObjectChange::BodyLines(std::string_view text) {
    auto lines = BodyLineViews(text);
    if (!lines) throw ObjectDeserializationException("Malformed message " + LoggedPiece(text));
    return std::move(*lines);
}

// Catches just the two token errors and keeps the caught one as the cause. Other exceptions leave
// with their own type, among them the out_of_range for a negative path length.
void ObjectChange::Read(std::string_view text, const std::function<void()>& parse) {
    try {
        parse();
    } catch (const MissingDataError&) {
        throw ObjectDeserializationException("Missing data, " + LoggedPiece(text), std::current_exception());
    } catch (const MalformedTokenError&) {
        throw ObjectDeserializationException("Malformed message, " + LoggedPiece(text), std::current_exception());
    }
}

// ---- InstanceChange and its family

void InstanceChange::ParseData(const std::vector<std::string_view>& lines) {
    if (lines.size() != 1)
        throw ObjectDeserializationException("Expected a single content line, got " + std::to_string(lines.size()));
    ParseLine(lines.front());
}

void InstanceChange::ParseLine(std::string_view line) {
    TokenReader tokens(line);
    OnParse(tokens);
}

void InstanceChange::OnParse(TokenReader& tokens) { InstanceId = tokens.Int(); }

std::string InstanceChange::Decode(std::string_view text) {
    if (text.empty()) return {};
    auto decoded = engine::Base64Decode(text);
    if (!decoded) throw MalformedTokenError(text);
    return *decoded;
}

void PositionChange::OnParse(TokenReader& tokens) {
    InstanceChange::OnParse(tokens);
    Position.first = tokens.Int();
    Position.second = tokens.Int();
}

void ObjectMoveBegin::OnParse(TokenReader& tokens) {
    InstanceChange::OnParse(tokens);
    const int n = tokens.Int();
    if (n < 0) throw std::out_of_range("negative path length " + std::to_string(n));
    Path = ReadCells(tokens, n);
    // These three are read even for a path of zero cells, unlike in ControlledObjectUpdate.
    TotalTime = tokens.Float();
    ElapsedTime = tokens.Float();
    Speed = tokens.Float();
}

void ObjectSpawned::OnParse(TokenReader& tokens) {
    PositionChange::OnParse(tokens);
    OwnerId = tokens.Int();
    DisplayId = tokens.Int();
    Name = Decode(WithoutQuotes(tokens.Text()));
}

bool ObjectSpawned::IsReadyInFrame(ControlledObjectController&, bool) {
    engine::LogInfo("ObjectSpawned.IsReadyInFrame");
    return true;
}

// "7 3 -2 5" gives InstanceId 7 and Position (3, -2) through the base classes, then Reason 5.
void ObjectDespawned::OnParse(TokenReader& tokens) {
    PositionChange::OnParse(tokens);
    Reason = tokens.Int();
}

void ObjectTransition::OnParse(TokenReader& tokens) {
    InstanceChange::OnParse(tokens);
    DisplayId = tokens.Int();
}

void ObjectNamed::OnParse(TokenReader& tokens) {
    InstanceChange::OnParse(tokens);
    Name = Decode(tokens.Text());
}

void ObjectAbilities::OnParse(TokenReader& tokens) {
    InstanceChange::OnParse(tokens);
    // An id alone means no abilities: the optional is emptied and the active one is -1.
    if (tokens.AtEnd()) {
        Abilities.reset();
        ActiveAbility = -1;
        return;
    }
    Abilities = ReadIntList(tokens.Text());
    ActiveAbility = tokens.Int();
}

void ObjectSatiety::OnParse(TokenReader& tokens) {
    InstanceChange::OnParse(tokens);
    Value = tokens.Int();
    Capacity = tokens.Int();
}

void ControlledObjectUpdate::OnParse(TokenReader& tokens) {
    PositionChange::OnParse(tokens);
    OwnerId = tokens.Int();
    DisplayId = tokens.Int();
    Name = Decode(WithoutQuotes(tokens.Text()));
    const int n = tokens.Int();
    // Without a path the line leaves out the three floats too; reading them regardless would
    // swallow the abilities and food tokens.
    if (n > 0) {
        Path = ReadCells(tokens, n);
        TotalTime = tokens.Float();
        ElapsedTime = tokens.Float();
        Speed = tokens.Float();
    } else {
        Path.reset();
        TotalTime = ElapsedTime = Speed = 0;
    }
    auto abilities = ReadIntList(tokens.Text());
    // A list starting with -1 stands for no abilities. The active token is still in the line and
    // must be consumed, or Food would read it.
    if (!abilities.empty() && abilities.front() == -1) {
        Abilities.reset();
        ActiveAbility = -1;
        tokens.Text();  // the active token that follows is skipped
    } else {
        Abilities = std::move(abilities);
        ActiveAbility = tokens.Int();
    }
    Food = tokens.Int();
    MaxFood = tokens.Int();
}

// A change joins the list once its line has parsed; a bad line ends the whole read by exception.
// No lines give an empty list.
void ObjectUpdate::ParseData(const std::vector<std::string_view>& lines) {
    changes.clear();
    for (const auto& line : lines) {
        auto change = std::make_shared<ControlledObjectUpdate>();
        change->ParseLine(line);
        changes.push_back(std::move(change));
    }
}

// ---- application to the creature

void ObjectMoveBegin::Execute(ControlledObjectController& target) { target.Execute(*this); }
void ObjectMoveEnd::Execute(ControlledObjectController& target) { target.Execute(*this); }
void ObjectSpawned::Execute(ControlledObjectController& target) {
    engine::LogInfo("OjbectSpawned.Execute");
    target.Execute(*this);
}
void ObjectTransition::Execute(ControlledObjectController& target) { target.Execute(*this); }
void ObjectNamed::Execute(ControlledObjectController& target) { target.Execute(*this); }
void ObjectAbilities::Execute(ControlledObjectController& target) { target.Execute(*this); }
void ObjectSatiety::Execute(ControlledObjectController& target) { target.Execute(*this); }
void ControlledObjectUpdate::Execute(ControlledObjectController& target) { target.Execute(*this); }
void ObjectDespawned::Execute(ControlledObjectController& target) {
    // The cast makes the lookup use the Execute overloads of the ChangeStream base instead of the
    // controller's own.
    static_cast<ChangeStream<ControlledObjectController>&>(target).Execute(*this);
}
void ObjectUpdate::Execute(ControlledObjectController& target) {
    static_cast<ChangeStream<ControlledObjectController>&>(target).Execute(*this);
}

}  // namespace game

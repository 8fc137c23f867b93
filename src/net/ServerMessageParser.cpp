/*
 * Turns the game server's messages into calls on an IServerMessageProcessor. Parse looks the first
 * line up in a table, cuts the text into lines and runs the handler, which reads the fields, fills
 * an update and passes it on. A CM message is inflated and sent through ParseAt again, one level
 * deeper. A field that does not fit mostly throws ServerMessageFormatException out of Parse, while
 * updates already passed on for earlier lines stand. Keywords, lines and fields are views into the
 * message text, so what outlives the handler is copied into strings.
 */
#include "net/ServerMessageParser.h"

#include "core/TextSplit.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "core/LoggedText.h"
#include "core/NumberText.h"
#include "net/RecvState.h"
#include "net/ServerGenericMessage.h"
#include "net/RemoteIOController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Zlib.h"

namespace game {

// What one handler call works on. It refers to ParseAt's arguments and locals and must not be kept
// after the call. Inflate applies an offset found in text to bytes, so the two have to agree
// position by position.
struct ServerMessageParser::Message {
    IRemoteIOHandle* handle;
    const std::string& text;
    const std::string& bytes;
    std::string_view keyword;
    int depth;
    const TextPieces<32>& lines;  // line 0 is the keyword line

    // The text after the keyword line.
    std::string_view body() const {
        // The break is there: ParseAt drops a text without one before it makes a Message.
        const auto nl = text.find('\n');
        return std::string_view(text).substr(nl + 1);
    }
    // Body line i (1 is the first body line); a missing line is an error.
    std::string_view Line(size_t i) const {
        // For MC and CM no lines are cut, so their handlers have to read text and bytes instead;
        // this would throw for them.
        if (i >= lines.size()) throw ServerMessageFormatException("Missing line " + std::to_string(i));
        return lines[i];
    }
};

namespace {

// The fields of a line cut at one separator (two in a row give an empty field), kept inline: no allocation
// for a line of the usual length; Items for the short lists inside a field.
using Tokens = TextPieces<32>;
using Items = TextPieces<8>;

// Cut at line breaks and blanks, empty pieces dropped.
std::vector<std::string_view> BodyTokens(std::string_view text) { return SplitText(text, " \n", EmptyPieces::Drop); }

// Marked noreturn because callers go on to use the parsed value without another check.
[[noreturn]] void NotANumber(std::string_view token) {
    throw ServerMessageFormatException("Input string was not in a correct format: '" + LoggedPiece(token) + "'");
}

int Int(std::string_view token) {
    auto v = ParseIntText(token);
    if (!v) NotANumber(token);
    return *v;
}

float Float(std::string_view token) {
    auto v = ParseFloatText(token);
    if (!v) NotANumber(token);
    return *v;
}

// A number other than 0 is true, so "2" counts as set; a token that is not a number throws.
bool Flag(std::string_view token) { return Int(token) != 0; }

template <typename Pieces>
std::string_view At(const Pieces& t, size_t i) {
    // The message counts from 1: a missing t[2] is reported as token 3.
    if (i >= t.size()) throw ServerMessageFormatException("Missing token " + std::to_string(i + 1));
    return t[i];
}

// Non-empty body lines.
template <typename Fn>
void ForEachNonEmptyLine(const ServerMessageParser::Message& m, Fn&& fn) {
    // Starts at 1 to pass over the keyword line. Skipping empty lines also takes care of the one
    // left by a line break at the end.
    for (size_t i = 1; i < m.lines.size(); ++i)
        if (!m.lines[i].empty()) fn(m.lines[i]);
}

// The head before the first blank and the rest after it (empty when there is no blank).
std::pair<std::string_view, std::string_view> CutAtBlank(std::string_view line) {
    // "12 hello there" gives "12" and "hello there": later blanks stay in the rest, which speech
    // and names depend on.
    const auto b = line.find(' ');
    if (b == std::string_view::npos) return {line, {}};
    return {line.substr(0, b), line.substr(b + 1)};
}

// An object and its contents: "id", or "id:sub:sub".
ContainedInfo ReadItem(std::string_view part, char subSep) {
    ContainedInfo info;
    size_t cut = part.find(subSep);
    // Without a separator cut is npos, and substr then takes the whole part as the object's id.
    info.objectId = Int(part.substr(0, cut));
    // With ':' as separator "33:40:41" gives object 33 containing 40 and 41. The contents are one
    // level deep; each gets an empty list of its own.
    while (cut != std::string_view::npos) {
        const size_t from = cut + 1;
        cut = part.find(subSep, from);
        info.contained.push_back(ContainedInfo{Int(part.substr(from, cut == std::string_view::npos ? cut : cut - from)), {}});
    }
    return info;
}

// The first match of "X X [0-9]+(.[0-9]*)?" without its first four characters, read as a float; -1 when none.
float DeathAge(std::string_view line) {
    size_t from = 0;
    while (true) {
        const size_t at = line.find("X X ", from);
        if (at == std::string_view::npos) return -1;
        // In "12 X X 34.5 reason_age" the digits start behind the four characters "X X " and the
        // result is 34.5. One character after the digits is taken whatever it is, short of a line
        // break, and then further digits.
        size_t j = at + 4;
        const size_t digits = j;
        while (j < line.size() && line[j] >= '0' && line[j] <= '9') ++j;
        if (j > digits) {
            if (j < line.size() && line[j] != '\n' && line[j] != '\r') {
                ++j;
                while (j < line.size() && line[j] >= '0' && line[j] <= '9') ++j;
            }
            return Float(line.substr(digits, j - digits));
        }
        // Moves on by one character, not four, so overlapping matches are found: in "X X X 5" the
        // first match has no digits and the second gives 5.
        from = at + 1;
    }
}

const std::unordered_map<std::string_view, EDeathReason>& DeathReasons() {
    static const std::unordered_map<std::string_view, EDeathReason> reasons = {
        {"nursing_hunger", EDeathReason::NursingHunger}, {"hunger", EDeathReason::Hunger},
        {"age", EDeathReason::OldAge},                   {"disconnected", EDeathReason::Disconnected},
        {"SID", EDeathReason::BabySuicide},              {"cursed_global", EDeathReason::CursedGlobal},
        {"cursed_local", EDeathReason::CursedLocal},
    };
    return reasons;
}

// The keys have to cover the keywords that Table gives to OnLogin, which looks them up with at()
// and would throw out_of_range for one that is not here.
const std::unordered_map<std::string_view, ERejectionReason>& LoginResponses() {
    static const std::unordered_map<std::string_view, ERejectionReason> responses = {
        {"SHUTDOWN", ERejectionReason::Shutdown},
        {"SERVER_FULL", ERejectionReason::ServerFull},
        {"SERVER_PAUSED", ERejectionReason::ServerBusy},
        {"ACCEPTED", ERejectionReason::None},
        {"REJECTED", ERejectionReason::UnknownException},
        {"REJECTED_MIS_VERSION", ERejectionReason::VersionMismatch},
        {"REJECTED_WRONG_PASS", ERejectionReason::VerificationFailure},
        {"REJECTED_MIS_LOGINCODE", ERejectionReason::LoginCodeMismatch},
        {"REJECTED_WRONG_LOGINHASH", ERejectionReason::VerificationFailure},
        {"REJECTED_BANNED", ERejectionReason::Banned},
        {"INVALID_TICKET", ERejectionReason::InvalidTicket},
        {"REJECTED_GUESTS_FULL", ERejectionReason::GuestsFull},
    };
    return responses;
}

// The companion-creature line kinds of "CO".
using CompanionReader = void (*)(IServerMessageProcessor&, std::string_view line);
template <typename T>
void ReadCompanion(IServerMessageProcessor& p, std::string_view line) {
    p.RecvControlledObjectChange(ObjectChange::Deserialize<T>(line));
}
// The key is the line's first word. The reader gets the whole line, with that word still in front.
const std::unordered_map<std::string_view, CompanionReader>& CompanionKinds() {
    static const std::unordered_map<std::string_view, CompanionReader> kinds = {
        {"MOVE_BEGIN", &ReadCompanion<ObjectMoveBegin>}, {"MOVE_END", &ReadCompanion<ObjectMoveEnd>},
        {"SPAWNED", &ReadCompanion<ObjectSpawned>},      {"DESPAWNED", &ReadCompanion<ObjectDespawned>},
        {"TRANSITION", &ReadCompanion<ObjectTransition>}, {"NAME", &ReadCompanion<ObjectNamed>},
        {"ABILITIES", &ReadCompanion<ObjectAbilities>},  {"SATIETY", &ReadCompanion<ObjectSatiety>},
    };
    return kinds;
}

}  // namespace

// ---- set-up and dispatch

ServerMessageParser::Limits ServerMessageParser::Limits::FromPreferences() {
    Limits l;
    // Without a running engine there are no preferences to read, and the limits keep their
    // defaults.
    if (!engine::Engine::HasCurrent()) return l;
    auto& prefs = engine::Engine::Current().prefs();
    static const std::string inflatedKey = kMaxInflatedLengthKey, nestingKey = kMaxCompressedNestingKey;
    const int inflated = prefs.GetInt(inflatedKey, kDefaultMaxInflatedLength);
    const int nesting = prefs.GetInt(nestingKey, kDefaultMaxCompressedNesting);
    if (inflated > 0) l.maxInflatedLength = static_cast<size_t>(inflated);
    // Zero is a valid setting here, unlike for the length above: it refuses CM messages
    // altogether, since the outermost one already has depth 0.
    if (nesting >= 0) l.maxCompressedNesting = nesting;
    return l;
}

ServerMessageParser::ServerMessageParser(IServerMessageProcessor& processor, Limits limits)
    : m_processor(processor), m_limits(limits) {
    KeptInflater();  // made with the first parser of the thread, before any message
}

// One inflater for every parser of the thread, kept with its window: each compressed message would
// otherwise make and free about 40 KB of them.
engine::ZlibInflater& ServerMessageParser::KeptInflater() {
    struct Kept {
        Kept() { inflater.MakeWindow(); }
        engine::ZlibInflater inflater;
    };
    // One per thread, so parsers on different threads do not share a window. A nested CM can use
    // the same inflater again because the outer Inflate has returned before the inner message is
    // parsed.
    thread_local Kept kept;
    return kept.inflater;
}

RemoteInputCB ServerMessageParser::AsInputCB() {
    // The callback holds a plain pointer to this parser, which therefore has to outlive the handle
    // the callback is set on.
    return [this](IRemoteIOHandle& handle, const std::string& text, const std::string& bytes) {
        Parse(&handle, text, bytes);
    };
}

const std::vector<std::pair<std::string, ServerMessageParser::Handler>>& ServerMessageParser::Table() {
    using P = ServerMessageParser;
    // The single list of known keywords: ParseAt builds its lookup from it and Keywords returns it
    // in this order. A new message needs its entry here, and one with a compressed payload also a
    // place in ParseAt's check.
    static const std::vector<std::pair<std::string, Handler>> table = {
        {"SHUTDOWN", &P::OnLogin},
        {"SHUTDOWN_IN_GAME", &P::OnSoftShutdown},
        {"SERVER_FULL", &P::OnLogin},
        {"SERVER_PAUSED", &P::OnLogin},
        {"ACCEPTED", &P::OnLogin},
        {"REJECTED", &P::OnLogin},
        {"REJECTED_MIS_VERSION", &P::OnLogin},
        {"REJECTED_WRONG_PASS", &P::OnLogin},
        {"REJECTED_MIS_LOGINCODE", &P::OnLogin},
        {"REJECTED_WRONG_LOGINHASH", &P::OnLogin},
        {"REJECTED_BANNED", &P::OnLogin},
        {"INVALID_TICKET", &P::OnLogin},
        {"REJECTED_GUESTS_FULL", &P::OnLogin},
        {"AP", &P::OnApocalypse},
        {"AD", &P::OnIgnored},
        {"SD", &P::OnForceShutdown},
        {"SN", &P::OnSequenceNumber},
        {"MC", &P::OnMapChunk},
        {"MX", &P::OnMapTiles},
        {"CO", &P::OnCompanionChanges},
        {"OBJECT_UPDATE", &P::OnCompanionUpdate},
        {"CLIENT_MAP_ORIGIN", &P::OnMapOrigin},
        {"LIFE_SCORE", &P::OnLifeScore},
        {"PU", &P::OnPlayerUpdates},
        {"CM", &P::OnCompressed},
        {"PM", &P::OnPlayerMoves},
        {"FX", &P::OnFood},
        {"PS", &P::OnSpeech},
        {"LS", &P::OnLocationSpeech},
        {"PO", &P::OnOutOfRange},
        {"DY", &P::OnDying},
        {"HE", &P::OnHealed},
        {"NM", &P::OnNames},
        {"LN", &P::OnLineages},
        {"MN", &P::OnMonument},
        {"GV", &P::OnGraveCreated},
        {"GM", &P::OnGraveMoved},
        {"CU", &P::OnCurseLevels},
        {"CX", &P::OnCurseTokens},
        {"HX", &P::OnHeat},
        {"PE", &P::OnEmotions},
        {"PONG", &P::OnIgnored},
        {"FM", &P::OnFrameComplete},
        {"FMLYLANG", &P::OnFamilyLanguage},
        {"HOMEMARKER", &P::OnHomeMarker},
        {"NOTIFICATION", &P::OnNotification},
        {"TARGET_ID", &P::OnTargetId},
        {"TARGET_FAILED", &P::OnTargetFailed},
        {"POWERLESS_ON", &P::OnPowerless},
        {"POWERLESS_OFF", &P::OnPowerlessOff},
        {"ANIM_START", &P::OnAnimations},
    };
    return table;
}

std::vector<std::string> ServerMessageParser::Keywords() {
    std::vector<std::string> out;
    for (const auto& [k, h] : Table()) out.push_back(k);
    return out;
}

void ServerMessageParser::Parse(IRemoteIOHandle* handle, const std::string& text, const std::string& bytes) {
    ParseAt(handle, text, bytes, 0);
}

void ServerMessageParser::ParseAt(IRemoteIOHandle* handle, const std::string& text, const std::string& bytes,
                                  int depth) {
    // Built once, on the first message. Its keys are views into the strings of Table, which stay
    // valid because that table is static and does not change.
    static const std::unordered_map<std::string_view, Handler> byKeyword = [] {
        std::unordered_map<std::string_view, Handler> m;
        for (const auto& [k, h] : Table()) m.emplace(k, h);
        return m;
    }();
    const auto nl = text.find('\n');
    // A text without a line break has no keyword line and is dropped silently, as is an unknown
    // keyword below.
    if (nl == std::string::npos) return;
    const std::string_view keyword = std::string_view(text).substr(0, nl);
    const auto it = byKeyword.find(keyword);
    if (it == byKeyword.end()) return;
    // The handlers of messages with a compressed payload read no lines: the payload is not searched for them.
    const bool compressed = keyword == "MC" || keyword == "CM";
    // Lives on this stack frame through the handler call, as the Message refers to it.
    TextPieces<32> lines;
    if (!compressed) lines.Cut(text, '\n');
    Message m{handle, text, bytes, keyword, depth, lines};
    (this->*(it->second))(m);
}

std::string ServerMessageParser::Inflate(const Message& m, size_t hash) const {
    std::string inflated;
    // The payload starts just behind the '#' and is taken from bytes, since text has lost the
    // values above 127. The limit bounds what a small payload can grow to; on failure the partial
    // output is discarded.
    if (!KeptInflater().Inflate(std::string_view(m.bytes).substr(hash + 1), inflated, m_limits.maxInflatedLength))
        throw ServerMessageFormatException("Compressed payload of " + std::string(m.keyword) +
                                           " is not valid zlib or inflates beyond " +
                                           std::to_string(m_limits.maxInflatedLength) + " bytes");
    return inflated;
}

// ---- session and world messages

void ServerMessageParser::OnLogin(const Message& m) {
    const auto reason = LoginResponses().at(m.keyword);
    m_processor.RecvLoginResponse(reason == ERejectionReason::None, reason);
}

void ServerMessageParser::OnApocalypse(const Message&) { m_processor.RecvApocalypseUpdate(std::make_shared<ApocalypseUpdate>()); }
void ServerMessageParser::OnForceShutdown(const Message&) { m_processor.RecvServerForceShutdown(); }
void ServerMessageParser::OnFrameComplete(const Message&) { m_processor.RecvFrameComplete(); }
void ServerMessageParser::OnIgnored(const Message&) {}
void ServerMessageParser::OnPowerlessOff(const Message&) { m_processor.RecvPowerlessUpdate(false, 0); }

void ServerMessageParser::OnSequenceNumber(const Message& m) {
    std::vector<std::string_view> body;
    // The body ends at the first empty line, so what follows a blank line does not count towards
    // the five lines needed.
    for (size_t i = 1; i < m.lines.size() && !m.lines[i].empty(); ++i) body.push_back(m.lines[i]);
    if (body.size() != 5) throw ServerMessageFormatException("Wrong format");
    // The first body line is counted but not read.
    const int sequenceNumber = Int(body[1]);
    const int requiredVersion = Int(body[2]);
    m_processor.RecvSequenceNumber(std::string(body[3]), std::string(body[4]), 0, 0, sequenceNumber, requiredVersion);
}

void ServerMessageParser::OnSoftShutdown(const Message& m) { m_processor.RecvServerSoftShutdown(Int(m.Line(1))); }

void ServerMessageParser::OnMapChunk(const Message& m) {
    const auto hash = m.text.find('#');
    if (hash == std::string::npos) throw ServerMessageFormatException("Wrong format");
    // The keyword is exactly "MC" here, so its line break is at 2 and the header starts at 3. No
    // '#' can come earlier, which keeps hash - 3 from wrapping. A header "32 30 -5 7" means width
    // 32, height 30 and position (-5, 7).
    const Tokens head(std::string_view(m.text).substr(3, hash - 3), ' ');
    if (head.size() != 4) throw ServerMessageFormatException("Wrong number");
    auto chunk = std::make_shared<MapChunkUpdate>();
    chunk->chunkWidth = Int(head[0]);
    chunk->chunkHeight = Int(head[1]);
    chunk->wdPosX = Int(head[2]);
    chunk->wdPosY = Int(head[3]);
    chunk->chunkData = Inflate(m, hash);
    // Masked after inflating: doing it to the payload beforehand would damage the compressed data.
    RecvState::MaskInPlace(chunk->chunkData);
    m_processor.RecvMapChunkUpdate(std::move(chunk));
}

void ServerMessageParser::OnMapTiles(const Message& m) {
    for (size_t i = 1; i < m.lines.size(); ++i) {
        const Tokens t(m.lines[i], ' ');
        // Eight fields describe a tile, eleven also its old position and speed. A line of another
        // length, such as the empty last one, is skipped without an error.
        if (t.size() != 8 && t.size() != 11) continue;
        auto tile = std::make_shared<MapTileUpdate>();
        tile->wdPosX = Int(t[0]);
        tile->wdPosY = Int(t[1]);
        tile->floorId = Int(t[2]);
        tile->content = std::string(t[3]);
        // Parsed without Int so that the whole line can be logged before the same exception is
        // thrown.
        auto responsible = ParseIntText(t[4]);
        if (!responsible) {
            m_log.Error(" +Failed convertion from " + LoggedPiece(t[4]) + " to an int.");
            m_log.Error(" +This entire line is " + LoggedPiece(m.lines[i]));
            NotANumber(t[4]);
        }
        tile->responsibleId = *responsible;
        tile->actionType = Int(t[5]);
        tile->target = Int(t[6]);
        tile->newTarget = Int(t[7]);
        if (t.size() == 11) {
            tile->oldPosX = Int(t[8]);
            tile->oldPosY = Int(t[9]);
            tile->speed = Float(t[10]);
        }
        // Passed on line by line: when the third line throws, the tiles of the first two have
        // already been delivered.
        m_processor.RecvMapTileUpdate(std::move(tile));
    }
}

void ServerMessageParser::OnMapOrigin(const Message& m) {
    m_log.Info("message: " + LoggedPiece(m.text));
    const Tokens t(m.Line(1), ' ');
    auto origin = std::make_shared<MapOriginUpdate>();
    // The first field is passed over, so the line needs at least three fields.
    origin->origin = {Int(At(t, 1)), Int(At(t, 2))};
    m_processor.RecvMapOriginUpdate(std::move(origin));
}

void ServerMessageParser::OnCompressed(const Message& m) {
    const auto hash = m.text.find('#');
    if (hash == std::string::npos) throw ServerMessageFormatException("Wrong format");
    // Checked before inflating, so a message nested too deep costs no decompression. With a limit
    // of 2, depths 0 and 1 pass and a CM at depth 2 throws.
    if (m.depth >= m_limits.maxCompressedNesting)
        throw ServerMessageFormatException("Compressed messages nested deeper than " +
                                           std::to_string(m_limits.maxCompressedNesting));
    std::string bytes = Inflate(m, hash);
    // The text is the bytes themselves unless some are above 127.
    const bool high = RecvState::HasHighBytes(bytes);
    std::string masked = high ? RecvState::MaskedText(bytes) : std::string();
    // Without high bytes text and bytes are one string, which saves a copy. Changing one then
    // changes both.
    std::string& text = high ? masked : bytes;
    const auto nl = text.find('\n');
    if (nl != std::string::npos) {
        const std::string_view inner(text.data(), nl);
        // A trailing '#' is the end flag and is removed. In an inner MC or CM the last byte may
        // belong to the compressed payload, so it stays. The break found above means that text is
        // not empty, as back() needs.
        if (inner != "MC" && inner != "CM" && text.back() == '#') {
            text.pop_back();
            // With two separate strings both have to lose the flag, or their positions and lengths
            // would no longer agree.
            if (high) bytes.pop_back();
        }
    }
    // The inner message is handled before this returns, so it may refer to the local strings.
    ParseAt(m.handle, text, bytes, m.depth + 1);
}

void ServerMessageParser::OnCompanionChanges(const Message& m) {
    ForEachNonEmptyLine(m, [&](std::string_view line) {
        const auto blank = line.find(' ');
        // A line without a blank throws and ends the message, whereas an unknown kind further down
        // is logged and the next line is read.
        if (blank == std::string_view::npos)
            throw ObjectDeserializationException("Malformed message " + LoggedPiece(line));
        const auto it = CompanionKinds().find(line.substr(0, blank));
        if (it == CompanionKinds().end()) {
            m_log.Warning("Unhandled message: " + LoggedPiece(line));
            return;
        }
        it->second(m_processor, line);
    });
}

void ServerMessageParser::OnCompanionUpdate(const Message& m) {
    m_log.Info("Instances: " + LoggedPiece(m.text));
    // Read from the whole message, keyword line included, not line by line.
    m_processor.RecvControlledObjectUpdate(ObjectChange::Deserialize<ObjectUpdate>(m.text));
}

void ServerMessageParser::OnLifeScore(const Message& m) {
    const Tokens t(m.Line(1), ' ');
    auto score = std::make_shared<PlayerLifeScoreUpdate>();
    score->sessionScore = Int(At(t, 0));
    score->accumulatedScore = Int(At(t, 1));
    m_processor.RecvPlayerLifeScoreUpdate(std::move(score));
}

void ServerMessageParser::OnMonument(const Message& m) {
    // Blanks and line breaks separate alike, so the three numbers may stand on one line or
    // several. Another count is ignored without an error.
    const auto t = BodyTokens(m.body());
    if (t.size() != 3) return;
    auto u = std::make_shared<MonumentCallUpdate>();
    u->posX = Int(t[0]);
    u->posY = Int(t[1]);
    u->monumentId = Int(t[2]);
    m_processor.RecvMonumentCall(std::move(u));
}

void ServerMessageParser::OnGraveCreated(const Message& m) {
    const auto t = BodyTokens(m.body());
    if (t.size() != 3) return;
    auto u = std::make_shared<GraveCreationUpdate>();
    u->posX = Int(t[0]);
    u->posY = Int(t[1]);
    // The third number goes to the processor as a separate argument; the update carries the
    // position.
    m_processor.RecvGraveCreated(Int(t[2]), std::move(u));
}

void ServerMessageParser::OnGraveMoved(const Message& m) {
    const auto t = BodyTokens(m.body());
    // Source and destination take two numbers each; another count is ignored.
    if (t.size() != 4) return;
    auto u = std::make_shared<GraveMoveUpdate>();
    u->srcPosX = Int(t[0]);
    u->srcPosY = Int(t[1]);
    u->dstPosX = Int(t[2]);
    u->dstPosY = Int(t[3]);
    m_processor.RecvGraveMoved(std::move(u));
}

void ServerMessageParser::OnCurseTokens(const Message& m) {
    std::vector<std::string_view> lines;
    ForEachNonEmptyLine(m, [&](std::string_view line) { lines.push_back(line); });
    // Exactly one non-empty line is expected; with none or several the message is ignored.
    if (lines.size() != 1) return;
    m_processor.RecvCurseTokenUpdate(Int(lines[0]));
}

// The whole body is passed on as it came, line breaks included.
void ServerMessageParser::OnFamilyLanguage(const Message& m) { m_processor.RecvFamilyLanguage(std::string(m.body())); }

void ServerMessageParser::OnHomeMarker(const Message& m) {
    const Tokens t(m.body(), ' ');
    const int x = Int(At(t, 0)), y = Int(At(t, 1));
    const int type = Int(At(t, 2)), remove = Int(At(t, 3));
    // Compared with 1, not read through Flag: here a 2 counts as false.
    m_processor.RecvHomeMarker(x, y, type == 1, remove == 1);
}

void ServerMessageParser::OnNotification(const Message& m) {
    std::string message;
    ServerGenericMessage notice;
    try {
        const auto nl = m.bytes.find('\n');
        // Read from bytes, because text shows characters beyond ASCII as "?". The substring begins
        // with the line break itself, which JSON allows as white space.
        notice = ServerGenericMessage::FromJson(m.bytes.substr(nl));
        message = notice.Print();
    } catch (const std::exception&) {
        // Unlike most handlers this one swallows the failure: a notice that cannot be read or
        // filled is logged and dropped, and the caller of Parse sees no exception.
        m_log.Error("Fail to parse server notification message");
        return;
    }
    if (message.empty()) return;
    m_processor.RecvNotification(message, notice.language().value_or(""), notice.minShowSeconds,
                                 notice.maxShowSeconds, notice.isPrivate);
}

// Passes -1 in the place where OnTargetFailed gives the first of its two ids.
void ServerMessageParser::OnTargetId(const Message& m) { m_processor.RecvTargetPlayerUpdate(true, -1, Int(m.Line(1))); }

void ServerMessageParser::OnTargetFailed(const Message& m) {
    const auto t = BodyTokens(m.body());
    // Two ids are needed; further tokens are ignored.
    if (t.size() < 2) return;
    const int oldId = Int(t[0]);
    const int newId = Int(t[1]);
    m_processor.RecvTargetPlayerUpdate(false, oldId, newId);
}

void ServerMessageParser::OnPowerless(const Message& m) { m_processor.RecvPowerlessUpdate(true, Int(m.Line(1))); }

// ---- player messages

namespace {

// A status line's fields into s; false when one is not what its place needs (the line is then a death line).
bool ParseStatusLine(const Tokens& t, PlayerStatusUpdate& s) {
    // The caller has checked that there are at least 24 fields, so t[0] to t[23] can be read
    // directly. On failure s is left partly filled and has to be thrown away.
    try {
        s.id = Int(t[0]);
        s.displayId = Int(t[1]);
        s.facingOverride = Int(t[2]);
        s.actionAttempt = Flag(t[3]);
        s.actionTargetX = Int(t[4]);
        s.actionTargetY = Int(t[5]);
        const Items held(t[6], ',');
        s.holdingID = Int(held[0]);
        s.cInfo = ContainedInfo{s.holdingID, {}};
        // "33,40:41,42" means that object 33 is held, containing 40 and 42, and that 40 in turn
        // contains 41.
        for (size_t i = 1; i < held.size(); ++i) s.cInfo.contained.push_back(ReadItem(held[i], ':'));
        s.heldOriginValid = Flag(t[7]);
        s.heldOriginX = Int(t[8]);
        s.heldOriginY = Int(t[9]);
        s.heldTransitionSourceID = Int(t[10]);
        s.companionID = Int(t[11]);
        s.heat = Float(t[12]);
        s.doneMoving = Flag(t[13]);
        s.forced = Flag(t[14]);
        s.destX = Int(t[15]);
        s.destY = Int(t[16]);
        s.age = Float(t[17]);
        s.invAgeRate = Float(t[18]);
        s.lastSpeed = Float(t[19]);
        const Items slots(t[20], ';');
        s.clothings.clear();
        // Seven slots separated by ';' are needed; with another count the list stays empty and the
        // line is still accepted. In a slot ',' separates the contents: "200,33,34" is object 200
        // containing 33 and 34.
        if (slots.size() == 7) {
            s.clothings.reserve(slots.size());
            for (const auto& slot : slots) s.clothings.push_back(ReadItem(slot, ','));
        }
        s.justAte = Flag(t[21]);
        s.justAteId = Int(t[22]);
        s.responsibleId = Int(t[23]);
        // The fields from here on are optional. One that is absent leaves the update's default,
        // but one that is present and not a number rejects the line.
        if (t.size() > 24) s.heldYum = Flag(t[24]);
        if (t.size() > 25) s.showPremiumLook = Flag(t[25]);
        if (t.size() > 26) s.banishmentSeverity = Int(t[26]);
        return true;
    } catch (const ServerMessageFormatException&) {
        return false;
    }
}

}  // namespace

void ServerMessageParser::ParseDeathLine(std::string_view line, std::string_view playerToken) {
    // Not guarded: a player token that is not a number throws out of the handler, and the lines
    // still to be read are lost.
    const int playerId = Int(playerToken);
    auto death = std::make_shared<PlayerDeathUpdate>();
    // Stays -1 when the line holds no age.
    death->ageOverride = DeathAge(line);
    const auto at = line.find("reason_");
    if (at != std::string_view::npos) {
        // Skips the 7 characters of "reason_" and keeps the rest of the line: "reason_killed_152"
        // leaves "killed_152", and skipping another 7 gives weapon 152.
        const auto r = line.substr(at + 7);
        if (const auto k = r.find("killed_"); k != std::string_view::npos) {
            death->reason = EDeathReason::Killed;
            death->weaponId = Int(r.substr(k + 7));
        } else if (const auto s = r.find("succumbed_"); s != std::string_view::npos) {
            death->reason = EDeathReason::Succumbed;
            // 10 is the length of "succumbed_".
            death->weaponId = Int(r.substr(s + 10));
        } else {
            // The whole rest has to match, so "nursing_hunger" is not taken for "hunger", and text
            // after the reason makes it Unknown.
            const auto it = DeathReasons().find(r);
            death->reason = it == DeathReasons().end() ? EDeathReason::Unknown : it->second;
        }
    }
    m_processor.RecvPlayerDeathUpdate(playerId, std::move(death));
}

void ServerMessageParser::OnPlayerUpdates(const Message& m) {
    // Goes from the last line to the first, so the processor gets the updates in reverse order.
    // Stopping at 1 leaves out the keyword line and keeps the unsigned index from wrapping below
    // 0.
    for (size_t i = m.lines.size() - 1; i >= 1; --i) {
        const auto line = m.lines[i];
        const Tokens t(line, ' ');
        // A line of 24 or more fields is tried as a status first and read as a death line when a
        // field does not fit. One of 3 to 23 fields is a death line at once, and a shorter one is
        // skipped.
        if (t.size() >= 24) {
            auto status = std::make_shared<PlayerStatusUpdate>();
            if (ParseStatusLine(t, *status)) {
                // Read out before the call: the order in which arguments are evaluated is not
                // fixed, so the pointer might already have been moved from.
                const int id = status->id;
                m_processor.RecvPlayerStatusUpdate(id, std::move(status));
                continue;
            }
            ParseDeathLine(line, t[0]);
        } else if (t.size() >= 3) {
            ParseDeathLine(line, t[0]);
        }
    }
}

void ServerMessageParser::OnPlayerMoves(const Message& m) {
    for (size_t i = 1; i < m.lines.size(); ++i) {
        const Tokens t(m.lines[i], ' ');
        // Six leading fields and at least one pair make eight, and whole pairs keep the count
        // even. Other lines are skipped.
        if (t.size() < 8 || t.size() % 2 != 0) continue;
        auto move = std::make_shared<PlayerMoveUpdate>();
        const int id = Int(t[0]);
        move->pathToDest.emplace_back(Int(t[1]), Int(t[2]));
        move->moveTotalTime = Float(t[3]);
        move->moveTimeLeft = Float(t[4]);
        move->truncated = Flag(t[5]);
        // "7 10 20 1.5 1.0 0 1 0 2 0" gives player 7 the points (10, 20), (1, 0) and (2, 0). The
        // pairs are stored as they are sent, without adding the first point.
        for (size_t k = 6; k + 1 < t.size(); k += 2) move->pathToDest.emplace_back(Int(t[k]), Int(t[k + 1]));
        m_processor.RecvPlayerMoveUpdate(id, std::move(move));
    }
}

void ServerMessageParser::OnFood(const Message& m) {
    const Tokens t(m.body(), ' ');
    auto food = std::make_shared<PlayerFoodUpdate>();
    // The first six fields are required and throw when missing; the two bonus fields may be
    // absent.
    food->foodStore = Int(At(t, 0));
    food->foodCapacity = Int(At(t, 1));
    food->lastAteId = Int(At(t, 2));
    food->lastAteFillMax = Int(At(t, 3));
    food->lastSpeed = Float(At(t, 4));
    food->responsibleId = Int(At(t, 5));
    if (t.size() > 6) food->yumBonus = Int(t[6]);
    if (t.size() > 7) food->yumMultiplier = Int(t[7]);
    m_processor.RecvPlayerFoodUpdate(std::move(food));
}

void ServerMessageParser::OnHeat(const Message& m) {
    auto heat = std::make_shared<PlayerHeatUpdate>();
    heat->heat = Float(m.Line(1));
    m_processor.RecvPlayerHeatUpdate(std::move(heat));
}

void ServerMessageParser::OnSpeech(const Message& m) {
    ForEachNonEmptyLine(m, [&](std::string_view line) {
        const auto [head, text] = CutAtBlank(line);
        auto speech = std::make_shared<PlayerSpeechUpdate>();
        speech->text = std::string(text);
        int id;
        // "12/1 hello" is player 12 saying "hello" with isCurse set; "12 hello" leaves isCurse at
        // its default.
        if (const auto slash = head.find('/'); slash != std::string_view::npos) {
            id = Int(head.substr(0, slash));
            speech->isCurse = Flag(head.substr(slash + 1));
        } else {
            id = Int(head);
        }
        m_processor.RecvPlayerSpeechUpdate(id, std::move(speech));
    });
}

void ServerMessageParser::OnLocationSpeech(const Message& m) {
    ForEachNonEmptyLine(m, [&](std::string_view line) {
        const auto [x, rest] = CutAtBlank(line);
        const auto second = rest.find(' ');
        // Two blanks are needed: "5 -3 hi there" gives the position (5, -3) and the text "hi
        // there". With fewer the line throws and ends the message.
        if (line.find(' ') == std::string_view::npos || second == std::string_view::npos)
            throw ServerMessageFormatException("Malformed location speech: " + LoggedPiece(line));
        auto speech = std::make_shared<LocationSpeechUpdate>();
        speech->posX = Int(x);
        speech->posY = Int(rest.substr(0, second));
        speech->text = std::string(rest.substr(second + 1));
        m_processor.RecvLocationSpeechUpdate(std::move(speech));
    });
}

void ServerMessageParser::OnOutOfRange(const Message& m) {
    ForEachNonEmptyLine(m, [&](std::string_view line) {
        m_processor.RecvPlayerOutOfRangeUpdate(Int(line), std::make_shared<PlayerOutOfRangeUpdate>());
    });
}

void ServerMessageParser::OnDying(const Message& m) {
    ForEachNonEmptyLine(m, [&](std::string_view line) {
        const auto [head, rest] = CutAtBlank(line);
        auto dying = std::make_shared<PlayerDyingUpdate>();
        dying->dying = true;
        const int id = Int(head);
        // "12" alone means not sick and "12 1" sick. The blank is tested first so that Flag does
        // not run on an empty rest, where there is no number to read.
        dying->sick = line.find(' ') != std::string_view::npos && Flag(rest);
        m_processor.RecvPlayerDyingUpdate(id, std::move(dying));
    });
}

void ServerMessageParser::OnHealed(const Message& m) {
    ForEachNonEmptyLine(m, [&](std::string_view line) {
        const int id = Int(CutAtBlank(line).first);
        // Healing uses the same call as OnDying, with an update left at its defaults.
        m_processor.RecvPlayerDyingUpdate(id, std::make_shared<PlayerDyingUpdate>());
    });
}

void ServerMessageParser::OnNames(const Message& m) {
    ForEachNonEmptyLine(m, [&](std::string_view line) {
        const auto [head, name] = CutAtBlank(line);
        auto u = std::make_shared<PlayerNameUpdate>();
        const int id = Int(head);
        // A line with an id alone gives an empty name.
        u->name = std::string(name);
        m_processor.RecvPlayerNameUpdate(id, std::move(u));
    });
}

void ServerMessageParser::OnLineages(const Message& m) {
    ForEachNonEmptyLine(m, [&](std::string_view line) {
        const Tokens t(line, ' ');
        const int id = Int(t[0]);
        auto u = std::make_shared<PlayerLineageUpdate>();
        // Zeros are left out and the order is kept: "7 5 0 3" gives player 7 the ancestors 5 and
        // 3.
        for (size_t i = 1; i < t.size(); ++i)
            if (const int a = Int(t[i]); a != 0) u->ancestorIds.push_back(a);
        m_processor.RecvPlayerLineageUpdate(id, std::move(u));
    });
}

void ServerMessageParser::OnCurseLevels(const Message& m) {
    for (size_t i = 1; i < m.lines.size(); ++i) {
        const Tokens t(m.lines[i], ' ');
        // Skips the empty line after the last break as well as incomplete ones; fields beyond the
        // second are ignored.
        if (t.size() < 2) continue;
        const int id = Int(t[0]);
        auto u = std::make_shared<PlayerCurseLevelUpdate>();
        u->curseLevel = Int(t[1]);
        m_processor.RecvCurseLevelUpdate(id, std::move(u));
    }
}

void ServerMessageParser::OnEmotions(const Message& m) {
    for (size_t i = 1; i < m.lines.size(); ++i) {
        const Tokens t(m.lines[i], ' ');
        if (t.size() < 2) continue;
        const int id = Int(t[0]);
        auto u = std::make_shared<PlayerEmotionUpdate>();
        u->emotIndex = Int(t[1]);
        // A line without a third field gets a duration of 10.
        u->duration = t.size() > 2 ? Int(t[2]) : 10;
        m_processor.RecvPlayerEmotionUpdate(id, std::move(u));
    }
}

void ServerMessageParser::OnAnimations(const Message& m) {
    for (size_t i = 1; i < m.lines.size(); ++i) {
        const Tokens t(m.lines[i], ' ');
        if (t.size() < 4) continue;
        const int id = Int(t[0]);
        const std::string guid(t[1]);
        const int compress = Int(t[2]);
        // The definition goes out before the update that names it by its guid, so the processor
        // has it when the player's animation arrives.
        m_processor.RecvAnimationDefinition(guid, compress, std::string(t[3]));
        auto u = std::make_shared<PlayerAnimationUpdate>();
        u->animGuid = guid;
        m_processor.RecvPlayerAnimationUpdate(id, std::move(u));
    }
}

}  // namespace game

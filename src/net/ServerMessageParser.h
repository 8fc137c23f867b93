#pragma once
// Turns each complete game-server message into calls of the message processor, with the update records
// built from its fields. The keyword (the text before the first line break) picks the handler from one
// table; a message without a line break, or with an unknown keyword, is ignored. Any failure while parsing
// one message leaves Parse as an exception (the connection pump logs it); lines handled before the failure
// keep their effect.
#include <string>
#include <string_view>
#include <vector>

#include "core/LogBudget.h"
#include "net/IRemoteIOHandle.h"
#include "net/IServerMessageProcessor.h"

namespace engine {
class ZlibInflater;
}

namespace game {

// A message that does not have the form its keyword requires.
class ServerMessageFormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ServerMessageParser {
public:
    // Limits against hostile payloads (preference keys and defaults).
    static constexpr const char* kMaxInflatedLengthKey = "ProtocolMaxInflatedLength";
    static constexpr const char* kMaxCompressedNestingKey = "ProtocolMaxCompressedNesting";
    static constexpr int kDefaultMaxInflatedLength = 16 << 20;
    static constexpr int kDefaultMaxCompressedNesting = 4;

    struct Limits {
        size_t maxInflatedLength = kDefaultMaxInflatedLength;
        int maxCompressedNesting = kDefaultMaxCompressedNesting;
        // From the engine's preferences when an engine runs, else the defaults.
        static Limits FromPreferences();
    };

    explicit ServerMessageParser(IServerMessageProcessor& processor, Limits limits = Limits::FromPreferences());

    // Parses one message; the handle is only passed on. Its arguments match the connection's input callback.
    void Parse(IRemoteIOHandle* handle, const std::string& text, const std::string& bytes);
    RemoteInputCB AsInputCB();

    // The keywords the parser recognises.
    static std::vector<std::string> Keywords();

    struct Message;

private:
    void ParseAt(IRemoteIOHandle* handle, const std::string& text, const std::string& bytes, int depth);

    // Session and world messages.
    void OnLogin(const Message& m);
    void OnSequenceNumber(const Message& m);
    void OnSoftShutdown(const Message& m);
    void OnMapChunk(const Message& m);
    void OnMapTiles(const Message& m);
    void OnMapOrigin(const Message& m);
    void OnCompressed(const Message& m);
    void OnCompanionChanges(const Message& m);
    void OnCompanionUpdate(const Message& m);
    void OnLifeScore(const Message& m);
    void OnMonument(const Message& m);
    void OnGraveCreated(const Message& m);
    void OnGraveMoved(const Message& m);
    void OnCurseTokens(const Message& m);
    void OnFamilyLanguage(const Message& m);
    void OnHomeMarker(const Message& m);
    void OnNotification(const Message& m);
    void OnTargetId(const Message& m);
    void OnTargetFailed(const Message& m);
    void OnPowerless(const Message& m);
    void OnPowerlessOff(const Message& m);
    void OnApocalypse(const Message& m);
    void OnForceShutdown(const Message& m);
    void OnFrameComplete(const Message& m);
    void OnIgnored(const Message& m);
    // Player messages.
    void OnPlayerUpdates(const Message& m);
    void OnPlayerMoves(const Message& m);
    void OnFood(const Message& m);
    void OnHeat(const Message& m);
    void OnSpeech(const Message& m);
    void OnLocationSpeech(const Message& m);
    void OnOutOfRange(const Message& m);
    void OnDying(const Message& m);
    void OnHealed(const Message& m);
    void OnNames(const Message& m);
    void OnLineages(const Message& m);
    void OnCurseLevels(const Message& m);
    void OnEmotions(const Message& m);
    void OnAnimations(const Message& m);

    void ParseDeathLine(std::string_view line, std::string_view playerToken);
    std::string Inflate(const Message& m, size_t hash) const;
    static engine::ZlibInflater& KeptInflater();

    IServerMessageProcessor& m_processor;
    Limits m_limits;
    // What the server's messages make the parser log.
    LogBudget m_log{"the game server's messages"};

    using Handler = void (ServerMessageParser::*)(const Message&);
    static const std::vector<std::pair<std::string, Handler>>& Table();
};

}  // namespace game

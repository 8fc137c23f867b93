#pragma once
// The records of the server's companion creatures: one change of one creature per "CO" line (the line's first
// word picks the record) and the full state of each creature in "OBJECT_UPDATE". Cells are creature
// coordinates; a path's first cell is absolute and the later ones are offsets from it.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/DeferrableChange.h"

namespace game {

class ControlledObjectController;

// A creature record that cannot be read.
class ObjectDeserializationException : public std::runtime_error {
public:
    ObjectDeserializationException() : std::runtime_error("ObjectDeserializationException") {}
    explicit ObjectDeserializationException(const std::string& message) : std::runtime_error(message) {}
    ObjectDeserializationException(const std::string& message, std::exception_ptr cause)
        : std::runtime_error(message), m_cause(std::move(cause)) {}
    const std::exception_ptr& cause() const { return m_cause; }

private:
    std::exception_ptr m_cause;
};

using CellPath = std::vector<std::pair<int, int>>;

// Reads the tokens of one line in order, where they lie in it (the pieces between blanks, empty ones left
// out); a read past the end or a token that is not a number fails.
class TokenReader {
public:
    explicit TokenReader(std::string_view line) : m_rest(line) {}
    bool AtEnd() const { return m_rest.find_first_not_of(' ') == std::string_view::npos; }
    // The count of tokens read.
    size_t offset() const { return m_offset; }
    std::string_view Text();
    int Int();
    float Float();

private:
    std::string_view m_rest;  // the line after the last token read
    size_t m_offset = 0;
};

class ObjectChange : public FrameChange<ControlledObjectController> {
public:
    static constexpr char KSeparator = ' ';
    static constexpr char KNewline = '\n';

    bool IsReadyInFrame(ControlledObjectController&, bool) override { return true; }
    virtual void ParseData(const std::vector<std::string_view>& lines) = 0;

    // A new T read from the text (its keyword or kind word first, then the body lines).
    template <typename T>
    static std::shared_ptr<T> Deserialize(std::string_view text) {
        auto lines = BodyLines(text);
        auto record = std::make_shared<T>();
        Read(text, [&] { record->ParseData(lines); });
        return record;
    }
    // The body lines: the text after the first blank or line feed, trimmed, cut at line feeds, empty lines
    // dropped.
    static std::vector<std::string> SplitMessage(std::string_view text);
    static std::vector<std::string> Tokenize(std::string_view line);

private:
    // The lines SplitMessage gives, as views into the text.
    static std::vector<std::string_view> BodyLines(std::string_view text);
    static void Read(std::string_view text, const std::function<void()>& parse);
};

class InstanceChange : public ObjectChange {
public:
    void ParseData(const std::vector<std::string_view>& lines) override;
    void ParseLine(std::string_view line);
    virtual void OnParse(TokenReader& tokens);
    // Empty for an empty text, else the UTF-8 text of its base64 decoding (not base64 fails).
    static std::string Decode(std::string_view text);

    int InstanceId = 0;
};

class PositionChange : public InstanceChange {
public:
    void OnParse(TokenReader& tokens) override;

    std::pair<int, int> Position{0, 0};
};

class ObjectMoveBegin : public InstanceChange {
public:
    void Execute(ControlledObjectController& target) override;
    void OnParse(TokenReader& tokens) override;

    CellPath Path;
    float TotalTime = 0, ElapsedTime = 0, Speed = 0;
};

class ObjectMoveEnd : public PositionChange {
public:
    void Execute(ControlledObjectController& target) override;
};

class ObjectSpawned : public PositionChange {
public:
    void Execute(ControlledObjectController& target) override;
    bool IsReadyInFrame(ControlledObjectController&, bool) override;
    void OnParse(TokenReader& tokens) override;

    int OwnerId = 0;
    int DisplayId = 0;
    std::string Name;
};

class ObjectDespawned : public PositionChange {
public:
    // Handled by the session and the registry, never by a stream.
    void Execute(ControlledObjectController& target) override;
    void OnParse(TokenReader& tokens) override;

    int Reason = 0;
};

class ObjectTransition : public InstanceChange {
public:
    void Execute(ControlledObjectController& target) override;
    void OnParse(TokenReader& tokens) override;

    int DisplayId = 0;
};

class ObjectNamed : public InstanceChange {
public:
    void Execute(ControlledObjectController& target) override;
    void OnParse(TokenReader& tokens) override;

    std::string Name;
};

class ObjectAbilities : public InstanceChange {
public:
    void Execute(ControlledObjectController& target) override;
    void OnParse(TokenReader& tokens) override;

    std::optional<std::vector<int>> Abilities;
    int ActiveAbility = -1;
};

class ObjectSatiety : public InstanceChange {
public:
    void Execute(ControlledObjectController& target) override;
    void OnParse(TokenReader& tokens) override;

    int Capacity = 0;
    int Value = 0;
};

class ControlledObjectUpdate : public PositionChange {
public:
    void Execute(ControlledObjectController& target) override;
    void OnParse(TokenReader& tokens) override;

    int OwnerId = 0;
    int DisplayId = 0;
    std::string Name;
    std::optional<CellPath> Path;
    float TotalTime = 0, ElapsedTime = 0, Speed = 0;
    std::optional<std::vector<int>> Abilities;
    int ActiveAbility = -1;
    int MaxFood = 0;
    int Food = 0;
};

class ObjectUpdate : public ObjectChange {
public:
    // Handled by the session and the registry, never by a stream.
    void Execute(ControlledObjectController& target) override;
    void ParseData(const std::vector<std::string_view>& lines) override;

    std::vector<std::shared_ptr<ControlledObjectUpdate>> changes;
};

}  // namespace game

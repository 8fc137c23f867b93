#pragma once
// The key-value preference store: integers, floats and texts, saved on request. Saving writes a new file
// and renames it over the old one, so a crash never leaves a half-written store; the file is the user's alone.
// A store file that does not parse is reported and set aside (renamed), never silently overwritten; an entry
// that does not read is logged and dropped, the others kept, and the original file is set aside (copied).
//
// Launch-time overrides (--set KEY=VALUE) are read before stored values and are never saved.
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace engine {

class IPreferences {
public:
    virtual ~IPreferences() = default;
    virtual bool HasKey(const std::string& key) const = 0;
    virtual int GetInt(const std::string& key, int def = 0) const = 0;
    virtual float GetFloat(const std::string& key, float def = 0) const = 0;
    virtual std::string GetString(const std::string& key, const std::string& def = "") const = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;
    // Writes the store; false (and a log line) on failure.
    virtual bool Save() = 0;
};

class Preferences : public IPreferences {
public:
    using Value = std::variant<int, float, std::string>;

    // In memory only (tests).
    Preferences() = default;
    // Backed by a file; loads it at once.
    explicit Preferences(std::string filePath);

    bool HasKey(const std::string& key) const override;
    int GetInt(const std::string& key, int def = 0) const override;
    float GetFloat(const std::string& key, float def = 0) const override;
    std::string GetString(const std::string& key, const std::string& def = "") const override;
    void SetInt(const std::string& key, int value) override;
    void SetFloat(const std::string& key, float value) override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    bool Save() override;

    // A value for this run only, read before the stored one (parsed as the type the reader asks for).
    void SetOverride(const std::string& key, const std::string& value) { m_overrides[key] = value; }
    const std::map<std::string, std::string>& overrides() const { return m_overrides; }
    const std::string& filePath() const { return m_path; }
    // Where a corrupt store was moved or copied, when it was.
    const std::string& setAsidePath() const { return m_setAside; }

private:
    void Load();
    // Moves (whole store unreadable) or copies (some entries unreadable) the store file aside.
    void SetAside(const std::string& reason, bool move);
    std::optional<std::string> Override(const std::string& key) const;
    // Sets a value; a change drops the store's text made from the values.
    void Put(const std::string& key, Value value);
    std::string m_path;
    std::string m_setAside;
    bool m_keepOriginal = false;  // the unreadable store could not be set aside: never saved over
    std::map<std::string, Value> m_values;
    std::optional<std::string> m_text;  // the store's text of m_values, made by the last save and kept till a change
    std::map<std::string, std::string> m_overrides;
};

}  // namespace engine

#pragma once
// The remote configuration: a small JSON file ("/config.txt" on the configuration server, plain HTTP) fetched
// once per run and held for the rest of the process. The lobby takes the play cooldown progression from it,
// the server browser the descriptions of its tiers, and the lobby's start-up decides with it whether to show
// the update alert. Without it the client uses its fallbacks and shows no alert.
//
// The file is downloaded text that drives the client, so it is read field by field: a field of the wrong
// kind, or a progression entry outside 0..kMaxCooldownSeconds, is logged and read as absent.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/LanguageVariedText.h"
#include "core/Singleton.h"
#include "engine/Routine.h"

namespace game {

class ConfigManager : public Singleton<ConfigManager, SingletonRule::FirstAwakeKept> {
public:
    static constexpr const char* kPatchUpdateVersionTag = "PatchUpdateVersion";
    // The setting that names the configuration server's base address (scheme, host and port).
    static constexpr const char* kServerSetting = "ConfigServer";
    static constexpr const char* kDefaultServer = "http://config.hearthgrid.invalid";
    // The configuration server's base address without a trailing "/".
    static std::string BaseAddress();
    static constexpr int kMaxCooldownSeconds = 86400;
    static constexpr size_t kMaxListEntries = 64;

    struct TierDescription {
        int32_t tier = 0;
        LanguageVariedText description;
    };
    struct Config {
        std::optional<std::string> binaryVersion;
        int32_t dataVersion = 0;
        bool filterServerBasedOnLanguage = false;
        std::optional<std::vector<TierDescription>> tierDescriptions;
        std::optional<std::vector<std::string>> langsToFilterServers;
        std::optional<std::vector<int>> playCooldownProgression;

        // None when the text is not a JSON object ("Download config file failed." is the caller's).
        static std::optional<Config> Parse(const std::string& text);
    };

    void Start() override;

    bool ready() const { return m_config.has_value(); }
    const std::optional<Config>& config() const { return m_config; }
    std::optional<std::vector<int>> playCooldownProgression() const;
    std::optional<std::vector<TierDescription>> tierDescriptions() const;
    bool filterServerBasedOnLanguage() const { return m_config && m_config->filterServerBasedOnLanguage; }
    std::optional<std::vector<std::string>> langsToFilterServers() const;

    // The update decision and alert, asked at every lobby start-up.
    void DisplayNewVersionOnce();
    // The alert's button: leads nowhere.
    static void OpenStorePage() {}
    engine::Routine DownloadConfig();

    // The configuration file's address.
    static std::string ConfigUrl();
    // Tests and tools: take a configuration as if downloaded.
    void SetConfig(std::optional<Config> config) { m_config = std::move(config); }
    bool decisionPending() const { return m_newVersionOnceFlag; }
    // The update alert once shown (none before, or after it closed).
    engine::GameObject* alert() const { return m_alert.get(); }

private:
    void ShowAlert();

    std::optional<Config> m_config;
    bool m_newVersionOnceFlag = true;
    bool m_downloading = false;
    engine::Ref<engine::GameObject> m_alert;
};

}  // namespace game

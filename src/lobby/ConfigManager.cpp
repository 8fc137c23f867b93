/*
 * Downloads a JSON configuration, parses it into optional fields and answers questions about it.
 * Start launches the download, whose result lands in m_config; until then the getters return none
 * and the update decision is put off. DisplayNewVersionOnce compares the configuration with the
 * running version and shows at most one alert per process.
 */
#include "lobby/ConfigManager.h"

#include <nlohmann/json.hpp>

#include "core/CultureManager.h"
#include "core/JsonFields.h"
#include "engine/Log.h"
#include "engine/ui/Dialogs.h"
#include "core/VersionManager.h"
#include "lobby/WebDownload.h"

namespace game {

namespace {

constexpr const char* kRecord = "Config";

void Ignored(const char* key, const std::string& why) {
    engine::LogWarning(std::string(kRecord) + " field " + key + " ignored: " + why);
}

}  // namespace

std::optional<ConfigManager::Config> ConfigManager::Config::Parse(const std::string& text) {
    // The last argument turns parse exceptions off, so malformed text comes back as a discarded
    // value.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    Config c;
    json_fields::Read(j, kRecord, "binaryVersion", c.binaryVersion);
    json_fields::Read(j, kRecord, "dataVersion", c.dataVersion);
    json_fields::Read(j, kRecord, "filterServerBasedOnLanguage", c.filterServerBasedOnLanguage);
    // A missing or null field stays none without a log entry; one of the wrong kind or with more
    // than kMaxListEntries entries is logged and stays none as a whole.
    if (auto it = j.find("tierDescriptions"); it != j.end() && !it->is_null()) {
        if (!it->is_array() || it->size() > kMaxListEntries) {
            Ignored("tierDescriptions", "not a list of at most " + std::to_string(kMaxListEntries) + " entries");
        } else {
            std::vector<TierDescription> list;
            for (auto& e : *it) {
                // A bad entry costs only itself; the rest of the list is kept.
                if (!e.is_object()) {
                    Ignored("tierDescriptions", "an entry is not an object");
                    continue;
                }
                TierDescription d;
                json_fields::Read(e, "Tier description", "tier", d.tier);
                if (auto* t = json_fields::Object(e, "Tier description", "description"))
                    d.description = LanguageVariedText::FromJson(*t);
                list.push_back(std::move(d));
            }
            c.tierDescriptions = std::move(list);
        }
    }
    if (auto it = j.find("langsToFilterServers"); it != j.end() && !it->is_null()) {
        if (!it->is_array() || it->size() > kMaxListEntries) {
            Ignored("langsToFilterServers", "not a list of at most " + std::to_string(kMaxListEntries) + " entries");
        } else {
            std::vector<std::string> list;
            // Entries that are not strings are dropped without a log entry, so the list can end up
            // empty yet present.
            for (auto& e : *it)
                if (e.is_string()) list.push_back(e.get<std::string>());
            c.langsToFilterServers = std::move(list);
        }
    }
    // Here one bad entry discards the whole list: [0, 60, 300] is kept, while [0, 60, -1] leaves
    // the field none.
    if (auto it = j.find("playCooldownProgression"); it != j.end() && !it->is_null()) {
        bool good = it->is_array() && it->size() <= kMaxListEntries;
        std::vector<int> list;
        if (good)
            for (auto& e : *it) {
                // The range is checked in 64 bits before the value is narrowed to int, so a huge
                // number cannot wrap into the range.
                if (!e.is_number_integer() || e.get<int64_t>() < 0 || e.get<int64_t>() > kMaxCooldownSeconds) {
                    good = false;
                    break;
                }
                list.push_back(int(e.get<int64_t>()));
            }
        if (good)
            c.playCooldownProgression = std::move(list);
        else
            Ignored("playCooldownProgression",
                    "not a list of whole seconds from 0 to " + std::to_string(kMaxCooldownSeconds));
    }
    return c;
}

std::string ConfigManager::BaseAddress() {
    // Trailing slashes are cut because ConfigUrl adds its own; a setting ending in two slashes
    // loses both.
    std::string base = engine::Engine::Current().prefs().GetString(kServerSetting, kDefaultServer);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

std::string ConfigManager::ConfigUrl() { return BaseAddress() + "/config.txt"; }

void ConfigManager::Start() {
    // Only the kept singleton downloads, and not while a download runs or a configuration is
    // already held.
    if (!isInstance() || m_downloading || m_config) return;
    StartRoutine(DownloadConfig());
}

engine::Routine ConfigManager::DownloadConfig() {
    m_downloading = true;
    auto download = WebDownload::Start(ConfigUrl());
    // The lambda holds its own copy of the download handle for as long as the wait polls it.
    auto pending = [download] { return download->keepWaiting(); };
    co_await engine::While(pending);
    m_downloading = false;
    if (download->error()) {
        engine::LogWarning("The configuration download failed: " + *download->error());
        // After a failure there is no configuration, so ready() is false and the getters return
        // none.
        m_config.reset();
        co_return;
    }
    m_config = Config::Parse(download->text());
    if (!m_config) engine::LogError("Download config file failed.");
}

std::optional<std::vector<int>> ConfigManager::playCooldownProgression() const {
    if (!m_config) return std::nullopt;
    return m_config->playCooldownProgression;
}

std::optional<std::vector<ConfigManager::TierDescription>> ConfigManager::tierDescriptions() const {
    if (!m_config) return std::nullopt;
    return m_config->tierDescriptions;
}

// None means no configuration yet. With filtering on and no languages listed, the list falls back
// to Japanese alone; with filtering off, an empty list is returned as it is.
std::optional<std::vector<std::string>> ConfigManager::langsToFilterServers() const {
    if (!m_config) return std::nullopt;
    auto list = m_config->langsToFilterServers.value_or(std::vector<std::string>{});
    if (m_config->filterServerBasedOnLanguage && list.empty()) return std::vector<std::string>{"ja"};
    return list;
}

void ConfigManager::DisplayNewVersionOnce() {
    // Without a configuration the flag stays set, so a later lobby start-up can still decide.
    if (!m_config || !m_newVersionOnceFlag) return;
    auto& version = VersionManager::instance();
    // Newer data alerts whatever the announced binary version says, and leaves no mark in the
    // preferences.
    if (m_config->dataVersion > version.data()) {
        ShowAlert();
        return;
    }
    int major = 0, minor = 0, patch = 0;
    const std::string* announced = m_config->binaryVersion ? &*m_config->binaryVersion : nullptr;
    // The order of the tests matters: TryParse fills the three numbers that CompareTo then uses.
    // An absent, unreadable or not newer version settles the decision without an alert.
    if (!announced || announced->empty() || !VersionManager::TryParse(announced, major, minor, patch) ||
        version.CompareTo(major, minor, patch) >= 0) {
        m_newVersionOnceFlag = false;
        return;
    }
    // A patch update is announced once per version, even across runs. Running 1.4.2 with 1.4.3
    // announced alerts once and stores "1.4.3", so the next run stays silent; 1.5.0 skips this
    // block and alerts in each run.
    if (major == version.major() && minor == version.minor()) {
        auto& prefs = engine::Engine::Current().prefs();
        if (prefs.GetString(kPatchUpdateVersionTag, "") == *announced) {
            m_newVersionOnceFlag = false;
            return;
        }
        prefs.SetString(kPatchUpdateVersionTag, *announced);
        prefs.Save();
    }
    ShowAlert();
}

void ConfigManager::ShowAlert() {
    m_alert = engine::Ref<engine::GameObject>(engine::ui::Dialogs::ShowAlert(Tr::ui("An update is available"), Tr::ui("Please update your game to the latest version"),
                                   {{Tr::ui("OK"), &ConfigManager::OpenStorePage}}, false));
    // Clearing the flag here ends the decision for this process, whichever branch led to the
    // alert.
    m_newVersionOnceFlag = false;
}

}  // namespace game

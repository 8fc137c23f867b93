/*
 * Holds the publisher bridge's process-wide state in one record built on first use, and answers
 * from it: online parameters, phone record, login identity, dates, the advertisement chance and
 * the login report. ReadOnlineParams writes the SDK's answers into the parameter map; Param reads
 * that map and falls back on the table of defaults. The login report joins the phone record and
 * login identity with the channel of the SdkManager, if there is one, and goes out only when its
 * parameter is an https address.
 */
#include "core/publisher/SdkTools.h"

#include <cstdlib>
#include <ctime>
#include <map>

#include "core/NumberText.h"
#include "core/publisher/IPublisherBridge.h"
#include "core/publisher/KWTools.h"
#include "core/publisher/KwKeyScript.h"
#include "core/publisher/SdkManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/web/HttpClient.h"

namespace game {

namespace {

// Reset drops all of this at once by assigning a fresh State, so a field added here needs no
// further code; the public statics of SdkTools are reset one by one.
struct State {
    std::map<std::string, std::string> params;
    std::optional<PhoneInfo> phone;  // read from the platform on first use
    std::optional<std::string> loginInfo, logintype;
    std::string firstStartTime, nowTimeOfGame;
    std::mt19937 random{std::random_device{}()};
};

// Built inside the function on the first call, so code run during static initialisation can use it
// whatever the order of the files.
State& S() {
    static State s;
    return s;
}

// Copes with a null singleton() rather than calling Instance(), which would create the object just
// to answer this.
bool Debug() {
    auto* m = SdkManager::singleton();
    return m && m->debug;
}

std::string Format(const char* format) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[64];
    // strftime returns 0 when the text does not fit the buffer; the result is then empty.
    return std::strftime(buf, sizeof buf, format, &local) ? std::string(buf) : std::string();
}

}  // namespace

float SdkTools::interstitial_runtime = 0, SdkTools::bannerTime = 0;
std::optional<int64_t> SdkTools::PauseTime;
bool SdkTools::ifBannerShow = false;
int SdkTools::rateCountOnDay = 0;

const std::vector<SdkTools::OnlineParam>& SdkTools::onlineParams() {
    static const std::vector<OnlineParam> kParams = {
        {"Video", "0"},
        {"Interstitial", "0"},
        {"Banner", "0"},
        {"InterstitialNextTime", "0"},
        {"BannerNextTime", "0"},
        {"InterstitialPauseTime", "0"},
        {"GameOverShowInterstitial", "0"},
        {"ServerAPI_login", kDefaultLoginReport},
        {"TimeInterval", "30"},
        {"RateNumber", "3"},
        {"RateTitleCN", "玩的开心吗？"},
        {"RateTextCN", "给我们一个评价吧，祝你好运！\n"},
        {"RateYesButCN", "现在就去"},
        {"RateNoButCN", "以后再说"},
        {"RateSuccButCN", "感谢您的评价"},
        {"RateTitleEN", "RATE US！"},
        {"RateTextEN", "Please give us a review.And good luck！\n"},
        {"RateYesButEN", "GO"},
        {"RateNoButEN", "No"},
        {"RateSuccButEN", "Thank you for your comment."},
    };
    return kParams;
}

// A default is copied into the map at its first read, so the reference points at a map entry.
// Later inserts do not move it, but ReadOnlineParams can change the text behind it and Reset ends
// its life.
const std::string& SdkTools::Param(const std::string& name) {
    auto& params = S().params;
    auto it = params.find(name);
    if (it != params.end()) return it->second;
    for (const auto& p : onlineParams())
        if (name == p.name) return params.emplace(name, p.defaultValue).first->second;
    // An unknown name gets this shared empty text and leaves no entry in the map.
    static const std::string none;
    return none;
}

void SdkTools::ReadOnlineParams(KWTools& tools) {
    try {
        for (const auto& p : onlineParams()) {
            const auto value = tools.GetParamOf(p.name);
            if (value && !value->empty()) S().params[p.name] = *value;
        }
    } catch (const std::exception& e) {
        engine::LogError(std::string("Reading the online parameters failed: ") + e.what());
    }
}

PhoneInfo& SdkTools::phoneInfo() {
    auto& s = S();
    if (!s.phone) s.phone = PhoneInfo::FromPlatform();
    return *s.phone;
}
std::optional<std::string>& SdkTools::loginInfo() { return S().loginInfo; }
std::optional<std::string>& SdkTools::logintype() { return S().logintype; }
std::string& SdkTools::firstStartTime() { return S().firstStartTime; }
std::string& SdkTools::NowTimeOfGame() { return S().nowTimeOfGame; }
std::mt19937& SdkTools::random() { return S().random; }

std::string SdkTools::GetKwKey() {
    auto* m = SdkManager::singleton();
    return m ? m->kwKeyScript.Key(m->channel) : std::string();
}

// The value counts tenths: "3" is above 0, 1 and 2, a chance of 3 in 10, while "0" never passes
// and "10" always does.
bool SdkTools::IFGameOverShowInterstitial() {
    const float chance = ParseFloatText(Param("GameOverShowInterstitial")).value_or(0.f);
    return chance > float(std::uniform_int_distribution<int>(0, 9)(random()));
}

bool SdkTools::IsSystemChinese() {
    // The stored setting wins; LANG is asked only when it is empty. Only the start is compared, so
    // "zh_CN.UTF-8" matches.
    std::string lang = engine::Engine::Current().prefs().GetString("SystemLanguage", "");
    if (lang.empty())
        if (const char* env = std::getenv("LANG")) lang = env;
    return lang.rfind("zh", 0) == 0 || lang.rfind("Chinese", 0) == 0;
}

// Year first and zero-padded, so comparing two of these texts as strings also orders their dates.
std::string SdkTools::LocalShortDate() { return Format("%Y-%m-%d"); }
std::string SdkTools::LocalDateTime() { return Format("%Y-%m-%d %H:%M:%S"); }

std::string SdkTools::LoginReportForm() {
    const PhoneInfo& p = phoneInfo();
    const bool identifiers = IPublisherBridge::Current().collectsDeviceIdentifiers();
    auto* m = SdkManager::singleton();
    const std::pair<const char*, std::string> fields[] = {
        {"openid", loginInfo().value_or("")},
        {"logintype", logintype().value_or("")},
        {"androidid", identifiers ? p.deviceUniqueIdentifier : "null"},
        {"imei", identifiers ? p.imei : "null"},
        {"channel", m ? ChannelName(m->channel) : "null"},
        {"opversion", p.opversion},
        {"devicemodel", p.devicemodel},
        {"devicetype", p.devicetype},
        {"devicebrand", p.devicebrand},
    };
    std::string body;
    for (const auto& [key, value] : fields) {
        if (!body.empty()) body += '&';
        // An '&' inside an unescaped value would start a new field; the keys are plain literals
        // and need no escaping.
        body += std::string(key) + "=" + engine::UrlEscape(value);
    }
    return body;
}

void SdkTools::SendServer_Login() {
    const std::string& address = Param("ServerAPI_login");
    if (address.rfind("https://", 0) != 0) {
        if (Debug()) engine::LogInfo("The login report is off: no https address is configured.");
        return;
    }
    engine::HttpRequestOptions o;
    o.url = address;
    o.timeoutMs = 10000;
    // No redirect is followed, so the form cannot be passed on to an address that skipped the
    // https test above.
    o.maxRedirects = 0;
    o.method = "POST";
    o.headers = {"Content-Type: application/x-www-form-urlencoded"};
    o.body = LoginReportForm();
    // The reply arrives on the worker thread; it is only logged, with the debug switch.
    const bool debug = Debug();
    // The switch is captured by value, so the worker thread does not touch the SdkManager.
    engine::GetHttpClient().Get(o, [debug](engine::HttpResponse r) {
        if (!debug) return;
        if (r.ok) engine::LogInfo("Login report answered: " + r.body.substr(0, 200));
        else engine::LogWarning("Login report failed: " + r.error);
    });
}

void SdkTools::Reset() {
    // This also reseeds the random generator and makes the next phoneInfo() read the platform
    // again.
    S() = State{};
    interstitial_runtime = bannerTime = 0;
    PauseTime.reset();
    ifBannerShow = false;
    rateCountOnDay = 0;
}

}  // namespace game

/*
 * Builds the device record in two steps: FromPlatform fills what the bridge knows at once, and
 * Apply adds what the "PhoneInfo" message brings later.
 */
#include "core/publisher/PhoneInfo.h"

#include "core/TextSplit.h"
#include "core/publisher/IPublisherBridge.h"

namespace game {

PhoneInfo PhoneInfo::FromPlatform() {
    auto& bridge = IPublisherBridge::Current();
    PhoneInfo p;
    p.deviceUniqueIdentifier = bridge.deviceUniqueIdentifier();
    p.opversion = bridge.operatingSystem();
    p.devicetype = bridge.deviceType();
    return p;
}

void PhoneInfo::Apply(const std::string& message) {
    if (message.empty()) return;
    for (const auto& item : SplitTextCopies(message, "*")) {
        const auto parts = SplitTextCopies(item, ":");
        // "imei:12*devicemodel:a:b" sets imei to "12" but leaves devicemodel as it was, because
        // its item splits into three parts.
        if (parts.size() != 2) continue;
        const std::string& key = parts[0];
        const std::string& value = parts[1];
        if (key == "providersName") providersName = value;
        else if (key == "telephoneNumber") telephoneNumber = value;
        else if (key == "imei") imei = value;
        else if (key == "devicebrand") devicebrand = value;
        else if (key == "devicemodel") devicemodel = value;
    }
}

}  // namespace game

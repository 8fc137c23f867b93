#pragma once
// The device record of the publisher bridge; every field reads "null" until known.
#include <string>

namespace game {

struct PhoneInfo {
    std::string deviceUniqueIdentifier = "null";
    std::string opversion = "null";
    std::string providersName = "null";
    std::string telephoneNumber = "null";
    std::string imei = "null";
    std::string devicebrand = "null";
    std::string devicemodel = "null";
    std::string devicetype = "null";

    // The record of the bridge's platform: its identifier, system text and device type.
    static PhoneInfo FromPlatform();
    // Takes the message "PhoneInfo": items "key:value" joined by "*"; items of exactly two parts with one of the
    // keys providersName, telephoneNumber, imei, devicebrand, devicemodel set that field, others are ignored.
    void Apply(const std::string& message);
};

}  // namespace game

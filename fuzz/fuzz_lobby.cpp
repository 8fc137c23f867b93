// Fuzzes what the lobby reads from its services: the configuration file, a server's description, and a
// server's classifier with its join formula (evaluated as the lobby evaluates it).
#include <cstdint>
#include <exception>
#include <string>

#include "core/services/GameServerClassifier.h"
#include "lobby/ConfigManager.h"
#include "lobby/ServerExtraInfoManager.h"
#include "support/FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::SharedEngine();
    fuzzing::InputReader in(data, size);
    const uint8_t form = in.Byte() % 4;
    const std::string text(in.Rest());
    switch (form) {
        case 0:
            (void)game::ConfigManager::Config::Parse(text);
            break;
        case 1:
            (void)game::ServerExtraInfo::Parse(text);
            break;
        case 2:
            if (auto c = game::GameServerClassifier::Parse(text); c && c->expression) {
                try {
                    (void)game::EvaluateClassifierFormula(*c->expression, {});
                } catch (const std::exception&) {
                    // Logged by the lobby; the player may not join.
                }
            }
            break;
        case 3:
            try {
                (void)game::EvaluateClassifierFormula(text, {3600, 42.5f, 7, true, false, true});
            } catch (const std::exception&) {
            }
            break;
    }
    return 0;
}

// Fuzzes the cached server descriptions: the input is the file the description cache keeps in the data folder
// for a description address, read as the server browser and the session read it (with or without the
// checksum the server list gives), and its texts used as they show them. A file that does not read is deleted.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "session/SessionLife.h"
#include "engine/DataFolder.h"
#include "engine/Object.h"
#include "lobby/ServerExtraInfoManager.h"
#include "support/FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& eng = fuzzing::SharedEngine();
    static const bool ready = [&] {
        const auto folder = std::filesystem::path(fuzzing::ScratchFolder()) / "data";
        std::filesystem::create_directories(folder);
        eng.dataFolder() = engine::DataFolder(folder.string());
        fuzzing::LoadEmptyScene("descriptions");
        return true;
    }();
    (void)ready;
    fuzzing::InputReader in(data, size);
    const uint8_t how = in.Byte();
    const std::string address = "http://127.0.0.1:1/desc/one.json";
    const std::string name = game::ServerExtraInfoManager::GetMD5Hash(address);
    if (!eng.dataFolder().Write(name, std::string(in.Rest()))) __builtin_trap();

    // A manager of its own each time: the one before remembered what it read.
    auto* node = engine::GameObject::Create("descriptions");
    auto* cache = node->AddComponent<game::ServerExtraInfoManager>();
    const std::optional<std::string> checksum =
        (how & 1) ? std::optional<std::string>("c0ffee") : std::nullopt;
    if (auto extra = cache->GetCachedExtraInfo(address, checksum, (how & 2) != 0)) {
        for (const auto* text : {&extra->nameOverride, &extra->shortDescription, &extra->longDescription})
            (void)text->text();
        (void)extra->ToJson().dump();
        game::GameServerInfo server = game::GameServerInfo::ForAddress("127.0.0.1", 1);
        server.extraAddr = address;
        (void)game::SessionLife::ServerNameOf(server);
    }
    engine::GameObject::Destroy(node);
    eng.Step();
    return 0;
}

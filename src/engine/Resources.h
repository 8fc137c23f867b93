#pragma once
// Built-in resources by path, from the data folder of the build (our authored data plus generated
// sprites). A path names a resource without its file ending: "Index/ObjectFactoryInfo" finds
// "Index/ObjectFactoryInfo.json" or ".txt"; compressed text resources end in ".zz" (zlib). A missing
// resource is logged ("resource not found: <path>") and answers nothing.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Renderer.h"

namespace engine {

class Resources {
public:
    Resources() = default;
    explicit Resources(std::string root) : m_root(std::move(root)) {}

    const std::string& root() const { return m_root; }
    void SetRoot(std::string root) {
        m_root = std::move(root);
        ++m_generation;
    }
    void SetRenderer(IRenderer* r) {
        m_renderer = r;
        ++m_generation;
    }

    // The file of a resource path (trying "", ".txt", ".json", ".zz", ".png"), or nothing.
    std::optional<std::string> FindFile(const std::string& path) const;
    bool Exists(const std::string& path) const { return FindFile(path).has_value(); }

    std::optional<std::string> LoadText(const std::string& path) const;
    std::optional<nlohmann::json> LoadJson(const std::string& path) const;
    // A zlib-compressed text resource ("<path>.zz").
    std::optional<std::string> LoadCompressedText(const std::string& path) const;
    std::optional<Image> LoadImage(const std::string& path) const;
    // A sprite of a whole image, cached by path. pivot and pixels per unit as given.
    std::optional<Sprite> LoadSprite(const std::string& path, Vec2 pivot = {0.5f, 0.5f}, float ppu = 100);
    // The same sprite kept once for every holder: the renderers that draw it share one description (none
    // when the image is missing). Cached by texture, pivot and pixels per unit, cleared with the textures.
    SharedSprite LoadSharedSprite(const std::string& path, Vec2 pivot = {0.5f, 0.5f}, float ppu = 100);
    std::shared_ptr<Texture> LoadTexture(const std::string& path);
    // Files below a resource folder (names without their ending).
    std::vector<std::string> List(const std::string& folder) const;
    void ClearCache() {
        m_textures.clear();
        m_sprites.clear();
        ++m_generation;
    }
    // Changes whenever a path may come to answer another texture than it did (the root, the renderer or the
    // cache changed), so that a sprite kept by its user stays what LoadSprite would give while it holds.
    uint64_t generation() const { return m_generation; }

    // Silences the "not found" line for probes that expect a miss.
    std::optional<std::string> FindFileQuiet(const std::string& path) const;

private:
    std::string m_root;
    IRenderer* m_renderer = nullptr;
    std::map<std::string, std::shared_ptr<Texture>> m_textures;
    // The shared sprites of each texture (most textures are drawn with one pivot and scale).
    std::unordered_map<const Texture*, std::vector<SharedSprite>> m_sprites;
    uint64_t m_generation = 0;
};

}  // namespace engine

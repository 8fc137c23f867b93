/*
 * Finds resources by relative path under a root folder and loads them as text, JSON, images,
 * textures or sprites. Text goes through FindFile, which tries a list of endings, while images and
 * compressed text build their own file names. Sprites are built on LoadTexture, which keeps one
 * texture per path, and shared sprites are kept per texture on top of that. Failures come back as
 * an empty optional, a null pointer or an empty handle rather than an exception from the parser.
 */
#include "engine/Resources.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/DataFolder.h"
#include "engine/Log.h"
#include "engine/Zlib.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
// Normalizing first lets inner steps back cancel out: "a/../b" becomes "b" and passes, while
// "a/../../b" becomes "../b" and is refused. An empty path is refused too.
bool SafeRelative(const std::string& path) {
    fs::path p(path);
    if (path.empty() || p.is_absolute()) return false;
    for (auto& part : p.lexically_normal())
        if (part == "..") return false;
    return true;
}
}  // namespace

std::optional<std::string> Resources::FindFileQuiet(const std::string& path) const {
    if (!SafeRelative(path)) return std::nullopt;
    // The order decides which file wins: the exact name first, then a.txt before a.json for "a".
    // Endings are appended, not replaced, so "a.b" can find "a.b.txt".
    static const char* kEndings[] = {"", ".txt", ".json", ".zz", ".png", ".wav", ".po"};
    // With an error code the file test answers false on failure instead of throwing.
    std::error_code ec;
    for (const char* e : kEndings) {
        fs::path f = fs::path(m_root) / (path + e);
        if (fs::is_regular_file(f, ec)) return f.string();
    }
    return std::nullopt;
}

std::optional<std::string> Resources::FindFile(const std::string& path) const {
    auto f = FindFileQuiet(path);
    // A refused path gets this same warning, since both cases arrive here as an empty result.
    if (!f) LogWarning("resource not found: " + path);
    return f;
}

std::optional<std::string> Resources::LoadText(const std::string& path) const {
    auto f = FindFile(path);
    if (!f) return std::nullopt;
    if (f->size() > 3 && f->substr(f->size() - 3) == ".zz") return LoadCompressedText(path);
    return ReadWholeFile(*f);
}

std::optional<nlohmann::json> Resources::LoadJson(const std::string& path) const {
    auto text = LoadText(path);
    if (!text) return std::nullopt;
    try {
        return nlohmann::json::parse(*text);
    } catch (const std::exception& e) {
        LogError("resource " + path + " is not valid JSON: " + e.what());
        return std::nullopt;
    }
}

// Looks only for the path with .zz appended, so other files of the same name do not matter. A
// missing file is a warning, data that does not inflate an error.
std::optional<std::string> Resources::LoadCompressedText(const std::string& path) const {
    if (!SafeRelative(path)) return std::nullopt;
    fs::path f = fs::path(m_root) / (path + ".zz");
    std::error_code ec;
    if (!fs::is_regular_file(f, ec)) {
        LogWarning("resource not found: " + path);
        return std::nullopt;
    }
    auto bytes = ReadWholeFile(f.string());
    if (!bytes) return std::nullopt;
    auto text = ZlibInflate(*bytes);
    if (!text) LogError("resource " + path + " is not valid zlib data");
    return text;
}

std::optional<Image> Resources::LoadImage(const std::string& path) const {
    if (!SafeRelative(path)) return std::nullopt;
    fs::path f = fs::path(m_root) / (path + ".png");
    std::error_code ec;
    if (!fs::is_regular_file(f, ec)) {
        // The name as given is the fallback: "icon" finds icon.png, while "icon.jpg" is first
        // tried as icon.jpg.png and then as itself.
        f = fs::path(m_root) / path;
        if (!fs::is_regular_file(f, ec)) {
            LogWarning("resource not found: " + path);
            return std::nullopt;
        }
    }
    auto img = DecodeImageFile(f.string());
    if (!img) LogError("resource " + path + " is not a readable image");
    return img;
}

std::shared_ptr<Texture> Resources::LoadTexture(const std::string& path) {
    // The key is the path text, so "a" and "a.png" load the same file as two textures. A failed
    // load is not kept, and the next call tries the disk again.
    if (auto it = m_textures.find(path); it != m_textures.end()) return it->second;
    auto img = LoadImage(path);
    if (!img) return nullptr;
    std::shared_ptr<Texture> tex;
    if (m_renderer) {
        tex = m_renderer->CreateTexture(*img, path);
    } else {
        // Without a renderer a plain Texture still carries the size, which WholeTexture needs for
        // the sprite's rectangle.
        tex = std::make_shared<Texture>();
        tex->width = img->width;
        tex->height = img->height;
        tex->name = path;
    }
    m_textures[path] = tex;
    return tex;
}

namespace {

// A sprite of a whole texture.
Sprite WholeTexture(std::shared_ptr<Texture> tex, const std::string& path, Vec2 pivot, float ppu) {
    Sprite s;
    // Must come before the move below, which leaves tex null.
    s.rect = Rect(0, 0, static_cast<float>(tex->width), static_cast<float>(tex->height));
    s.texture = std::move(tex);
    s.pivot = pivot;
    s.pixelsPerUnit = ppu;
    s.name = path;
    return s;
}

}  // namespace

std::optional<Sprite> Resources::LoadSprite(const std::string& path, Vec2 pivot, float ppu) {
    auto tex = LoadTexture(path);
    if (!tex) return std::nullopt;
    return WholeTexture(std::move(tex), path, pivot, ppu);
}

SharedSprite Resources::LoadSharedSprite(const std::string& path, Vec2 pivot, float ppu) {
    auto tex = LoadTexture(path);
    if (!tex) return {};
    // The raw address is a sound key while the list has entries, because each kept sprite holds
    // its texture alive.
    auto& kept = m_sprites[tex.get()];
    for (const SharedSprite& s : kept)
        if (s->pivot.x == pivot.x && s->pivot.y == pivot.y && s->pixelsPerUnit == ppu && s->name == path) return s;
    Sprite s = WholeTexture(tex, path, pivot, ppu);
    // A texture drawn with many pivots or scales (or with ones that never compare equal) keeps no more.
    if (kept.size() >= 16) return SharedSprite(std::move(s));
    kept.emplace_back(std::move(s));
    return kept.back();
}

std::vector<std::string> Resources::List(const std::string& folder) const {
    // The set sorts the names and merges files that differ only in their last ending: a.json and
    // a.png give one "a".
    std::set<std::string> names;
    if (!SafeRelative(folder)) return {};
    std::error_code ec;
    for (auto& e : fs::directory_iterator(fs::path(m_root) / folder, ec)) {
        if (!e.is_regular_file()) continue;
        names.insert(e.path().stem().string());
    }
    return {names.begin(), names.end()};
}

}  // namespace engine

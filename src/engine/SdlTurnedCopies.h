#pragma once
// Turned sprites of the software renderer drawn from kept copies of SDL's own turning.
//
// SDL's software renderer turns a sprite on every draw: it samples the sprite into a new surface along the turn,
// then blends that surface over the screen. The players' limbs come back to the same turns over and over (players
// walking in step, clothes on the same limb, a swing that returns), so the renderer keeps each turned sprite, per
// sprite, size, angle, pivot and flip, and blends it with its own loops. The turned pixels are SDL's: SDL turns a
// texture whose every pixel holds its own number, once per size, angle, pivot and flip (a turn that takes the
// nearest pixel only moves pixels), and a kept copy takes each of its pixels from the sprite's pixel SDL put there.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/SpriteBlit.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class SdlTurnedCopies {
public:
    // How SDL would turn a w x h sprite: by `angle` degrees about (cx, cy) (pixels from its top left corner),
    // flipped by `flip` (SDL's flags).
    struct Turn {
        int w = 0, h = 0;
        double angle = 0;
        float cx = 0, cy = 0;
        int flip = 0;
        bool operator==(const Turn&) const = default;
    };
    // A sprite turned: its pixels in the screen's layout from (x, y) of the draw's corner in whole pixels.
    struct Copy {
        int x = 0, y = 0;
        std::shared_ptr<const RunSprite> runs;  // shared with the renderer's draws not yet made
        uint64_t lastUse = 0;
    };
    // The pixels SDL turns: w x h of 4 bytes, rows `pitch` bytes apart, in the layout SDL has them in;
    // swapRedBlue: the screen has red and blue the other way round.
    struct Pixels {
        const uint8_t* data = nullptr;
        size_t pitch = 0;
        bool swapRedBlue = false;
    };

    SdlTurnedCopies();
    ~SdlTurnedCopies();
    SdlTurnedCopies(const SdlTurnedCopies&) = delete;
    SdlTurnedCopies& operator=(const SdlTurnedCopies&) = delete;

    // The sprite `sprite` (a number that no other pixels ever take) turned by `turn`, made from `pixels` when it
    // is not kept; scaleMode: the SDL scale mode its texture is drawn with. nullptr where SDL's turn cannot be
    // taken apart so (a turn that mixes pixels, a sprite too large).
    const Copy* Find(uint64_t sprite, const Turn& turn, const Pixels& pixels, int scaleMode);
    // Ends a frame: copies and turns not used for a few frames are forgotten.
    void EndFrame();

    size_t copies() const { return m_copies.size(); }

private:
    // Where each pixel of the turned sprite comes from: -1 for none, else y * w + x of the sprite.
    struct Map {
        bool usable = false;
        int x = 0, y = 0, w = 0, h = 0;  // the turned rectangle, from the draw's corner
        std::unique_ptr<int32_t[]> from;  // w x h
        uint64_t lastUse = 0;
    };
    struct TurnHash {
        size_t operator()(const Turn& t) const;
    };
    struct CopyKey {
        uint64_t sprite;
        Turn turn;
        bool operator==(const CopyKey&) const = default;
    };
    struct CopyHash {
        size_t operator()(const CopyKey& k) const;
    };

    const Map& MapOf(const Turn& turn, int scaleMode);
    bool Measure(const Turn& turn, int scaleMode, Map& out);
    SDL_Texture* Numbered(int w, int h);

    std::unordered_map<Turn, Map, TurnHash> m_maps;
    std::unordered_map<CopyKey, Copy, CopyHash> m_copies;
    uint64_t m_frame = 1;
    // SDL's software renderer on a scratch surface, where the numbered textures are turned.
    SDL_Surface* m_scratch = nullptr;
    SDL_Renderer* m_scratchRenderer = nullptr;
    struct NumberedTexture {
        int w, h;
        SDL_Texture* tex;
        uint64_t lastUse;
    };
    std::vector<NumberedTexture> m_numbered;
};

}  // namespace engine

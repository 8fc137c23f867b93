#pragma once
// Fonts on SDL2_ttf: a chain of font files (the CJK font first, then fallbacks); each code point is drawn
// with the first font of the chain that has it. Fonts are opened once per size, all sizes of a file reading
// one mapping of it (the pages of the tables read come in as they are touched, without a read call each).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Renderer.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::ui {

class FontLibrary {
public:
    // The process's fonts (opened on first use).
    static FontLibrary& Get();
    ~FontLibrary();

    // The font files found, in lookup order.
    const std::vector<std::string>& files() const { return m_files; }
    bool available() const { return !m_files.empty(); }

    // The index in the chain of the font that draws cp (0 when none has it).
    int FontFor(char32_t cp, int size);
    TTF_Font* Open(int index, int size);
    float Advance(char32_t cp, int size);  // pixels
    int LineSkip(int size);
    int Ascent(int index, int size);
    int Height(int size);

    // Draws UTF-8 text of one font in colour into img at (x, y) (top of the font's box), blending over what
    // is there.
    void DrawRun(Image& img, int x, int y, int index, int size, const std::string& utf8, Color color);

    // Candidate files in lookup order: an explicit override, the CJK font, common fallbacks.
    static std::vector<std::string> CandidateFiles();

private:
    FontLibrary();
    std::vector<std::string> m_files;
    std::map<std::pair<int, int>, TTF_Font*> m_open;
    std::map<std::pair<char32_t, int>, float> m_advances;
    std::map<std::pair<char32_t, int>, int> m_fontFor;
    // The mapped font files by index (mapped on first open; an unmapped file is opened by name).
    struct Mapping {
        void* data = nullptr;
        size_t size = 0;
        bool tried = false;
    };
    std::vector<Mapping> m_maps;
    const Mapping& MappingOf(int index);
};

}  // namespace engine::ui

// The colours of the renderers that are not white, kept beside them by address (Renderable::color). They
// live in a file of their own: compiled with the drawing, the table's look-up made the compiler call the
// visibility pass's list appends out of line (0.2 % of the crowd's frame).
#include <cassert>

#include "engine/Graphics.h"
#include "engine/SideRecords.h"

namespace engine {

namespace {

using ColorRecords = SideRecords<Renderable, Color>;

}  // namespace

void Renderable::SetColor(const Color& c) {
    if (c == Color::White()) {
        if (m_hasColor) ColorRecords::Erase(this);
        m_hasColor = false;
        return;
    }
    m_hasColor = true;
    ColorRecords::Of(this) = c;
}

Color Renderable::ownColor() const {
    const Color* own = ColorRecords::Find(this);
    assert(own);
    return *own;
}

size_t RendererColorsKept() { return ColorRecords::Count(); }

}  // namespace engine

#pragma once
// One value per cell of a square window, in slot order: slot = x + dimension * y (rows of increasing y, each
// from left to right). The list keeps the bounds of the slots written since its last fill (every slot outside
// them still holds the fill's value), so that filling it again and walking what it holds cost those slots only.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace game {

template <typename T>
class TTileDataList {
public:
    // A rectangle of cells, bounds included; empty when x0 > x1.
    struct Bounds {
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        bool empty() const { return x0 > x1 || y0 > y1; }
        bool operator==(const Bounds&) const = default;
    };

    TTileDataList() = default;
    TTileDataList(int dimension, const T& value)
        : m_list(static_cast<std::size_t>(dimension) * static_cast<std::size_t>(dimension), value), m_dimension(dimension),
          m_fill(value), m_filled(true) {}

    // A slot handed out for writing (or the whole list) ends the state of the last fill.
    std::vector<T>& list() {
        m_filled = false;
        m_written = Whole();
        return m_list;
    }
    const std::vector<T>& list() const { return m_list; }
    int dimension() const { return m_dimension; }
    // Every slot still holds the value of the last Fill (or of the constructor): none was handed out for writing.
    bool filled() const { return m_filled; }
    // The cells handed out for writing since the last fill; every cell outside holds the fill's value.
    const Bounds& written() const { return m_written; }

    // Every slot of a window of that dimension takes the value; the slots are kept when the dimension stays.
    void Fill(int dimension, const T& value) {
        if (dimension != m_dimension) {
            *this = TTileDataList(dimension, value);
            return;
        }
        std::fill(m_list.begin(), m_list.end(), value);
        m_fill = value;
        m_filled = true;
        m_written = Bounds{};
    }
    // As Fill with the last fill's value and the same dimension: only the written cells are filled again.
    void Refill() {
        for (int y = m_written.y0; y <= m_written.y1; ++y)
            std::fill(m_list.begin() + Slot(m_written.x0, y), m_list.begin() + Slot(m_written.x1, y) + 1, m_fill);
        m_filled = true;
        m_written = Bounds{};
    }

    T& at(int x, int y) {
        m_filled = false;
        if (m_written.empty()) {
            m_written = {x, y, x, y};
        } else {
            m_written.x0 = std::min(m_written.x0, x);
            m_written.y0 = std::min(m_written.y0, y);
            m_written.x1 = std::max(m_written.x1, x);
            m_written.y1 = std::max(m_written.y1, y);
        }
        return m_list[Slot(x, y)];
    }
    const T& at(int x, int y) const { return m_list[Slot(x, y)]; }

    // For every slot (x, y) whose source cell (x - x2src, y - y2src) lies inside the window, takes the source's
    // value of that cell; other slots keep their value. The source has the same dimension.
    void CopyFrom(const TTileDataList& src, int x2src, int y2src) {
        const int d = m_dimension;
        for (int y = 0; y < d; ++y) {
            const int sy = y - y2src;
            if (sy < 0 || sy >= d) continue;
            for (int x = 0; x < d; ++x) {
                const int sx = x - x2src;
                if (sx < 0 || sx >= d) continue;
                at(x, y) = src.at(sx, sy);
            }
        }
    }

    // In place, as CopyFrom into a new list filled with `vacated` would do: every slot (x, y) takes the value its
    // source cell (x - x2src, y - y2src) held, or `vacated` when that cell lies outside the window. Values are
    // moved; the slots are walked so that each source is read before it is written.
    void Shift(int x2src, int y2src, const T& vacated) {
        m_filled = false;
        m_written = Whole();
        Move(m_written, m_written, x2src, y2src, vacated);
    }
    // The same with the last fill's value for the vacated slots: only the written cells and the cells they move
    // to are walked, and those are what is written after it.
    void Shift(int x2src, int y2src) {
        if (m_written.empty()) return;
        const int d = m_dimension;
        const Bounds& from = m_written;
        const auto clamp = [d](long long v) { return static_cast<int>(std::clamp(v, -1LL, static_cast<long long>(d))); };
        const Bounds to{std::max(clamp(0LL + from.x0 + x2src), 0), std::max(clamp(0LL + from.y0 + y2src), 0),
                        std::min(clamp(0LL + from.x1 + x2src), d - 1), std::min(clamp(0LL + from.y1 + y2src), d - 1)};
        // Outside both rectangles every slot holds the fill's value, before and after.
        Bounds walk = from;
        if (!to.empty())
            walk = {std::min(from.x0, to.x0), std::min(from.y0, to.y0), std::max(from.x1, to.x1), std::max(from.y1, to.y1)};
        Move(walk, from, x2src, y2src, m_fill);
        m_written = to;
        m_filled = to.empty();
    }

private:
    std::size_t Slot(int x, int y) const { return static_cast<std::size_t>(x) + static_cast<std::size_t>(m_dimension) * y; }
    Bounds Whole() const { return {0, 0, m_dimension - 1, m_dimension - 1}; }

    // The shift over the cells of `walk`, each taking its source's value when that lies within `sources` and
    // `vacated` otherwise; slots outside `walk` keep their value.
    void Move(const Bounds& walk, const Bounds& sources, int x2src, int y2src, const T& vacated) {
        const auto move = [&](int x, int y) {
            const int sx = x - x2src, sy = y - y2src;
            T& to = m_list[Slot(x, y)];
            if (sx < sources.x0 || sy < sources.y0 || sx > sources.x1 || sy > sources.y1)
                to = vacated;
            else if (sx != x || sy != y)
                to = std::move(m_list[Slot(sx, sy)]);
        };
        // A source comes before its slot when the shift is forward in slot order: walk backward then.
        if (static_cast<long long>(x2src) + static_cast<long long>(m_dimension) * y2src > 0) {
            for (int y = walk.y1; y >= walk.y0; --y)
                for (int x = walk.x1; x >= walk.x0; --x) move(x, y);
        } else {
            for (int y = walk.y0; y <= walk.y1; ++y)
                for (int x = walk.x0; x <= walk.x1; ++x) move(x, y);
        }
    }

    std::vector<T> m_list;
    int m_dimension = 0;
    T m_fill{};
    Bounds m_written;
    bool m_filled = false;
};

}  // namespace game

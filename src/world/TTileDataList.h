#pragma once
// One value per cell of a square window, in slot order: slot = x + dimension * y (rows of increasing y, each
// from left to right).
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace game {

template <typename T>
class TTileDataList {
public:
    TTileDataList() = default;
    TTileDataList(int dimension, const T& value)
        : m_list(static_cast<std::size_t>(dimension) * static_cast<std::size_t>(dimension), value), m_dimension(dimension),
          m_filled(true) {}

    // A slot handed out for writing (or the whole list) ends the state of the last fill.
    std::vector<T>& list() {
        m_filled = false;
        return m_list;
    }
    const std::vector<T>& list() const { return m_list; }
    int dimension() const { return m_dimension; }
    // Every slot still holds the value of the last Fill (or of the constructor): none was handed out for writing.
    bool filled() const { return m_filled; }

    // Every slot of a window of that dimension takes the value; the slots are kept when the dimension stays.
    void Fill(int dimension, const T& value) {
        if (dimension != m_dimension) {
            *this = TTileDataList(dimension, value);
            return;
        }
        std::fill(m_list.begin(), m_list.end(), value);
        m_filled = true;
    }

    T& at(int x, int y) {
        m_filled = false;
        return m_list[static_cast<std::size_t>(x) + static_cast<std::size_t>(m_dimension) * y];
    }
    const T& at(int x, int y) const { return m_list[static_cast<std::size_t>(x) + static_cast<std::size_t>(m_dimension) * y]; }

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
        const int d = m_dimension;
        const auto slot = [d](int x, int y) { return static_cast<std::size_t>(x) + static_cast<std::size_t>(d) * y; };
        const auto move = [&](int x, int y) {
            const int sx = x - x2src, sy = y - y2src;
            T& to = m_list[slot(x, y)];
            if (sx < 0 || sy < 0 || sx >= d || sy >= d)
                to = vacated;
            else if (sx != x || sy != y)
                to = std::move(m_list[slot(sx, sy)]);
        };
        // A source comes before its slot when the shift is forward in slot order: walk backward then.
        if (static_cast<long long>(x2src) + static_cast<long long>(d) * y2src > 0) {
            for (int y = d - 1; y >= 0; --y)
                for (int x = d - 1; x >= 0; --x) move(x, y);
        } else {
            for (int y = 0; y < d; ++y)
                for (int x = 0; x < d; ++x) move(x, y);
        }
    }

private:
    std::vector<T> m_list;
    int m_dimension = 0;
    bool m_filled = false;
};

}  // namespace game

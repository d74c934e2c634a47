#pragma once

// What the window thread keeps per font for a list's cells (their advances,
// their shapes): a list's font, its bold, at the screen's resolution and a
// printer's; a few fonts at most, the last used first. A paint keeps one font
// over its cells, so the front is looked at first. The entries go with the
// application, before the font engines they hold.

#include <algorithm>
#include <memory>
#include <vector>

#include <QCoreApplication>

namespace plat {

// One keeper for each kind of entry (T), on the window thread only.
template <class T>
class TRecentFonts {
public:
    // The entry `matches` takes, else one `make` makes, first from now on.
    template <class Matches, class Make>
    static T& find(Matches matches, Make make)
    {
        static const bool dropped = (qAddPostRoutine([] { all().clear(); }), true);
        Q_UNUSED(dropped);
        std::vector<std::unique_ptr<T>>& fonts = all();
        if (!fonts.empty() && matches(*fonts.front())) return *fonts.front();
        auto it = std::find_if(fonts.begin(), fonts.end(), [&](const auto& f) { return matches(*f); });
        if (it == fonts.end()) {
            if (fonts.size() >= kFonts) fonts.pop_back();
            fonts.insert(fonts.begin(), make());
        } else {
            std::rotate(fonts.begin(), it, it + 1);
        }
        return *fonts.front();
    }
    static const std::vector<std::unique_ptr<T>>& entries() { return all(); }

private:
    static constexpr std::size_t kFonts = 8;
    static std::vector<std::unique_ptr<T>>& all()
    {
        static std::vector<std::unique_ptr<T>> fonts;
        return fonts;
    }
};

}  // namespace plat

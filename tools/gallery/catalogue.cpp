/*
 * Scans a folder tree for art files and flows measured cells onto numbered pages, all as plain
 * data with no state kept between calls. The caller lists the files, measures one cell for each in
 * the same order and passes the sizes to FlowLayout, whose places keep that order. PageCount then
 * needs only the last place, because page numbers never fall along the list.
 */
#include "catalogue.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace brixel::gallery {

namespace fs = std::filesystem;

namespace {

std::string LowerExtension(const fs::path& p) {
    std::string e = p.extension().string();
    std::transform(e.begin(), e.end(), e.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return e;
}

}  // namespace

std::vector<Asset> FindAssets(const std::string& folder) {
    std::vector<Asset> assets;
    std::error_code ec;
    const fs::path root = fs::absolute(folder, ec);
    if (ec) return assets;
    // A missing root sets ec here, so the list stays empty; a failed step later ends the scan with
    // what was found so far.
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // An error on one entry skips only that entry, because increment overwrites ec before the
        // loop tests it.
        if (!it->is_regular_file(ec)) continue;
        const std::string ext = LowerExtension(it->path());
        if (ext != ".bmp" && ext != ".clp") continue;
        Asset a;
        a.Name = it->path().lexically_relative(root).generic_string();
        a.Path = it->path().string();
        a.IsClip = ext == ".clp";
        assets.push_back(std::move(a));
    }
    std::sort(assets.begin(), assets.end(),
              [](const Asset& a, const Asset& b) { return a.Name < b.Name; });
    return assets;
}

std::vector<CellPlace> FlowLayout(const std::vector<CellSize>& cells, const PageArea& area) {
    std::vector<CellPlace> places;
    places.reserve(cells.size());
    int page = 0;
    double x = area.Left, y = area.Top, rowHeight = 0;
    const double right = area.Left + area.Width, bottom = area.Top + area.Height;
    for (const CellSize& c : cells) {
        const double w = std::max(c.PictureWidth, c.TextWidth);
        const double h = c.PictureHeight + area.TextGap + c.TextHeight;
        // With Left 10, Width 980 and Gap 16, a second cell 500 wide would run from 526 to 1026,
        // past 990, so it wraps.
        if (x > area.Left && x + w > right) {  // next row
            x = area.Left;
            y += rowHeight + area.Gap;
            rowHeight = 0;
        }
        // Tested after the wrap, which may have moved y. A cell already at the top stays there
        // however tall, so no page is left empty.
        if (y > area.Top && y + h > bottom) {  // next page
            ++page;
            x = area.Left;
            y = area.Top;
            rowHeight = 0;
        }
        CellPlace p;
        p.Page = page;
        p.Left = x;
        p.Top = y;
        p.PictureX = x + std::floor((w - c.PictureWidth) / 2);
        p.PictureY = y;
        p.Width = w;
        p.Height = h;
        p.TextX = x + std::floor((w - c.TextWidth) / 2);
        p.TextY = y + c.PictureHeight + area.TextGap;
        places.push_back(p);
        x += w + area.Gap;
        rowHeight = std::max(rowHeight, h);
    }
    return places;
}

int PageCount(const std::vector<CellPlace>& places) {
    return places.empty() ? 1 : places.back().Page + 1;
}

}  // namespace brixel::gallery

#pragma once
// The gallery's catalogue: which art files a folder holds and where each one
// goes on which page. Nothing here draws; the window builds graphs from it.

#include <cstddef>
#include <string>
#include <vector>

namespace brixel::gallery {

// One BMP or clip file found under the gallery's folder.
struct Asset {
    std::string Name;  // path relative to the folder, with '/' separators
    std::string Path;  // absolute path, as the engine's loaders take it
    bool IsClip = false;
};

// Every ".bmp" and ".clp" file under `folder` and its subfolders (case
// ignored in the extension), sorted by name. Unreadable folders are skipped.
std::vector<Asset> FindAssets(const std::string& folder);

// The size a cell needs: its picture strip above, its name line below.
struct CellSize {
    double PictureWidth = 0;
    double PictureHeight = 0;
    double TextWidth = 0;
    double TextHeight = 0;
};

// Where one cell landed: its page, its box (picture and name), the top-left
// of the picture and of the name line, both centred in the box.
struct CellPlace {
    int Page = 0;
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    double PictureX = 0;
    double PictureY = 0;
    double TextX = 0;
    double TextY = 0;
};

// The page area and the spacing of the flow layout.
struct PageArea {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    double Gap = 16;       // between cells, both ways
    double TextGap = 4;    // between a picture and its name
};

// Flows cells left to right in rows, rows top to bottom, and starts a new
// page when a row would pass the bottom. A cell wider or taller than the
// area gets a row or a page of its own (and is cut by the caller). Returns
// one place per cell, in order.
std::vector<CellPlace> FlowLayout(const std::vector<CellSize>& cells, const PageArea& area);

// Number of pages used by a layout (at least 1).
int PageCount(const std::vector<CellPlace>& places);

}  // namespace brixel::gallery

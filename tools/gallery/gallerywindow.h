#pragma once
// OGalleryWindow: one engine window that shows every BMP and clip file under
// a folder for art review, a page at a time. Each cell holds the picture and
// a line with its file name. A clip's cell shows the clip playing at its own
// frame rate, then each of its frames held still side by side, so that
// clips whose frames all stop can still be reviewed frame by frame.
//
// The top bar drags the window and holds the page buttons and the close
// button; Left and Right turn pages, Escape closes. The cell under the
// pointer is highlighted.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "catalogue.h"
#include "engine/owindow.h"

namespace brixel {

class OBitmap;
class OButton;
class OText;

namespace gallery {

// What loading an asset told about it, for the layout.
struct AssetInfo {
    bool Loaded = false;
    double Width = 0;    // one picture (a clip: its whole extent)
    double Height = 0;
    std::int32_t Frames = 0;     // clips: frame count
    std::int32_t FrameRate = 0;  // clips: frames per second
    std::int32_t StillFrames = 0;  // clips: frames shown side by side
    double ShownWidth = 0;   // the picture (a clip: its whole strip), cut to the page
    double ShownHeight = 0;
    std::string Label;
};

inline constexpr double MinBarHeight = 36;
inline constexpr double Margin = 10;
inline constexpr double LiveGap = 12;   // between a playing clip and its frames
inline constexpr double FrameGap = 4;   // between frames
inline constexpr std::uint32_t BackgroundColour = 0x00E8E8E8;  // 0x00BBGGRR
inline constexpr std::uint32_t BarColour = 0x00705030;
inline constexpr std::uint32_t HighlightColour = 0x00F0D0A0;
inline constexpr std::uint32_t NameColour = 0x00402010;

class OGalleryWindow : public OWindow {
public:
    // report: where layout and timing lines go (nullptr: nowhere). Lines:
    //   cell PAGE X Y W H picture X Y W H NAME   (box and picture of a shown cell)
    //   frame I X Y NAME                         (still frame I of a clip)
    //   text X Y W H NAME                        (the cell's name line)
    //   page P N                                 (page P of N is shown)
    //   ticks N longest-gap MS   (on closing: ticks accepted, longest time
    //                             between two of them)
    //   hover I MS          (cell I highlighted; MS from the pointer message
    //                        to the redraw that presented it; -1: none)
    OGalleryWindow(std::string folder, std::FILE* report);

    bool OnCreate() override;
    bool OnClose() override;
    void OnTick(std::uint32_t now) override;
    void OnMouseMove(int x, int y) override;
    void OnKeyDown(std::uint32_t key, int x, int y) override;
    void OnCommand(OControl* sender, std::uint16_t code) override;

    void ShowPage(int page);
    int CurrentPage() const { return Page; }
    int Pages() const { return PageCount(Places); }
    const std::vector<Asset>& Assets() const { return Found; }
    const std::vector<CellPlace>& Layout() const { return Places; }
    // The highlighted cell (an index into Assets), or -1.
    int Hovered() const { return HoveredCell; }

private:
    AssetInfo Inspect(const Asset& asset);
    void BuildCell(std::size_t index);
    void ReleasePage();
    void SetHover(int cell);
    void Report(const char* format, ...);

    std::string Folder;
    std::FILE* ReportFile = nullptr;
    std::vector<Asset> Found;
    std::vector<AssetInfo> Infos;
    std::vector<CellPlace> Places;
    std::vector<OGraph*> PageGraphs;
    int Page = 0;
    int HoveredCell = -1;
    std::uint32_t HoverChangedAt = 0;  // ms of the pointer message; reported at the next redraw
    bool HoverPending = false;
    std::uint32_t AcceptedTicks = 0;
    std::uint32_t PreviousTick = 0;
    std::uint32_t LongestTickGap = 0;
    FontSpec NameFont;

    OText* Title = nullptr;
    OBitmap* Highlight = nullptr;
    OButton* PreviousButton = nullptr;
    OButton* NextButton = nullptr;
    OButton* CloseButton = nullptr;
};

}  // namespace gallery
}  // namespace brixel

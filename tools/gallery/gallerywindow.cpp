/*
 * Measures every asset once when the window is created, lays them all out, and from then on keeps
 * graphs only for the page on show. Found, Infos and Places run in parallel, so one index names
 * the same asset in all three, and HoveredCell is such an index too. Turning a page clears the
 * highlight, releases the old page's graphs and loads the new page's files again. Pointer changes
 * are stamped when they happen and reported from the next accepted tick. The handlers nest, as
 * when OnKeyDown calls ShowPage, so the engine lock has to be re-entrant.
 */
#include "gallerywindow.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <utility>

#include "engine/obitmap.h"
#include "engine/oclip.h"
#include "engine/ocontrol.h"
#include "engine/otext.h"

namespace brixel::gallery {

namespace {

// The stacking relies on larger depths lying further back: the highlight must stay behind the
// pictures and names, and the bar behind its title and buttons.
constexpr double ClipDepth = 0;
constexpr double HighlightDepth = 100;
constexpr double BarDepth = 900;
constexpr char ButtonArt[] = "CLP\\def_btn.clp";

// A blank bitmap of one colour (0x00BBGGRR); never black, which is its key.
OBitmap* SolidBitmap(double width, double height, std::uint32_t colour) {
    auto* b = new OBitmap();
    b->CreateBlank(width, height);
    // Without pixel data the bitmap is returned unfilled. The height may be negative, hence abs;
    // row order does not matter for a single colour. Rows are stepped by Stride because they may
    // be padded. Bytes go in blue, green, red order, so 0x00705030 is stored as 70 50 30.
    if (BitmapData* d = b->MutableData()) {
        for (std::int32_t row = 0; row < std::abs(d->Height); ++row) {
            std::uint8_t* p = d->Pixels.data() + static_cast<std::size_t>(row) * d->Stride;
            for (std::int32_t x = 0; x < d->Width; ++x, p += 3) {
                p[0] = static_cast<std::uint8_t>(colour >> 16);
                p[1] = static_cast<std::uint8_t>(colour >> 8);
                p[2] = static_cast<std::uint8_t>(colour);
            }
        }
    }
    return b;
}

OButton* MakeButton(const char* caption) {
    return new OButton(caption, ButtonArt, 0, 1, 2, false, ButtonArt);
}

}  // namespace

OGalleryWindow::OGalleryWindow(std::string folder, std::FILE* report)
    : OWindow(nullptr), Folder(std::move(folder)), ReportFile(report) {
    // OnCreate measures the labels with this font and BuildCell draws them with it, so the layout
    // holds only while both use the same one.
    NameFont.Height = 14;
    NameFont.Colour = NameColour;
}

// Adds the line end itself, so formats carry none, and flushes each line so that a reader on a
// pipe gets it at once.
void OGalleryWindow::Report(const char* format, ...) {
    if (!ReportFile) return;
    std::va_list args;
    va_start(args, format);
    std::vfprintf(ReportFile, format, args);
    va_end(args);
    std::fputc('\n', ReportFile);
    std::fflush(ReportFile);
}

// Loads the asset into a temporary graph that never joins the window, notes its size and label,
// and releases it. A failed load leaves the frame counts at 0.
AssetInfo OGalleryWindow::Inspect(const Asset& asset) {
    AssetInfo info;
    OGraph* g = asset.IsClip ? static_cast<OGraph*>(new OClip()) : new OBitmap();
    info.Loaded = g->LoadFile(asset.Path.c_str());
    info.Width = g->Size.x;
    info.Height = g->Size.y;
    char label[64];
    // The buffer holds only the suffix; the name is joined as a string, so a long path is not cut.
    if (!info.Loaded) {
        info.Label = asset.Name + " (unreadable)";
    } else if (auto* clip = dynamic_cast<OClip*>(g)) {
        info.Frames = clip->Count;
        info.FrameRate = clip->FrameRate;
        std::snprintf(label, sizeof label, " (%d frame%s, %d/s)", clip->Count,
                      clip->Count == 1 ? "" : "s", clip->FrameRate);
        info.Label = asset.Name + label;
    } else {
        std::snprintf(label, sizeof label, " (%.0fx%.0f)", info.Width, info.Height);
        info.Label = asset.Name + label;
    }
    g->Release();
    return info;
}

bool OGalleryWindow::OnCreate() {
    EngineGuard guard(EngineLock());
    const double width = LogicalWidth;

    // The top bar: the page and close buttons at its right, as tall as they
    // need; the rest of it drags the window.
    const char* captions[3] = {"<", ">", "x"};
    OButton** buttons[3] = {&PreviousButton, &NextButton, &CloseButton};
    double barHeight = MinBarHeight, right = width - Margin;
    for (int i = 0; i < 3; ++i) {
        *buttons[i] = MakeButton(captions[i]);
        AddGraph(*buttons[i]);
        barHeight = std::max(barHeight, (*buttons[i])->Size.y + 8);
    }
    // A second pass, because the bar height is final only once all three buttons have been
    // measured. Placing runs from the right edge inwards: with a width of 1000 and buttons 30
    // wide, they land at 960, 924 and 888.
    for (int i = 2; i >= 0; --i) {
        OButton* b = *buttons[i];
        right -= b->Size.x;
        b->SetPosition(right, std::floor((barHeight - b->Size.y) / 2), -1);
        right -= 6;
    }
    auto* bar = SolidBitmap(width, barHeight, BarColour);
    bar->SetPosition(0, 0, BarDepth);
    AddGraph(bar);
    DragArea = {0, 0, static_cast<int>(width), static_cast<int>(barHeight)};
    Title = new OText();
    Title->SetFont(0x00FFFFFF, 16, 700, "Arial");
    AddGraph(Title);
    Title->SetPosition(Margin, std::floor((barHeight - Title->Size.y) / 2), ClipDepth);

    PageArea area;
    area.Left = Margin;
    area.Top = barHeight + Margin;
    area.Width = width - 2 * Margin;
    area.Height = LogicalHeight - area.Top - Margin;
    // Made as large as the window because SetHover later sizes it down to the hovered cell.
    Highlight = SolidBitmap(LogicalWidth, LogicalHeight, HighlightColour);
    Highlight->SetVisible(false);
    Highlight->SetPosition(0, 0, HighlightDepth);
    AddGraph(Highlight);

    Found = FindAssets(Folder);
    std::vector<CellSize> sizes;
    for (const Asset& a : Found) {
        AssetInfo info = Inspect(a);
        CellSize s;
        s.TextWidth = std::min<double>(TextWidth(info.Label, NameFont), area.Width);
        s.TextHeight = TextHeight(info.Label, NameFont);
        // Leaves room for the name line, so that a tall picture is cut and its name still fits on
        // the page.
        const double maxPictureHeight = std::max(0.0, area.Height - s.TextHeight - area.TextGap);
        // A single frame needs no still beside the playing clip. The last still has no gap after
        // it, so one FrameGap is given back. With an area 980 wide and frames 60 wide, room is 912
        // and 912 / 64 gives 14 stills, making a strip of 60 + 8 + 14 * 64 = 964. A clip too wide
        // for any still makes room negative, which the clamp turns into 0.
        if (info.Frames > 1 && info.Width > 0) {
            const double room = area.Width - info.Width - LiveGap + FrameGap;
            info.StillFrames = std::clamp(static_cast<std::int32_t>(room / (info.Width + FrameGap)),
                                          0, info.Frames);
        }
        const double strip =
            info.Width + (info.StillFrames > 0 ? LiveGap - FrameGap : 0) +
            info.StillFrames * (info.Width + FrameGap);
        info.ShownWidth = s.PictureWidth = std::min(area.Width, strip);
        info.ShownHeight = s.PictureHeight = std::min(info.Height, maxPictureHeight);
        sizes.push_back(s);
        Infos.push_back(std::move(info));
    }
    Places = FlowLayout(sizes, area);
    ShowPage(0);
    return OWindow::OnCreate();
}

bool OGalleryWindow::OnClose() {
    EngineGuard guard(EngineLock());
    PageGraphs.clear();  // the base releases every graph of the window
    Report("ticks %u longest-gap %u", AcceptedTicks, LongestTickGap);
    return OWindow::OnClose();
}

void OGalleryWindow::ReleasePage() {
    // Clones first: a clip's source goes only after its last clone.
    for (auto it = PageGraphs.rbegin(); it != PageGraphs.rend(); ++it)
        if (IsLiveGraph(*it)) (*it)->Release();
    PageGraphs.clear();
}

// Expects the previous page to be released already. An asset that failed to load gets only its
// name line.
void OGalleryWindow::BuildCell(std::size_t index) {
    const Asset& asset = Found[index];
    const AssetInfo& info = Infos[index];
    const CellPlace& place = Places[index];
    Report("cell %d %.0f %.0f %.0f %.0f picture %.0f %.0f %.0f %.0f %s", place.Page, place.Left,
           place.Top, place.Width, place.Height, place.PictureX, place.PictureY, info.ShownWidth,
           info.ShownHeight, asset.Name.c_str());

    if (info.Loaded && !asset.IsClip) {
        auto* bitmap = new OBitmap();
        bitmap->LoadFile(asset.Path.c_str());
        // Pictures larger than a page are cut at the page's edge.
        bitmap->SetSize(info.ShownWidth, info.ShownHeight, 0);
        bitmap->SetPosition(place.PictureX, place.PictureY, ClipDepth);
        AddGraph(bitmap);
        PageGraphs.push_back(bitmap);
    } else if (info.Loaded) {
        auto* live = new OClip();
        live->LoadFile(asset.Path.c_str());
        live->SetPosition(place.PictureX, place.PictureY, ClipDepth);
        // Pushed before its stills, because ReleasePage walks the list backwards and must reach
        // the clones first.
        PageGraphs.push_back(live);
        // From a picture at 10 with frames 60 wide, the stills start at 82, 146 and 210.
        double x = place.PictureX + info.Width + LiveGap;
        for (std::int32_t i = 0; i < info.StillFrames; ++i, x += info.Width + FrameGap) {
            auto* still = dynamic_cast<OClip*>(live->Clone());
            // A failed clone ends the stills, but the playing clip and the name are still added.
            if (!still) break;
            still->StopAtFrame(i, true);
            still->SetPosition(x, place.PictureY, ClipDepth);
            AddGraph(still);
            PageGraphs.push_back(still);
            Report("frame %d %.0f %.0f %s", i, x, place.PictureY, asset.Name.c_str());
        }
        AddGraph(live);
    }

    auto* name = new OText(info.Label);
    name->SetFontSpec(NameFont);
    AddGraph(name);
    name->SetPosition(place.TextX, place.TextY, ClipDepth);
    PageGraphs.push_back(name);
    // Reports the size of the text as made, not the measured size the layout used.
    Report("text %.0f %.0f %.0f %.0f %s", place.TextX, place.TextY, name->Size.x, name->Size.y,
           asset.Name.c_str());
}

void OGalleryWindow::ShowPage(int page) {
    EngineGuard guard(EngineLock());
    const int pages = Pages();
    // Pages is at least 1, so the range is valid even with no files. Callers may step past either
    // end: from page 0, -1 becomes 0 and the next test returns.
    page = std::clamp(page, 0, pages - 1);
    // The list is still empty on the first call, which lets page 0 be built although Page already
    // equals 0.
    if (page == Page && !PageGraphs.empty()) return;
    // Must come before Page changes, since the hovered index belongs to the page being left.
    SetHover(-1);
    ReleasePage();
    Page = page;
    for (std::size_t i = 0; i < Places.size(); ++i)
        if (Places[i].Page == page) BuildCell(i);
    char title[512];
    // A folder path too long for the buffer cuts the title short. Pages count from 0 inside and
    // from 1 here and in the page report.
    std::snprintf(title, sizeof title, "%s  -  page %d of %d  (%zu files; Left/Right, Esc)",
                  Folder.c_str(), page + 1, pages, Found.size());
    Title->SetText(title);
    Report("page %d %d", page + 1, pages);
}

void OGalleryWindow::SetHover(int cell) {
    if (cell == HoveredCell) return;
    HoveredCell = cell;
    // Hidden while it moves, so that it is not shown with the old size at the new place.
    Highlight->SetVisible(false);
    if (cell >= 0) {
        const CellPlace& p = Places[static_cast<std::size_t>(cell)];
        // Reaches 4 beyond the box on each side, well inside the gap of 16 between cells: a box at
        // 10, 46 of 60 by 80 gives 6, 42 and 68 by 88.
        Highlight->SetPosition(p.Left - 4, p.Top - 4, HighlightDepth);
        Highlight->SetSize(p.Width + 8, p.Height + 8, 0);
        Highlight->SetVisible(true);
    }
    // Leaving all cells is timed as well. A second change before the next accepted tick replaces
    // the first, so only the last is reported.
    HoverChangedAt = platform::NowMs();
    HoverPending = true;
}

void OGalleryWindow::OnMouseMove(int x, int y) {
    EngineGuard guard(EngineLock());
    OWindow::OnMouseMove(x, y);
    int cell = -1;
    for (std::size_t i = 0; i < Places.size(); ++i) {
        const CellPlace& p = Places[i];
        // Places holds the cells of all pages, which reuse the same coordinates, so the page must
        // match too. The right and bottom edges are excluded, and a pointer in a gap leaves -1.
        if (p.Page == Page && x >= p.Left && x < p.Left + p.Width && y >= p.Top &&
            y < p.Top + p.Height)
            cell = static_cast<int>(i);
    }
    SetHover(cell);
}

void OGalleryWindow::OnTick(std::uint32_t now) {
    EngineGuard guard(EngineLock());
    OWindow::OnTick(now);
    // The base class's LastTick tells whether it accepted this tick. The second test keeps a
    // repeated time from being counted twice.
    if (LastTick == now && now != PreviousTick) {
        // The first tick has no predecessor to measure from. Unsigned subtraction keeps the gap
        // right when the millisecond counter wraps.
        if (AcceptedTicks > 0) LongestTickGap = std::max(LongestTickGap, now - PreviousTick);
        ++AcceptedTicks;
        PreviousTick = now;
    }
    // LastTick == now: the tick was accepted, so its redraw has presented
    // every change made before it.
    if (HoverPending && LastTick == now) {
        HoverPending = false;
        Report("hover %d %u", HoveredCell, platform::NowMs() - HoverChangedAt);
    }
}

void OGalleryWindow::OnKeyDown(std::uint32_t key, int x, int y) {
    EngineGuard guard(EngineLock());
    if (key == platform::KeyEscape) {
        Close();
    } else if (key == platform::KeyLeft) {
        ShowPage(Page - 1);
    } else if (key == platform::KeyRight) {
        ShowPage(Page + 1);
    }
    OWindow::OnKeyDown(key, x, y);
}

// Takes no lock itself, as ShowPage does so. Close comes last, and nothing in the window is
// touched after it.
void OGalleryWindow::OnCommand(OControl* sender, std::uint16_t code) {
    if (code != OControl::NotifyClick) return;
    if (sender == PreviousButton) ShowPage(Page - 1);
    if (sender == NextButton) ShowPage(Page + 1);
    if (sender == CloseButton) Close();
}

}  // namespace brixel::gallery

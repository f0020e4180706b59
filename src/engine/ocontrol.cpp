#include "engine/ocontrol.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/artfolder.h"
#include "engine/obitmap.h"
#include "engine/otext.h"
#include "engine/owindow.h"
#include "platform/platform.h"

namespace brixel {

// Controls lie in front of graphs at depth 0.
OControl::OControl() { Relative.z = -1.0; Absolute.z = -1.0; }

OControl::~OControl() = default;

void OControl::Unload() {
    OGroup::Unload();
    HoverSound.clear();
    ClickSound.clear();
}

bool OControl::Holds(const OControl* c) const {
    for (const OGraph* g = c; IsLiveGraph(g); g = g->Parent)
        if (g == this) return true;
    return false;
}

// The caller must release copy when ok comes back false; the pairs are then empty. Unloading first
// removes the children that the copy's constructor built, which would otherwise come before the
// cloned ones.
std::vector<std::pair<OGraph*, OGraph*>> OControl::CopyControlInto(OControl* copy, bool& ok) {
    std::vector<std::pair<OGraph*, OGraph*>> pairs;
    copy->Unload();
    ok = CloneInto(copy);
    if (!ok) return pairs;
    auto* source = dynamic_cast<OControl*>(copy->Source);
    if (!source) source = this;
    copy->FrameRate = source->FrameRate;
    // Walks a snapshot of the list, so a change to Frames during cloning cannot upset the loop. A
    // child that is dead or cannot be cloned is left out of both copy and pairs.
    for (OGraph* g : std::vector<OGraph*>(source->Frames)) {
        if (!IsLiveGraph(g)) continue;
        OGraph* child = g->Clone();
        if (!child) continue;
        copy->AddChild(child);
        pairs.emplace_back(g, child);
    }
    copy->Current = source->Current;
    copy->HoverSound = source->HoverSound;
    copy->ClickSound = source->ClickSound;
    copy->Focusable = source->Focusable;
    return pairs;
}

OGraph* OControl::Clone() {
    auto* copy = new OControl();
    bool ok = false;
    CopyControlInto(copy, ok);
    if (!ok) {
        copy->Release();
        return nullptr;
    }
    return copy;
}

void OControl::SetVisible(bool visible) {
    const bool wasVisible = Visible;
    OGroup::SetVisible(visible);
    // A hidden control can neither hold the pointer nor the keyboard; the
    // capture and focus of other controls are left alone. A closing window
    // drops both anyway and must not hear of it through OnCommand.
    if (wasVisible && !visible && Window && !Window->Closing) {
        // Holds also matches controls inside this one, so hiding a panel takes the pointer from a
        // button in it. Window is tested again for the focus, as the capture call may have changed
        // it.
        if (Holds(Window->CaptureControl)) Window->SetCaptureControl(nullptr);
        if (Window && Holds(Window->FocusControl)) Window->SetFocusControl(nullptr);
    }
}

void OControl::SetSounds(const char* hoverFile, const char* clickFile) {
    HoverSound = hoverFile ? hoverFile : "";
    ClickSound = clickFile ? clickFile : "";
}

bool OControl::HitTest(int x, int y) {
    return Visible && x >= 0 && x < Size.x && y >= 0 && y < Size.y;
}

void OControl::SetCaption(const std::string&) {}

std::string OControl::GetCaption() { return {}; }

// The exclusive or leaves just the bits that differ. Letting the mouse button go over a captured
// control takes State from 19 to 17, so changed is 2 and release is followed by click. If the
// pointer was dragged off first, State goes from 18 to 16 and only release is sent.
void OControl::UpdateState() {
    if (Window && State != LastState) {
        // The new look goes on screen before any handler runs.
        Window->Redraw();
        const std::uint32_t now = State;
        const std::uint32_t changed = now ^ LastState;
        // Taken before notifying: a handler that changes the state again
        // (hiding or refocusing this control) notifies only its own changes.
        LastState = now;
        // A handler may destroy the control, so liveness is tested before each notification and
        // the remaining ones are dropped.
        auto send = [this](std::uint16_t code) {
            if (!IsLiveGraph(this)) return;
            Notify(this, code);
        };
        if (changed & StateHover) send(now & StateHover ? NotifyEnter : NotifyLeave);
        if (changed & StateMousePressed) {
            if (now & StateMousePressed) {
                send(NotifyPress);
            } else {
                send(NotifyRelease);
                if (now & StateHover) send(NotifyClick);
            }
        }
        if (changed & StateEnterPressed) {
            if (now & StateEnterPressed) {
                send(NotifyEnterKeyDown);
            } else {
                send(NotifyEnterKeyUp);
                // OnFocusChanged clears the Enter bit together with the focus bit, so losing the
                // focus while Enter is down sends the key-up without a click.
                if (now & StateFocused) send(NotifyClick);
            }
        }
        if (changed & StateFocused) send(now & StateFocused ? NotifyFocus : NotifyUnfocus);
        if (changed & StateCaptured) send(now & StateCaptured ? NotifyCapture : NotifyUncapture);
        return;
    }
    // Without a window nobody is told, but LastState still catches up, so these changes are not
    // reported later.
    LastState = State;
}

// Losing the capture ends hover and press together. From 19 the state falls to 0, which sends
// leave, release and uncapture, but no click, since the hover bit is gone too. Focus is kept.
void OControl::OnCaptureChanged(OControl* control) {
    if (control == this)
        State |= StateCaptured;
    else
        State &= ~(StateHover | StateMousePressed | StateEnterPressed | StateCaptured);
    UpdateState();
}

void OControl::OnMouseMove(int x, int y) {
    if (HitTest(x, y)) {
        // Holding the pointer is how the control hears it leave.
        if (!(State & (StateHover | StateMousePressed)) && Window) Window->SetCaptureControl(this);
        if (Window && !(State & StateFocused) && Focusable) Window->SetFocusControl(this);
        State |= StateHover;
    } else {
        State &= ~StateHover;
        // While the mouse button is held the capture stays, so a press can be dragged out and back
        // in and still end in a click.
        if (!(State & StateMousePressed) && Window) Window->SetCaptureControl(nullptr);
    }
    if (IsLiveGraph(this)) UpdateState();
}

void OControl::OnFocusChanged(OControl* control) {
    if (control == this)
        State |= StateFocused;
    else
        State &= ~(StateFocused | StateEnterPressed);
    UpdateState();
}

void OControl::OnKeyDown(std::uint32_t key, int, int) {
    switch (key) {
        case platform::KeyLeftButton:
            State |= StateMousePressed;
            if (Window) {
                if (Focusable) Window->SetFocusControl(this);
                if (Window) Window->SetCaptureControl(this);
            }
            break;
        case platform::KeyTab:
            if (Window) Window->FocusByTab();
            break;
        // Space presses a focused control as Enter does.
        case platform::KeyReturn:
        case platform::KeySpace: State |= StateEnterPressed; break;
        default: break;
    }
    if (IsLiveGraph(this)) UpdateState();
}

void OControl::OnKeyUp(std::uint32_t key, int, int) {
    if (key == platform::KeyLeftButton) State &= ~StateMousePressed;
    if (key == platform::KeyReturn || key == platform::KeySpace) State &= ~StateEnterPressed;
    UpdateState();
}

void OControl::OnChar(std::uint8_t) {}

// Each control on the way up plays its own sounds, so one click can sound for both a button and
// the panel around it.
void OControl::Notify(OControl* sender, std::uint16_t code) {
    if (code == NotifyEnter && !HoverSound.empty()) PlayWaveFromDataFolders(HoverSound);
    if (code == NotifyClick && !ClickSound.empty()) PlayWaveFromDataFolders(ClickSound);
    if (IsLiveGraph(Parent)) {
        // A parent that is not a control ends the notification.
        if (auto* control = dynamic_cast<OControl*>(Parent)) control->Notify(sender, code);
        return;
    }
    if (Window) Window->OnCommand(sender, code);
}

// ---------------------------------------------------------------------------
// OButton

namespace {

// A new state clip of clones of art frames from..to-1 (or of frame `from`
// alone when the range is empty), at the art's frame rate; nullptr when no
// frame could be cloned.
OClip* CutStateClip(OClip* art, std::int32_t from, std::int32_t to) {
    // The caller owns the result until it hands it to AddChild. An empty range such as 1 to 1
    // becomes 1 to 2 and gives frame 1; a range past the end stops at the last frame.
    auto* clip = new OClip();
    clip->FrameRate = art->FrameRate;
    if (to <= from) to = from + 1;
    for (std::int32_t i = from; i < to && i < static_cast<std::int32_t>(art->Frames.size()); ++i) {
        OGraph* frame = art->Frames[static_cast<std::size_t>(i)];
        if (!IsLiveGraph(frame)) continue;
        if (OGraph* copy = frame->Clone()) clip->AddChild(copy);
    }
    if (clip->Count == 0) {
        clip->Release();
        return nullptr;
    }
    return clip;
}

// Loads a clip file; on failure the clip is left empty.
bool LoadOrEmpty(OClip* clip, const char* name) {
    if (name && clip->LoadFile(name)) return true;
    clip->Unload();
    return false;
}

// The frames of the last load of each button art file. Buttons clone their
// looks from a load and release it; each clone holds a share of its frame,
// which so outlives the load while a button shows it. A later button of the
// same file takes those frames again instead of decoding the file once more,
// so that the buttons of one look hold one copy of its pixels. A frame is
// taken only while it is the same live graph (its serial number), never a
// later graph at a freed frame's address, and only while the file is the
// one that was loaded (its size and time of change).
struct ArtKey {
    std::string Path;
    std::uintmax_t Size = 0;
    std::filesystem::file_time_type Changed{};

    bool operator==(const ArtKey&) const = default;
};

struct LoadedArt {
    ArtKey Key;
    std::int32_t FrameRate = 0;
    std::vector<std::pair<OGraph*, std::uint64_t>> Frames;  // a frame and its Serial
};

struct ArtShelf {
    std::mutex Lock;
    std::vector<LoadedArt> List;
};

// Never destroyed: buttons may be made and released while the process's
// static objects are torn down.
ArtShelf& Shelf() {
    static auto& shelf = *new ArtShelf;
    return shelf;
}

// The file an art name stands for; false when there is none.
bool KeyOf(const char* name, ArtKey& key) {
    key.Path = ResolveDataPath(name);
    if (key.Path.empty()) return false;
    std::error_code error;
    const auto path = platform::FilePath(key.Path);
    key.Size = std::filesystem::file_size(path, error);
    if (error) return false;
    key.Changed = std::filesystem::last_write_time(path, error);
    return !error;
}

// Gives the frames of an earlier load of the file to the empty clip `art`,
// as a load of the file would; false when there is none whose frames all
// live and belong to no other clip.
bool TakeLoadedArt(OClip* art, const ArtKey& key) {
    ArtShelf& shelf = Shelf();
    std::lock_guard lock(shelf.Lock);
    for (const LoadedArt& loaded : shelf.List) {
        if (!(loaded.Key == key)) continue;
        for (const auto& [frame, serial] : loaded.Frames)
            if (!IsLiveGraph(frame) || frame->Serial != serial || frame->IsDestroying() ||
                IsLiveGraph(frame->Parent))
                return false;
        art->FrameRate = loaded.FrameRate;
        for (const auto& entry : loaded.Frames) art->AddChild(entry.first);
        return true;
    }
    return false;
}

void KeepLoadedArt(const OClip* art, const ArtKey& key) {
    LoadedArt loaded{key, art->FrameRate, {}};
    for (OGraph* frame : art->Frames) {
        if (!IsLiveGraph(frame)) return;
        loaded.Frames.emplace_back(frame, frame->Serial);
    }
    ArtShelf& shelf = Shelf();
    std::lock_guard lock(shelf.Lock);
    for (LoadedArt& entry : shelf.List)
        if (entry.Key.Path == key.Path) {
            entry = std::move(loaded);
            return;
        }
    shelf.List.push_back(std::move(loaded));
}

// LoadOrEmpty for button art, sharing the frames of an earlier load.
bool LoadArt(OClip* art, const char* name) {
    ArtKey key;
    if (!name || !KeyOf(name, key)) return LoadOrEmpty(art, name);
    if (TakeLoadedArt(art, key)) return true;
    if (!LoadOrEmpty(art, name)) return false;
    KeepLoadedArt(art, key);
    return true;
}

}  // namespace

OButton::OButton(std::string_view caption, const char* artFile, std::int32_t normalFrame,
                 std::int32_t hoverFrame, std::int32_t pressedFrame, bool focusable,
                 const char* defaultFile) {
    Focusable = focusable;
    auto* art = new OClip();
    if (!LoadArt(art, artFile)) LoadArt(art, defaultFile);
    const auto f = static_cast<std::int32_t>(art->Frames.size());
    std::int32_t n = normalFrame, h = hoverFrame, p = pressedFrame;
    if (f < 3 || p >= f) p = f - 1;
    if (f < 2 || h >= f) h = f - 1;
    if (f < 1 || n >= f) n = f - 1;
    // Negative first frames are not a range of the art; they count as 0.
    if (n < 0) n = 0;
    if (h < 0) h = 0;
    if (p < 0) p = 0;
    if (f > 0) {
        NormalClip = CutStateClip(art, n, h);
        HoverClip = CutStateClip(art, h, p);
        PressedClip = CutStateClip(art, p, f);
        for (OClip* clip : {NormalClip, HoverClip, PressedClip}) {
            if (!clip) continue;
            clip->SetVisible(clip == NormalClip);
            AddChild(clip);
        }
    }
    art->Release();
    AddCaption(caption, 20);
}

// All three clips are made here even if they stay empty, while the art form leaves a missing look
// as nullptr. UpdateState treats both alike.
OButton::OButton(std::string_view caption, const char* normalFile, const char* hoverFile,
                 const char* pressedFile, bool focusable, const char* defaultFile) {
    Focusable = focusable;
    auto* art = new OClip();
    LoadOrEmpty(art, defaultFile);
    const auto f = static_cast<std::int32_t>(art->Frames.size());
    // A clone of default frame `want`, or of the highest frame below it.
    auto defaultFrame = [art, f](std::int32_t want) -> OGraph* {
        if (f == 0) return nullptr;
        OGraph* frame = art->Frames[static_cast<std::size_t>(std::min(want, f - 1))];
        return IsLiveGraph(frame) ? frame->Clone() : nullptr;
    };

    NormalClip = new OClip();
    if (!LoadOrEmpty(NormalClip, normalFile) && f > 0)
        if (OGraph* frame = defaultFrame(0)) NormalClip->AddChild(frame);
    AddChild(NormalClip);

    HoverClip = new OClip();
    if (hoverFile && !LoadOrEmpty(HoverClip, hoverFile) && f > 0)
        if (OGraph* frame = defaultFrame(1)) HoverClip->AddChild(frame);
    HoverClip->SetVisible(false);
    AddChild(HoverClip);

    PressedClip = new OClip();
    if (pressedFile && !LoadOrEmpty(PressedClip, pressedFile) && f > 0)
        if (OGraph* frame = defaultFrame(2)) PressedClip->AddChild(frame);
    PressedClip->SetVisible(false);
    AddChild(PressedClip);

    art->Release();
    AddCaption(caption, 24);
}

void OButton::AddCaption(std::string_view caption, std::int32_t fontHeight) {
    // Must come before AddChild, which grows a clip to fit its new child.
    SaveGeometry();
    Caption = new OText(caption);
    Caption->AutoSize = true;
    Caption->Alignment = AlignCentre;
    Caption->AnchorMode = true;
    Caption->AnchorX = Size.x / 2;
    Caption->AnchorY = Size.y / 2;
    Caption->SetFont(Caption->Font.Colour, fontHeight, 400, nullptr);
    AddChild(Caption);
    Caption->SetVisible(true);
    // A wide caption must not enlarge the button.
    RestoreGeometry();
    if (Size.x <= 0 || Size.y <= 0) SetSize(60, 30, 0);
    Caption->Realign();
    UpdateState();
}

OButton::~OButton() { DropFocusRing(); }

void OButton::DropFocusRing() {
    if (IsLiveGraph(FocusRing)) FocusRing->Release();
    FocusRing = nullptr;
    RingShape = nullptr;
}

void OButton::Unload() {
    DropFocusRing();
    NormalClip = nullptr;
    HoverClip = nullptr;
    PressedClip = nullptr;
    Caption = nullptr;
    OControl::Unload();
}

std::vector<std::pair<OGraph*, OGraph*>> OButton::CopyButtonInto(OButton* copy, bool& ok) {
    auto pairs = CopyControlInto(copy, ok);
    if (!ok) return pairs;
    auto* source = dynamic_cast<OButton*>(copy->Source);
    if (!source) source = this;
    for (const auto& [from, to] : pairs) {
        if (from == source->NormalClip) copy->NormalClip = dynamic_cast<OClip*>(to);
        if (from == source->HoverClip) copy->HoverClip = dynamic_cast<OClip*>(to);
        if (from == source->PressedClip) copy->PressedClip = dynamic_cast<OClip*>(to);
        if (from == source->Caption) copy->Caption = dynamic_cast<OText*>(to);
    }
    // The clips and caption were copied with their faded look.
    copy->available_ = source->available_;
    copy->availableColour_ = source->availableColour_;
    return pairs;
}

OGraph* OButton::Clone() {
    auto* copy = new OButton(GetCaption(), nullptr, "", "", true, "CLP\\def_btn.clp");
    bool ok = false;
    CopyButtonInto(copy, ok);
    if (!ok) {
        copy->Release();
        return nullptr;
    }
    return copy;
}

void OButton::ReportArea(OGraph*, bool, ORECT*) {
    // The scene holds the button as one unit: any change of a part re-enters
    // the whole button, which draws its visible parts in order.
    if (!Visible) return;
    bool anyVisible = false;
    for (OGraph* g : Frames) anyVisible |= IsLiveGraph(g) && g->Visible;
    OGraph::ReportArea(this, true, nullptr);
    if (anyVisible) OGraph::ReportArea(this, false, nullptr);
}

void OButton::ShowLook() {
    const bool hover = State & StateHover, pressed = State & StateMousePressed;
    OClip* look = NormalClip;
    if (!available_) {
        // Unavailable: the normal look, whatever the pointer or focus does.
    } else if ((pressed && hover) || (State & StateEnterPressed)) {
        look = PressedClip;
    } else if (hover && !pressed) {
        look = HoverClip;
    }
    if (IsLiveGraph(look) && look->Count > 0) {
        for (OClip* other : {NormalClip, HoverClip, PressedClip})
            if (other != look && IsLiveGraph(other)) other->SetVisible(false);
        look->GoToFrame(0, true);
        look->SetVisible(true);
    }
}

void OButton::UpdateState() {
    if (State == LastState || !Window) return;
    ShowLook();
    ReportArea(this, false, nullptr);
    OControl::UpdateState();
}

namespace {

// The frame of the look a button shows: the current frame of its visible
// state clip, or nullptr when that is not a bitmap.
const OBitmap* ShownFrame(const OButton& b) {
    for (const OClip* clip : {b.PressedClip, b.HoverClip, b.NormalClip}) {
        if (!IsLiveGraph(clip) || !clip->Visible || clip->Frames.empty()) continue;
        const auto last = static_cast<std::int32_t>(clip->Frames.size()) - 1;
        const OGraph* frame = clip->Frames[static_cast<std::size_t>(std::clamp(clip->Current, 0, last))];
        return IsLiveGraph(frame) ? dynamic_cast<const OBitmap*>(frame) : nullptr;
    }
    return nullptr;
}

// A top-down w x h canvas keyed on black, holding the ring of the shape: the
// shape's pixels at a distance of 3 to 5 pixels from the nearest pixel
// outside it. The shape is the 24-bit content's pixels other than `key`, or
// the whole canvas without content.
OBitmap* BuildFocusRing(const BitmapData* shape, std::uint32_t key, int w, int h) {
    key &= 0xFFFFFF;
    auto inside = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return false;
        if (!shape) return true;
        const int row = shape->Height > 0 ? h - 1 - y : y;
        const std::uint8_t* p =
            shape->Pixels.data() + static_cast<std::size_t>(row) * shape->Stride + 3 * x;
        return (p[0] | (p[1] << 8) | (p[2] << 16)) != static_cast<int>(key);
    };
    constexpr int kInner = 3, kOuter = 5;
    auto* ring = new OBitmap();
    ring->CreateBlank(w, -h);
    BitmapData* data = ring->MutableData();
    if (!data || data->Pixels.empty()) return ring;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!inside(x, y)) continue;
            int nearest = kOuter * kOuter;  // squared distance to the outside
            for (int dy = 1 - kOuter; dy < kOuter; ++dy)
                for (int dx = 1 - kOuter; dx < kOuter; ++dx)
                    if (dx * dx + dy * dy < nearest && !inside(x + dx, y + dy))
                        nearest = dx * dx + dy * dy;
            if (nearest < kInner * kInner || nearest >= kOuter * kOuter) continue;
            std::uint8_t* p = data->Pixels.data() + static_cast<std::size_t>(y) * data->Stride + 3 * x;
            p[0] = OButton::FocusRingColour & 0xFF;
            p[1] = (OButton::FocusRingColour >> 8) & 0xFF;
            p[2] = (OButton::FocusRingColour >> 16) & 0xFF;
        }
    }
    ring->ColourKey = 0;
    return ring;
}

}  // namespace

void OButton::Draw(ORECT* clip) {
    OGroup::Draw(clip);
    if ((State & StateFocused) && DrawsFocusRing && available_ && Visible && Window && ParentVisible())
        DrawFocusRing(clip);
}

void OButton::DrawFocusRing(ORECT* clip) {
    const OBitmap* frame = ShownFrame(*this);
    const BitmapData* content = frame ? frame->Data() : nullptr;
    if (content && (content->BitCount != 24 || content->Pixels.empty())) content = nullptr;
    const int w = content ? std::abs(content->Width) : static_cast<int>(Size.x);
    const int h = content ? std::abs(content->Height) : static_cast<int>(Size.y);
    if (w <= 0 || h <= 0) return;
    const void* shape = content ? static_cast<const void*>(content) : this;
    const BitmapData* built = IsLiveGraph(FocusRing) ? FocusRing->Data() : nullptr;
    if (shape != RingShape || !built || built->Width != w || -built->Height != h) {
        DropFocusRing();
        FocusRing = BuildFocusRing(content, frame ? frame->ColourKey : 0, w, h);
        RingShape = shape;
    }
    const int left = RoundPixel(frame ? frame->Absolute.x : Absolute.x);
    const int top = RoundPixel(frame ? frame->Absolute.y : Absolute.y);
    int l = left, t = top, r = left + w, b = top + h;
    if (clip) {
        l = std::max(l, RoundPixel(clip->left));
        t = std::max(t, RoundPixel(clip->top));
        r = std::min(r, RoundPixel(clip->right));
        b = std::min(b, RoundPixel(clip->bottom));
    }
    if (r <= l || b <= t) return;
    Window->BlitBitmap(FocusRing, l, t, r - l, b - t, l - left, t - top, r - l, b - t);
}

void OButton::SetAvailable(bool available) {
    if (available == available_) return;
    available_ = available;
    for (OClip* clip : {NormalClip, HoverClip, PressedClip})
        if (IsLiveGraph(clip)) clip->SetTransparency(available ? 0 : UnavailableFade);
    if (IsLiveGraph(Caption)) {
        FontSpec font = Caption->Font;
        if (available) {
            font.Colour = availableColour_;
        } else {
            // Two thirds of the way from the caption's colour to a mid grey.
            availableColour_ = font.Colour;
            std::uint32_t grey = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const std::uint32_t c = (font.Colour >> shift) & 0xFF;
                grey |= ((c + 2 * 0xA8) / 3) << shift;
            }
            font.Colour = grey;
        }
        Caption->SetFontSpec(font);
    }
    if (!Window) return;
    ShowLook();
    ReportArea(this, false, nullptr);
}

void OButton::SetCaption(const std::string& text) {
    if (IsLiveGraph(Caption)) Caption->SetText(text);
}

std::string OButton::GetCaption() {
    return IsLiveGraph(Caption) ? Caption->GetText() : std::string();
}

}  // namespace brixel

/*
 * Turns a button into a one-line text field: the button's caption holds the text, and an extra
 * child clip, the caret, is laid over it at CaretIndex. Key and character input edit the caption's
 * text and move the caret through SetCaretPos, which also scrolls the caption to keep the caret in
 * view. Area reports from the caption lead back into BuildCaret, so PlacingCaret guards against
 * recursion. CaretDirty carries each caret move to UpdateState, which restarts the blink even when
 * no state bit changed.
 */
#include "engine/oedit.h"

#include <algorithm>
#include <string>

#include "engine/obitmap.h"
#include "engine/otext.h"
#include "engine/owindow.h"
#include "platform/platform.h"

namespace brixel {
namespace {

constexpr std::int32_t kCaretWidth = 3;
constexpr std::int32_t kCaretRate = 2;  // frames a second: half a second on, half off

// The clip starts hidden and without frames, because the height of the bar is known only once the
// caption has been measured; BuildCaret fills it.
OClip* NewCaretClip() {
    auto* clip = new OClip();
    clip->FrameRate = kCaretRate;
    clip->SetVisible(false);
    return clip;
}

}  // namespace

// The caret is added last, after the children made by the button constructor. BuildCaret and Clone
// count on it being the fifth child, index 4.
OEdit::OEdit(std::string_view caption, const char* artFile, std::int32_t normalFrame,
             std::int32_t hoverFrame, std::int32_t pressedFrame, bool focusable,
             const char* defaultFile)
    : OButton(caption, artFile, normalFrame, hoverFrame, pressedFrame, focusable, defaultFile) {
    DrawsFocusRing = false;
    Caption->AnchorMode = true;
    Caption->Alignment = AlignLeft | AlignTop | AlignBottom;
    Caption->AnchorX = 1.0;
    Caption->AnchorY = Size.y / 2;
    // The box keeps a fixed size, so longer text scrolls inside it instead of widening it.
    Caption->AutoSize = false;
    Caption->SetSize(Size.x - 2, Size.y - 2, 0);
    Caption->Realign();
    CaretIndex = 0;
    CaretDirty = true;
    CaretClip = NewCaretClip();
    AddChild(CaretClip);
}

OEdit::~OEdit() = default;

void OEdit::Unload() {
    // The child list owns the clip, so the reference is dropped before the base class unloads the
    // children.
    CaretClip = nullptr;
    OButton::Unload();
}

OGraph* OEdit::Clone() {
    auto* copy = new OEdit("", nullptr, 0, 0, 0, true, "CLP\\def_edit.clp");
    bool ok = false;
    CopyButtonInto(copy, ok);
    if (!ok) {
        copy->Release();
        return nullptr;
    }
    // Children are cloned in order, so the source's caret arrives at index 4. If that child is
    // absent or not a clip, a new caret is added below.
    if (copy->Frames.size() >= 5) {
        copy->CaretClip = dynamic_cast<OClip*>(copy->Frames[4]);
    }
    if (!copy->CaretClip) {
        copy->CaretClip = NewCaretClip();
        copy->AddChild(copy->CaretClip);
    }
    copy->CaretClip->SetVisible(false);
    return copy;
}

void OEdit::BuildCaret() {
    if (IsDestroying() || !IsLiveGraph(CaretClip) || CaretClip->IsDestroying() ||
        Frames.size() < 5 || !IsLiveGraph(Caption) || Caption->MeasuredHeight < 1 ||
        Caption->Size.y < 1)
        return;
    // Placing the caret scrolls the caption, which reports again; the outer
    // placement finishes the job.
    if (PlacingCaret) return;
    PlacingCaret = true;
    // The bar is as tall as the text but never taller than the box: text of 16 in a box of 28
    // gives 16. An unchanged height keeps the existing frames and only places the caret again.
    const double h = std::min(Caption->MeasuredHeight, Caption->Size.y);
    if (CaretClip->Size.y != h) {
        CaretClip->Unload();
        auto* bar = new OBitmap();
        bar->CreateBlank(kCaretWidth, h);
        bar->ColourKey = 1;  // the canvas is black: every pixel is drawn
        CaretClip->AddChild(bar);
        if (OGraph* gap = bar->Clone()) {
            gap->ColourKey = 0;  // every pixel is the key: nothing is drawn
            CaretClip->AddChild(gap);
        }
        CaretClip->SetSize(bar->Size.x, bar->Size.y, 0);
    }
    SetCaretPos(CaretIndex);
    PlacingCaret = false;
}

// The index names a gap between characters, from 0 to the text length inclusive; other values are
// clamped, so callers may pass one step too far.
void OEdit::SetCaretPos(std::int32_t index) {
    if (!IsLiveGraph(Caption)) return;
    const auto length = static_cast<std::int32_t>(Caption->GetText().size());
    const std::int32_t first = Caption->GetFirstVisible();
    const std::int32_t lastVisible = Caption->LastFullyVisible();
    // The earlier value is put back rather than false, since BuildCaret calls this with the flag
    // already set and still needs it afterwards.
    const bool wasPlacing = PlacingCaret;
    PlacingCaret = true;
    CaretIndex = std::clamp(index, 0, length);
    if (CaretIndex < first) Caption->SetFirstVisible(CaretIndex);
    if (lastVisible < CaretIndex) {
        if (CaretIndex < length) {
            // Scroll right until the caret's character is the last one shown.
            Caption->SetFirstVisible(CaretIndex + first - lastVisible);
        } else if (Caption->CharBounds(length - 1).right >= Caption->Size.x) {
            // Leaves room for the caret after the last character: with first 0, last visible 9 and
            // length 20, the text now starts at 11.
            Caption->SetFirstVisible(first + length - lastVisible);
        }
    }
    PlacingCaret = wasPlacing;
    if (IsLiveGraph(CaretClip)) {
        const ORECT b = Caption->CharBounds(CaretIndex);
        CaretClip->SetPosition(Caption->Relative.x + b.left, Caption->Relative.y + b.top,
                               Caption->Relative.z);
    }
    CaretDirty = true;
}

void OEdit::DeleteAt(std::int32_t index) {
    if (!IsLiveGraph(Caption)) return;
    const std::string& text = Caption->GetText();
    if (index < 0 || index >= static_cast<std::int32_t>(text.size())) return;
    // The caret moves before the text shrinks. Backspace in "abcd" with the caret at 3 passes 2,
    // giving caret 2 and "abd"; Delete passes the caret's own index, so the caret stays.
    if (index < CaretIndex) SetCaretPos(index);
    std::string shorter = Caption->GetText();
    shorter.erase(static_cast<std::size_t>(index), 1);
    Caption->SetText(shorter);
}

void OEdit::SelectAll() {
    if (!IsLiveGraph(Caption)) return;
    const auto length = static_cast<std::int32_t>(Caption->GetText().size());
    SetCaretPos(length);
    Caption->SetSelection(0, length);
}

bool OEdit::DeleteSelection() {
    if (!IsLiveGraph(Caption) || !Caption->HasSelection()) return false;
    const auto length = static_cast<std::int32_t>(Caption->GetText().size());
    // The selection may run in either direction: 4 to 1 in "hello" gives a = 1 and b = 4, leaving
    // "ho" with the caret at 1.
    const std::int32_t a = std::clamp(std::min(Caption->GetSelectionStart(), Caption->GetSelectionEnd()), 0, length);
    const std::int32_t b = std::clamp(std::max(Caption->GetSelectionStart(), Caption->GetSelectionEnd()), 0, length);
    std::string shorter = Caption->GetText();
    shorter.erase(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
    // Index 0 is valid for any length, so the caret cannot lie past the end while the shorter text
    // is set.
    SetCaretPos(0);
    Caption->SetText(shorter);
    SetCaretPos(a);
    return true;
}

void OEdit::OnKeyDown(std::uint32_t key, int x, int y) {
    // Space types a space (OnChar); it does not press the field as it
    // presses a button.
    if (key == platform::KeySpace) return;
    if (IsLiveGraph(Caption)) {
        const bool deleting = key == platform::KeyBack || key == platform::KeyDelete;
        // With a selection, Backspace and Delete remove just that, not a neighbouring character as
        // well.
        if (deleting && DeleteSelection()) {
            OButton::OnKeyDown(key, x, y);
            return;
        }
        if (key == platform::KeyLeftButton || key == platform::KeyEnd || key == platform::KeyHome ||
            key == platform::KeyLeft || key == platform::KeyRight)
            Caption->SetSelection(0, 0);
        const auto length = static_cast<std::int32_t>(Caption->GetText().size());
        switch (key) {
            case platform::KeyLeftButton:
                SetCaretPos(Caption->IndexAtX(x - Caption->Relative.x));
                break;
            case platform::KeyBack: DeleteAt(CaretIndex - 1); break;
            case platform::KeyEnd: SetCaretPos(length); break;
            case platform::KeyHome: SetCaretPos(0); break;
            case platform::KeyLeft: SetCaretPos(CaretIndex - 1); break;
            case platform::KeyRight: SetCaretPos(CaretIndex + 1); break;
            case platform::KeyDelete: DeleteAt(CaretIndex); break;
            default: break;
        }
    }
    OButton::OnKeyDown(key, x, y);
}

void OEdit::OnChar(std::uint8_t character) {
    // Codes below 32 are control characters, such as the 8 that Backspace produces; editing keys
    // are handled in OnKeyDown.
    if (character < 32 || !IsLiveGraph(Caption)) return;
    DeleteSelection();
    const std::string& text = Caption->GetText();
    const std::size_t before = text.size();
    std::string longer = text;
    longer.insert(static_cast<std::size_t>(std::clamp<std::int32_t>(
                      CaretIndex, 0, static_cast<std::int32_t>(before))),
                  1, static_cast<char>(character));
    Caption->SetText(longer);
    // The length was taken after the selection was removed, so the caret advances only if setting
    // the text really changed its length.
    if (Caption->GetText().size() != before) SetCaretPos(CaretIndex + 1);
    CaretDirty = true;
    UpdateState();
}

void OEdit::UpdateState() {
    if (!CaretDirty && (State == LastState || !Window)) return;
    // Cleared before the base call, so a caret move made by a notification handler during that
    // call keeps its own mark.
    CaretDirty = false;
    if (IsLiveGraph(CaretClip)) {
        if (State & StateFocused) {
            CaretClip->GoToFrame(0, true);  // the bar shows at once
            CaretClip->SetVisible(true);
        } else {
            CaretClip->SetVisible(false);
        }
    }
    OButton::UpdateState();
}

void OEdit::ReportArea(OGraph* graph, bool hidden, ORECT* rect) {
    // A change to the caption can alter the text height or position, so the caret is refitted
    // before the report goes on to the button.
    if (graph == Caption && Window) BuildCaret();
    OButton::ReportArea(graph, hidden, rect);
}

}  // namespace brixel

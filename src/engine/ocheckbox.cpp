/*
 * Switches between whole child controls, one per state, kept in Frames and selected by
 * OClip::Current. Mouse and key input is shifted into the current child's coordinates and
 * forwarded. The child's notification comes back through Notify, which passes it on under the
 * check box's name and, for a click, calls SetCheck for the next state. SetCheck hides one child,
 * shows another and hands over focus and capture. When no usable child is current, most handlers
 * fall back to OControl.
 */
#include "engine/ocheckbox.h"

#include <algorithm>
#include <cmath>

#include "engine/otext.h"
#include "engine/owindow.h"

namespace brixel {

OCheckbox::OCheckbox(OControl* first, OControl* second, bool focusable,
                     const char* defaultFile) {
    // The qualifier is needed because the member function Current() hides the inherited index of
    // the same name.
    OClip::Current = 0;
    // Passing one control twice also fails this test, as two states need two separate children.
    if (IsLiveGraph(first) && IsLiveGraph(second) && first != second) {
        first->SetVisible(true);
        second->SetVisible(false);
        AddChild(first);
        AddChild(second);
        Focusable = focusable;
        return;
    }
    Focusable = focusable;
    BuildFromArt("", defaultFile, defaultFile);
}

OCheckbox::OCheckbox(std::string_view caption, const char* artFile, bool focusable,
                     const char* defaultFile) {
    Focusable = focusable;
    OClip::Current = 0;
    BuildFromArt(caption, artFile, defaultFile);
}

OCheckbox::~OCheckbox() = default;

void OCheckbox::BuildFromArt(std::string_view caption, const char* artFile,
                             const char* defaultFile) {
    auto* art = new OClip();
    if (!artFile || !art->LoadFile(artFile)) {
        // A failed load can leave the frames it had already added, so they are cleared before the
        // default file is tried and again if that fails.
        art->Unload();
        if (!defaultFile || !art->LoadFile(defaultFile)) art->Unload();
    }
    const auto f = static_cast<std::int32_t>(art->Frames.size());
    if (f >= 1) {
        for (std::int32_t state = 0; state < 2; ++state) {
            auto* button = new OButton(caption, "", "", "", true, "CLP\\def_btn.clp");
            // Clears what the constructor set up, so that the looks added below take its place.
            // The size is zeroed as well because adding a child only ever enlarges it.
            button->Unload();
            button->SetSize(0, 0, 0);
            // Each look of the state button is one art frame in a clip of its
            // own, so that the button shows and switches its looks.
            OClip* looks[3] = {};
            for (std::int32_t k = 0; k < 3; ++k) {
                // With four art frames, state 0 takes frames 0, 1 and 2, while state 1 computes 3,
                // 4 and 5 and is held to 3, 3 and 3. A single frame serves all six looks.
                OGraph* frame = art->Frames[static_cast<std::size_t>(std::min(3 * state + k, f - 1))];
                OGraph* copy = IsLiveGraph(frame) ? frame->Clone() : nullptr;
                // A frame that cannot be cloned leaves its entry in looks null, and the matching
                // button pointer with it.
                if (!copy) continue;
                auto* clip = new OClip();
                clip->FrameRate = art->FrameRate;
                clip->AddChild(copy);
                clip->SetVisible(k == 0);
                button->AddChild(clip);
                looks[k] = clip;
            }
            button->NormalClip = looks[0];
            button->HoverClip = looks[1];
            button->PressedClip = looks[2];
            button->AddCaption(caption, 24);
            button->SetVisible(state == 0);
            AddChild(button);
        }
    }
    // The buttons hold clones, so the art clip is needed only while they are being built.
    art->Release();
}

// Returns null for an index out of range, a child that is no longer live or a child that is not a
// control. Callers must test the result.
OControl* OCheckbox::Current() const {
    const std::int32_t i = OClip::Current;
    if (!ValidIndex(i) || !IsLiveGraph(Frames[static_cast<std::size_t>(i)])) return nullptr;
    return dynamic_cast<OControl*>(Frames[static_cast<std::size_t>(i)]);
}

// For a child at absolute x 130.7 in a check box at 100, the offset is 30, so a mouse x of 42
// reaches the child as 12.
int OCheckbox::OffsetX(const OControl* c) const {
    return static_cast<int>(std::trunc(c->Absolute.x - Absolute.x));
}

int OCheckbox::OffsetY(const OControl* c) const {
    return static_cast<int>(std::trunc(c->Absolute.y - Absolute.y));
}

OGraph* OCheckbox::Clone() {
    // The null art name makes BuildFromArt go straight to the default file.
    auto* copy = new OCheckbox("", nullptr, true, "CLP\\def_cbox.clp");
    bool ok = false;
    CopyControlInto(copy, ok);
    if (!ok) {
        copy->Release();
        return nullptr;
    }
    // Clones take their visibility from the original art source, not from
    // the state control copied: show only the current state.
    for (std::size_t i = 0; i < copy->Frames.size(); ++i)
        if (IsLiveGraph(copy->Frames[i]))
            copy->Frames[i]->SetVisible(static_cast<std::int32_t>(i) == copy->OClip::Current);
    return copy;
}

void OCheckbox::ReportArea(OGraph*, bool hidden, ORECT*) {
    // The scene holds the check box as one unit; its group drawing paints
    // the current state control.
    if (Visible) OGraph::ReportArea(this, hidden, nullptr);
}

bool OCheckbox::HitTest(int x, int y) {
    if (!Visible || OClip::Current < 0 || Frames.empty()) return false;
    if (OControl* c = Current()) return c->HitTest(x - OffsetX(c), y - OffsetY(c));
    return OControl::HitTest(x, y);
}

void OCheckbox::SetCaption(const std::string& text) {
    // Walks a copy of the list, so a caption change that alters Frames cannot break the loop.
    // Every state gets the text, which keeps the caption the same after a switch.
    for (OGraph* g : std::vector<OGraph*>(Frames))
        if (IsLiveGraph(g))
            if (auto* c = dynamic_cast<OControl*>(g)) c->SetCaption(text);
}

std::string OCheckbox::GetCaption() {
    OControl* c = Current();
    return c ? c->GetCaption() : std::string();
}

void OCheckbox::OnCaptureChanged(OControl* control) {
    OControl* c = Current();
    // When the check box itself is named as the capture holder, capture is passed down to the
    // current child. The base handler still runs afterwards, unlike in OnFocusChanged.
    if (control == this && c && Window) Window->SetCaptureControl(c);
    OControl::OnCaptureChanged(control);
}

void OCheckbox::OnMouseMove(int x, int y) {
    if (OControl* c = Current())
        c->OnMouseMove(x - OffsetX(c), y - OffsetY(c));
    else
        OControl::OnMouseMove(x, y);
}

void OCheckbox::OnFocusChanged(OControl* control) {
    OControl* c = Current();
    if (control == this && c) {
        if (c->Focusable && Window) Window->SetFocusControl(c);
        // Returns even when the child is not focusable, so the base handler sees this event only
        // for another control or when there is no current child.
        return;
    }
    OControl::OnFocusChanged(control);
}

void OCheckbox::OnKeyDown(std::uint32_t key, int x, int y) {
    if (OControl* c = Current())
        c->OnKeyDown(key, x - OffsetX(c), y - OffsetY(c));
    else
        OControl::OnKeyDown(key, x, y);
}

void OCheckbox::OnKeyUp(std::uint32_t key, int x, int y) {
    if (OControl* c = Current())
        c->OnKeyUp(key, x - OffsetX(c), y - OffsetY(c));
    else
        OControl::OnKeyUp(key, x, y);
}

void OCheckbox::OnChar(std::uint8_t character) {
    if (OControl* c = Current()) c->OnChar(character);
}

void OCheckbox::Notify(OControl* sender, std::uint16_t code) {
    OControl::Notify(this, code);
    if (!IsLiveGraph(this)) return;  // the handler released the check box
    // The handler may have released the sender as well, so its state is read only while it is
    // live.
    if (IsLiveGraph(sender)) {
        State = sender->State;
        LastState = sender->State;
    }
    // The screen has seen the click with the old state; now advance.
    if (code == NotifyClick && !Frames.empty()) SetCheck(GetCheck() + 1);
}

void OCheckbox::SetCheck(std::int32_t index) {
    if (Frames.empty()) return;
    OControl* old = Current();
    // Taken before any switching, because these bits decide below whether the new child receives
    // focus and capture.
    const std::uint32_t bits = old ? old->State : State;
    if (ValidIndex(OClip::Current) && IsLiveGraph(Frames[static_cast<std::size_t>(OClip::Current)]))
        Frames[static_cast<std::size_t>(OClip::Current)]->SetVisible(false);
    // Hiding a child runs code outside this function, so the check box and its list are tested
    // again before Frames is indexed.
    if (!IsLiveGraph(this) || Frames.empty()) return;
    OClip::Current = index < 0 || index >= Count ? 0 : index;
    if (IsLiveGraph(Frames[static_cast<std::size_t>(OClip::Current)]))
        Frames[static_cast<std::size_t>(OClip::Current)]->SetVisible(true);
    OControl* target = Current();
    // Without a usable child, the check box itself takes over the focus or capture.
    if (!target) target = this;
    if ((bits & StateFocused) && Window) Window->SetFocusControl(target);
    if ((bits & StateCaptured) && Window) Window->SetCaptureControl(target);
}

std::int32_t OCheckbox::GetCheck() const {
    // Corrects only the returned value; an out-of-range index stays stored until SetCheck replaces
    // it.
    return ValidIndex(OClip::Current) ? OClip::Current : 0;
}

}  // namespace brixel

#pragma once
// OControl: a group the user can point at, press, focus and type to. The
// window routes pointer and key input to controls through the operations
// below, with positions relative to the control's top-left corner. Each
// input handler updates the state bits and calls UpdateState, which turns
// every changed bit into a numbered notification. Notifications travel up
// through enclosing controls to the window's OnCommand, always naming the
// control where the change happened as the sender.
//
// OButton: the push button, three state clips (normal, hover, pressed) cut
// from a clip file and a caption centred on top.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ogroup.h"

namespace brixel {

class OBitmap;
class OText;

class OControl : public OGroup {
public:
    // State bits.
    static constexpr std::uint32_t StateHover = 1;
    static constexpr std::uint32_t StateMousePressed = 2;
    static constexpr std::uint32_t StateEnterPressed = 4;
    static constexpr std::uint32_t StateFocused = 8;
    static constexpr std::uint32_t StateCaptured = 16;

    // Notification codes.
    static constexpr std::uint16_t NotifyEnter = 1;
    static constexpr std::uint16_t NotifyLeave = 2;
    static constexpr std::uint16_t NotifyFocus = 4;
    static constexpr std::uint16_t NotifyUnfocus = 8;
    static constexpr std::uint16_t NotifyCapture = 16;
    static constexpr std::uint16_t NotifyUncapture = 32;
    static constexpr std::uint16_t NotifyPress = 64;
    static constexpr std::uint16_t NotifyRelease = 128;
    static constexpr std::uint16_t NotifyEnterKeyDown = 256;
    static constexpr std::uint16_t NotifyEnterKeyUp = 512;
    static constexpr std::uint16_t NotifyClick = 1024;

    OControl();
    ~OControl() override;

    void Unload() override;
    OGraph* Clone() override;
    void SetVisible(bool visible) override;

    // Virtual operations added by controls, in this order after those of
    // OClip.
    virtual bool HitTest(int x, int y);
    virtual void SetCaption(const std::string& text);
    virtual std::string GetCaption();
    virtual void UpdateState();
    virtual void OnCaptureChanged(OControl* control);
    virtual void OnMouseMove(int x, int y);
    virtual void OnFocusChanged(OControl* control);
    virtual void OnKeyDown(std::uint32_t key, int x, int y);
    virtual void OnKeyUp(std::uint32_t key, int x, int y);
    virtual void OnChar(std::uint8_t character);
    virtual void Notify(OControl* sender, std::uint16_t code);

    // Wave files played on notification 1 (hover) and 1024 (click); nullptr
    // or an empty name: none. Names are relative to the working directory
    // ("WAV\\over.wav"), then to the executable's directory. These sounds do
    // not depend on any sound setting: a screen that wants its hover sound
    // switchable plays it in its own OnCommand instead.
    void SetSounds(const char* hoverFile, const char* clickFile);

    // Fields, in the order of the object model (the engine's classes and
    // fields as first laid down: ARCHITECTURE.md, Glossary).
    std::uint32_t LastState = 0;
    std::string HoverSound;
    std::string ClickSound;
    std::uint32_t State = 0;
    // May take the keyboard focus (a Tab stop).
    bool Focusable = false;
    // Whether the control can act now; Tab passes over one that cannot.
    virtual bool Available() const { return true; }

protected:
    // The control part of Clone, on a freshly constructed `copy`: unload,
    // the common copy, clones of the source's children added in order,
    // sounds and focusable. Returns the (source child, clone) pairs, so that
    // a derived class can point its references at the clones; false in
    // `ok` when the copy failed.
    std::vector<std::pair<OGraph*, OGraph*>> CopyControlInto(OControl* copy, bool& ok);
    // True when c is this control or lies inside it.
    bool Holds(const OControl* c) const;
};

class OButton : public OControl {
public:
    // Art form: the state clips are cut from one clip file. Frames
    // normal..hover-1 are the normal look, hover..pressed-1 the hover look,
    // pressed..end the pressed look (a single frame when a range is empty).
    // A missing art file falls back to the default file; without any art the
    // button is 60 x 30 with only its caption.
    OButton(std::string_view caption, const char* artFile, std::int32_t normalFrame,
            std::int32_t hoverFrame, std::int32_t pressedFrame, bool focusable,
            const char* defaultFile);
    // File-per-state form: each look from its own clip file; a hover or
    // pressed file that fails to load takes a frame of the default art (a
    // nullptr hover or pressed file leaves that look empty).
    OButton(std::string_view caption, const char* normalFile, const char* hoverFile,
            const char* pressedFile, bool focusable, const char* defaultFile);
    ~OButton() override;

    void Unload() override;
    OGraph* Clone() override;
    void ReportArea(OGraph* graph, bool hidden, ORECT* rect) override;
    // The children, then the focus ring when the button has the focus.
    void Draw(ORECT* clip) override;
    void UpdateState() override;
    void SetCaption(const std::string& text) override;
    std::string GetCaption() override;

    // A button that cannot act now looks unavailable: its state clips are
    // drawn faded into what lies behind them (UnavailableFade), its caption
    // in a greyed colour, and it keeps its normal look whatever the pointer
    // or the focus does (no focus ring). Input and notifications go on as
    // before: the screen decides what a click on it means. Style the caption
    // before calling.
    void SetAvailable(bool available);
    bool Available() const override { return available_; }
    // The weight of the background in 256ths over an unavailable button.
    static constexpr int UnavailableFade = 150;

    // References into the child list (owned through it); none when absent.
    OClip* NormalClip = nullptr;
    OClip* HoverClip = nullptr;
    OClip* PressedClip = nullptr;
    OText* Caption = nullptr;
    // The focus shows as a ring two pixels wide, three pixels inside the
    // edge of the look shown (its pixels that are not the colour key), over
    // whichever look the pointer chose: focus and hover are told apart. Edit
    // fields show their caret instead.
    bool DrawsFocusRing = true;
    static constexpr std::uint32_t FocusRingColour = 0x1E46C8;  // 0x00RRGGBB

protected:
    // The check box builds its state buttons from art frames with the
    // button's own caption and look steps.
    friend class OCheckbox;

    // The button part of Clone: the control copy, then the four references
    // pointed at the clones of the source's corresponding children. Returns
    // the (source child, clone) pairs; false in `ok` when the copy failed.
    std::vector<std::pair<OGraph*, OGraph*>> CopyButtonInto(OButton* copy, bool& ok);
    // Steps shared by both constructors once the state clips are children:
    // the anchored caption, the default size, the first look.
    void AddCaption(std::string_view caption, std::int32_t fontHeight);

private:
    void DrawFocusRing(ORECT* clip);
    void DropFocusRing();

    // The ring, not a child: built for the look it was drawn on last, and
    // built again when another look with another shape is shown.
    OBitmap* FocusRing = nullptr;
    const void* RingShape = nullptr;

    // Shows the state clip that the state bits and availability choose.
    void ShowLook();

    bool available_ = true;
    // The caption's colour while available.
    std::uint32_t availableColour_ = 0;
};

}  // namespace brixel

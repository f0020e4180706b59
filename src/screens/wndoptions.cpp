/*
 * Lets the player switch the sound and pick a skin, writing each click straight into the shared
 * settings. OnCreate notes the values it finds, then builds the buttons and, through AddSkinRows,
 * a row for each skin whose file is usable. OnCommand changes the settings as clicks arrive; Ok
 * tells the game and asks the store to save, while Cancel writes the noted values back. The check
 * boxes act as one radio group, with shared::SkinNumber telling which is chosen.
 */
#include "screens/wndoptions.h"

#include <string>

#include "engine/oclip.h"
#include "engine/ocheckbox.h"
#include "engine/ocontrol.h"
#include "engine/otext.h"
#include "layout/optionsscreen.h"
#include "uikit/settings.h"
#include "uikit/store.h"
#include "uikit/wndlayout.h"

namespace brixel {
namespace {

constexpr const char* kSoundOnCaption = "Sound On";
constexpr const char* kSoundOffCaption = "Sound Off";
// A skin clip holds a normal and a highlighted frame for each colour.
constexpr std::int32_t kSkinFrames = 2 * ColourCount;

std::string SkinFile(int skin) { return "CLP\\SKINS\\" + std::to_string(skin) + ".clp"; }

}  // namespace

OWndOptions::OWndOptions(GameLink& game) : OWindow(game.Window()), Store(game.Files()), game_(game) {}

bool OWndOptions::OnCreate() {
    EngineGuard guard(EngineLock());
    wndlayout::AddBackground(*this, "CLP\\FORMS\\options.bmp");
    // Noted before any button exists, so that Cancel has the values from before the first click.
    SavedSoundOn = shared::SoundOn;
    SavedSkinNumber = shared::SkinNumber;

    OkButton = wndlayout::MakeButton("Ok");
    CancelButton = wndlayout::MakeButton("Cancel");
    wndlayout::PlaceButtonPair(*this, OkButton, CancelButton);
    AddGraph(OkButton);
    AddGraph(CancelButton);

    // The caption starts from the current setting and is changed together with it in OnCommand.
    SoundButton = wndlayout::MakeButton(shared::SoundOn ? kSoundOnCaption : kSoundOffCaption,
                                        "CLP\\BUTTONS\\widebtn.clp");
    SoundButton->SetPosition((LogicalWidth - SoundButton->Size.x) / 2, layout::SoundButtonTop,
                             SoundButton->Relative.z);
    AddGraph(SoundButton);

    AddSkinRows();

    EnterButton = OkButton;
    EscapeButton = CancelButton;
    TickRate = 25;
    wndlayout::StyleButtonCaptions(*this);
    return OWindow::OnCreate();
}

// Builds each row from left to right: one piece of every colour, the check box, the skin's name. A
// row's height on the screen comes from the skin's number, so a skin that is left out leaves a gap
// and the rows below keep their places.
void OWndOptions::AddSkinRows() {
    // The two looks of every check box are cloned from these, which are
    // never shown themselves.
    OButton* unchecked = wndlayout::MakeButton("", "CLP\\BUTTONS\\check1.clp");
    OButton* checked = wndlayout::MakeButton("", "CLP\\BUTTONS\\check2.clp");

    for (int k = 0; k < SkinCount; ++k) {
        auto* clip = new OClip();
        const std::string file = SkinFile(k);
        // Both the count and the frames really held must match, because the row goes on to show
        // frames up to 2 * (ColourCount - 1). A clip that fails was never added to the window, so
        // it is released here.
        if (!clip->LoadFile(file.c_str()) || clip->Count != kSkinFrames ||
            static_cast<std::int32_t>(clip->Frames.size()) != kSkinFrames) {
            clip->Release();
            continue;
        }
        const double y = layout::SkinTop + layout::SkinRowPitch * k;
        // The loaded clip itself serves as the first colour's sample; the other colours are clones
        // of it.
        clip->StopAtFrame(0, true);
        clip->SetPosition(layout::SkinLeft, y, clip->Relative.z);
        AddGraph(clip);
        // Frames 0, 2, 4 ...: the normal look of each colour.
        for (int i = 1; i < ColourCount; ++i) {
            auto* piece = dynamic_cast<OClip*>(clip->Clone());
            if (!piece) continue;
            // Normal and highlighted frames alternate, so colour 3 has its normal look in frame 6
            // and its highlighted one in frame 7.
            piece->StopAtFrame(2 * i, true);
            piece->SetPosition(layout::SkinLeft + layout::SkinPiecePitch * i, y, piece->Relative.z);
            AddGraph(piece);
        }

        // Each box gets its own pair of clones, which is why the two patterns can be released
        // after the loop.
        auto* box = new OCheckbox(dynamic_cast<OControl*>(unchecked->Clone()),
                                  dynamic_cast<OControl*>(checked->Clone()), true,
                                  "CLP\\def_cbox.clp");
        // Half the difference in height centres the box on the row of pieces: with pieces 30 high
        // and a box of 20, it sits 5 lower than they do.
        box->SetPosition(layout::SkinBoxLeft, y + (layout::SkinPieceSize - box->Size.y) / 2,
                         box->Relative.z);
        box->SetSounds(wndlayout::HoverSound, wndlayout::HoverSound);
        AddGraph(box);
        // If the current skin has no row, no box starts out checked.
        box->SetCheck(k == shared::SkinNumber ? 1 : 0);
        // The skin's number is stored beside the box, because after a skipped skin the index in
        // SkinBoxes no longer equals it.
        SkinBoxes.push_back({box, k});

        auto* name = new OText(SkinNames[k]);
        name->SetFont(layout::SkinNameColour, layout::SkinNameHeight, 700, "Arial");
        // Added before it is placed, since the centring below reads its size.
        AddGraph(name);
        name->SetPosition(layout::SkinNameLeft, y + (layout::SkinPieceSize - name->Size.y) / 2, name->Relative.z);
    }

    unchecked->Release();
    checked->Release();
}

bool OWndOptions::OnClose() { return OWindow::OnClose(); }

OCheckbox* OWndOptions::BoxOfSkin(std::int32_t skin) const {
    for (const SkinBox& entry : SkinBoxes)
        if (entry.Skin == skin) return entry.Box;
    return nullptr;
}

void OWndOptions::OnCommand(OControl* sender, std::uint16_t code) {
    if (!sender) return;
    const bool button = sender == OkButton || sender == CancelButton || sender == SoundButton;
    if (code == OControl::NotifyEnter) {
        // Only the three buttons need the sound from here; the check boxes were given theirs in
        // AddSkinRows.
        if (button) wndlayout::PlayHoverSound();
        return;
    }
    if (code != OControl::NotifyClick) return;

    if (sender == OkButton) {
        // The game is told on every Ok, even when the skin is the one it already had.
        game_.SkinChosen();
        Store.SaveSettingsEarly();
        Close();
    } else if (sender == CancelButton) {
        // Only the shared values need restoring: the game is not told of a skin before Ok, and
        // this screen saves nothing until then.
        shared::SoundOn = SavedSoundOn;
        shared::SkinNumber = SavedSkinNumber;
        Close();
    } else if (sender == SoundButton) {
        shared::SoundOn = !shared::SoundOn;
        SoundButton->SetCaption(shared::SoundOn ? kSoundOnCaption : kSoundOffCaption);
    } else {
        for (const SkinBox& entry : SkinBoxes) {
            if (entry.Box != sender) continue;
            // The clicked box advances to "chosen" right after this handler,
            // so un-choosing the old box first makes the boxes one radio
            // group; the chosen box clicked again goes 1 -> 0 -> 1.
            if (OCheckbox* current = BoxOfSkin(shared::SkinNumber)) current->SetCheck(0);
            // Changed only after the old box has been looked up by the old number. Going from skin
            // 1 to skin 3, box 1 is cleared, the number becomes 3, and box 3 then checks itself.
            shared::SkinNumber = entry.Skin;
            break;
        }
    }
}

}  // namespace brixel

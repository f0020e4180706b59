#pragma once
// OWndOptions: the sound switch and the choice of piece skin. Both settings
// change the moment they are clicked; "Ok" keeps them and makes the game
// screen (the parent) reload its skin, "Cancel" puts back the values found
// when the screen opened. They reach the disk only when the game quits.
//
// The game screen constructs it with itself as parent (400 x 500) and runs
// OnCreate.

#include <cstdint>
#include <vector>

#include "engine/owindow.h"
#include "game/gamelink.h"
#include "rules/kinds.h"

namespace brixel {

class PlayerStore;
class OButton;
class OCheckbox;

class OWndOptions : public OWindow {
public:
    // The rows of skin samples: layout/optionsscreen.h.

    struct SkinBox {
        OCheckbox* Box = nullptr;
        std::int32_t Skin = 0;
    };

    // Opens over the game screen `game`, which takes a new skin at once; the
    // settings are saved through its player's files.
    explicit OWndOptions(GameLink& game);

    PlayerStore& Store;

    bool OnCreate() override;
    bool OnClose() override;
    void OnCommand(OControl* sender, std::uint16_t code) override;

    // The check box standing for a skin, or nullptr when that skin has no row.
    OCheckbox* BoxOfSkin(std::int32_t skin) const;

    OButton* OkButton = nullptr;
    OButton* CancelButton = nullptr;
    OButton* SoundButton = nullptr;
    // One per skin that could be shown, in skin order.
    std::vector<SkinBox> SkinBoxes;
    bool SavedSoundOn = true;
    std::int32_t SavedSkinNumber = 0;

private:
    GameLink& game_;
    void AddSkinRows();
};

}  // namespace brixel

// The game screen's layout, its buttons and their commands, and the opening
// of the secondary screens.

#include "game/game.h"

#include <algorithm>
#include <cstdlib>

#include "shared/shared.h"
#include "engine/obitmap.h"
#include "engine/oclip.h"
#include "engine/ocontrol.h"
#include "engine/otext.h"
#include "game/settings.h"
#include "platform/platform.h"

namespace brixel {

SecondaryScreenOpeners SecondaryScreens;
std::optional<std::uint32_t> FixedDealSeed;

const char* const DefaultGamesPageAddress = "https://brixel.example.org/games";

std::string GamesPageAddress() {
    const char* address = std::getenv("BRIXEL_GAMES_URL");
    if (address && *address) return address;
    return DefaultGamesPageAddress;
}

namespace {

constexpr const char* kDefaultButtonArt = "CLP\\def_btn.clp";

OButton* MakeButton(const char* caption, const char* art) {
    return new OButton(caption, art, 0, 1, 2, true, kDefaultButtonArt);
}

// A label bitmap centred on (x, y), hidden until a game shows it. nullptr
// when the file cannot be read.
OBitmap* MakeLabel(OWindow& window, const char* file, double x, double y) {
    auto* label = new OBitmap();
    if (!label->LoadFile(file)) {
        label->Release();
        return nullptr;
    }
    label->Alignment = 15;
    label->AnchorMode = true;
    label->AnchorX = x;
    label->AnchorY = y;
    label->Realign();
    label->SetVisible(false);
    window.AddGraph(label);
    return label;
}

// An empty text in Arial of the given height, weight and colour.
OText* MakeText(std::int32_t height, std::int32_t weight, std::uint32_t colour) {
    auto* text = new OText("");
    text->SetFont(colour, height, weight, "Arial");
    return text;
}

void Anchor(OGraph* graph, double x, double y) {
    graph->Alignment = 15;
    graph->AnchorMode = true;
    graph->AnchorX = x;
    graph->AnchorY = y;
}

}  // namespace

OAssemblerWindow::OAssemblerWindow(OWindow* parent) : OWindow(parent) {}

OAssemblerWindow::~OAssemblerWindow() = default;

bool OAssemblerWindow::OnCreate() {
    EngineGuard guard(EngineLock());
    auto* background = new OBitmap();
    if (background->LoadFile("CLP\\FORMS\\main.bmp")) {
        background->ColourKey = 0;
        background->SetPosition(0, 0, 1000);
        AddGraph(background);
    } else {
        background->Release();
    }

    ScoreLabel = MakeLabel(*this, "CLP\\LABELS\\score.bmp", 670, 343);
    YourScoreLabel = MakeLabel(*this, "CLP\\LABELS\\y_score.bmp", 670, 343);
    PointsLabel = MakeLabel(*this, "CLP\\LABELS\\points.bmp", 670, 424);
    ComputerScoreLabel = MakeLabel(*this, "CLP\\LABELS\\c_score.bmp", 670, 424);

    StatusText = MakeText(18, 700, 0x0064FF);
    StatusText->SetPosition(580, 564, 0);
    AddGraph(StatusText);

    LoadSettings();

    HelpButton = MakeButton("", "CLP\\BUTTONS\\help.clp");
    HideButton = MakeButton("", "CLP\\BUTTONS\\hide.clp");
    CloseButton = MakeButton("", "CLP\\BUTTONS\\close.clp");
    // Title-bar buttons, packed right to left from the window's right edge.
    const double closeX = LogicalWidth - CloseButton->Size.x - 6;
    const double hideX = closeX - HideButton->Size.x - 6;
    const double helpX = hideX - HelpButton->Size.x - 6;
    CloseButton->SetPosition(closeX, 6, CloseButton->Relative.z);
    HideButton->SetPosition(hideX, 6, HideButton->Relative.z);
    HelpButton->SetPosition(helpX, 6, HelpButton->Relative.z);
    AddGraph(HelpButton);
    AddGraph(HideButton);
    AddGraph(CloseButton);

    ModeButton = MakeButton("", "CLP\\BUTTONS\\widebtn.clp");
    ModeButton->SetPosition(580, 269, ModeButton->Relative.z);
    AddGraph(ModeButton);

    NewButton = MakeButton("New", "CLP\\BUTTONS\\button.clp");
    OptionsButton = MakeButton("Options", "CLP\\BUTTONS\\button.clp");
    ScoresButton = MakeButton("Scores", "CLP\\BUTTONS\\button.clp");
    GamesButton = MakeButton("Games", "CLP\\BUTTONS\\button.clp");
    UndoButton = MakeButton("Undo", "CLP\\BUTTONS\\undo.clp");
    NewButton->SetPosition(556, 32, NewButton->Relative.z);
    OptionsButton->SetPosition(618, 80, OptionsButton->Relative.z);
    ScoresButton->SetPosition(664, 128, ScoresButton->Relative.z);
    GamesButton->SetPosition(682, 179, GamesButton->Relative.z);
    UndoButton->SetPosition(550, 169, UndoButton->Relative.z);
    AddGraph(UndoButton);
    AddGraph(NewButton);
    AddGraph(ScoresButton);
    AddGraph(OptionsButton);
    AddGraph(GamesButton);

    DragArea = {548, 0, static_cast<int>(LogicalWidth), static_cast<int>(LogicalHeight)};

    Session.SeedDeals(FixedDealSeed ? *FixedDealSeed : platform::NowMs());
    TickRate = 12;

    ScoreText = MakeText(24, 400, 0x32FF00);
    Anchor(ScoreText, 670, 378);
    AddGraph(ScoreText);
    PointsText = MakeText(24, 400, 0x32FF00);
    Anchor(PointsText, 670, 458);
    AddGraph(PointsText);
    for (int i = 0; i < ColourCount; ++i) {
        ColourCountTexts[i] = MakeText(24, 400, 0x9B9B9B);
        Anchor(ColourCountTexts[i], 596 + 38 * i, 534);
        AddGraph(ColourCountTexts[i]);
    }

    for (OControl* control : Controls) {
        auto* button = dynamic_cast<OButton*>(control);
        if (!button || !IsLiveGraph(button->Caption)) continue;
        button->Caption->SetFontSpec(ButtonFont());
        if (button == UndoButton) {
            button->Caption->AnchorX = 50;
            button->Caption->AnchorY = 25;
        } else {
            button->Caption->AnchorY = 29;
        }
        button->Caption->Realign();
    }

    NewGame();
    return OWindow::OnCreate();
}

bool OAssemblerWindow::OnClose() {
    EngineGuard guard(EngineLock());
    if (IsLiveGraph(SkinTemplate)) {
        SkinTemplate->SetPersistent(false);
        SkinTemplate->Release();
    }
    SkinTemplate = nullptr;
    // The window releases the sprites with its other graphs.
    std::fill(std::begin(Sprites), std::end(Sprites), nullptr);
    return OWindow::OnClose();
}

void OAssemblerWindow::OnEndSession() { SaveSettings(); }

void OAssemblerWindow::OnCommand(OControl* sender, std::uint16_t code) {
    const OControl* buttons[] = {UndoButton,  CloseButton,   HideButton,
                                 HelpButton,  NewButton,     ScoresButton,
                                 OptionsButton, GamesButton, ModeButton};
    const bool ours = sender && std::find(std::begin(buttons), std::end(buttons), sender) !=
                                    std::end(buttons);
    if (!ours) return;
    if (code == OControl::NotifyEnter) {
        if (shared::SoundOn) PlaySoundFile("WAV\\over.wav");
        return;
    }
    if (code != OControl::NotifyClick) return;
    if (sender == UndoButton) {
        Undo();
    } else if (sender == HelpButton) {
        WindowStyle = 7;
        OpenChild(SecondaryScreens.Help, 700, 500);
    } else if (sender == HideButton) {
        SetRestored(false);
    } else if (sender == CloseButton) {
        OpenChild(SecondaryScreens.Exit, 400, 350);
    } else if (sender == ModeButton) {
        switch (shared::GameMode) {
            case GameMode::Simple: shared::GameMode = GameMode::Advanced; break;
            case GameMode::Advanced: shared::GameMode = GameMode::Computer; break;
            default: shared::GameMode = GameMode::Simple; break;
        }
        SaveSettings();  // at once: a browser page may end without the exit screen
        NewGame();
    } else if (sender == NewButton) {
        NewGame();
    } else if (sender == OptionsButton) {
        OpenChild(SecondaryScreens.Options, 400, 500);
    } else if (sender == ScoresButton) {
        OpenChild(SecondaryScreens.Scores, 450, 500);
    } else if (sender == GamesButton) {
        platform::OpenWebAddress(GamesPageAddress());
    }
}

void OAssemblerWindow::OpenChild(const ScreenOpener& opener, int width, int height) {
    if (!opener) return;
    WindowWidth = width;
    WindowHeight = height;
    OWindow* child = opener(*this);
    if (!child) return;
    if (child->CreateFailed || !child->OnCreate()) child->Destroy();
}

void OAssemblerWindow::OpenResultScreen() {
    ResultDue = false;
    OpenChild(SecondaryScreens.Result, 400, 350);
}

}  // namespace brixel

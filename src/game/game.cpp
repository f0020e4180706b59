// The game screen's layout, its buttons and their commands, and the opening
// of the secondary screens.

#include "game/game.h"

#include <algorithm>
#include <cstdlib>

#include "engine/obitmap.h"
#include "engine/oclip.h"
#include "engine/ocontrol.h"
#include "engine/otext.h"
#include "rules/kinds.h"
#include "platform/platform.h"
#include "uikit/settings.h"
#include "uikit/store.h"
#include "uikit/wndlayout.h"

namespace brixel {

// OnCreate builds the whole screen under the engine lock, seeds the session and deals the first
// game only once the controls and texts exist. From then on OnCommand receives the buttons'
// notifications and turns clicks into game calls or, through OpenChild, into child windows. The
// openers and the fixed seed defined here are shared by the whole program: the seed is read once
// per window in OnCreate, an opener at the moment its screen is requested. OnClose stops the
// solver and forgets the graph pointers before the base class closes the window.
SecondaryScreenOpeners SecondaryScreens;
std::optional<std::uint32_t> FixedDealSeed;

const char* const DefaultGamesPageAddress = "https://brixel.example.org/games";

std::string GamesPageAddress() {
    const char* address = std::getenv("BRIXEL_GAMES_URL");
    if (address && *address) return address;
    return DefaultGamesPageAddress;
}

namespace {

// A label bitmap centred on (x, y), hidden until a game shows it. nullptr
// when the file cannot be read.
OBitmap* MakeLabel(OWindow& window, const char* file, layout::Place at) {
    auto* label = new OBitmap();
    if (!label->LoadFile(file)) {
        label->Release();
        return nullptr;
    }
    wndlayout::AnchorAt(label, at.X, at.Y);
    label->SetVisible(false);
    window.AddGraph(label);
    return label;
}

// An empty text in Arial of the given height, weight and colour.
OText* MakeText(std::int32_t height, std::int32_t weight, std::uint32_t colour) {
    auto* text = new OText("");
    // SetFont takes the colour first while MakeText takes it last. All three are integers, so
    // swapped arguments would compile without an error.
    text->SetFont(colour, height, weight, "Arial");
    return text;
}

}  // namespace

OAssemblerWindow::OAssemblerWindow(OWindow* parent, PlayerStore& store) : OWindow(parent), store_(store) {}

OAssemblerWindow::~OAssemblerWindow() = default;

bool OAssemblerWindow::OnCreate() {
    EngineGuard guard(EngineLock());
    wndlayout::AddBackground(*this, "CLP\\FORMS\\main.bmp");

    ScoreLabel = MakeLabel(*this, "CLP\\LABELS\\score.bmp", layout::ScoreLabel);
    YourScoreLabel = MakeLabel(*this, "CLP\\LABELS\\y_score.bmp", layout::ScoreLabel);
    PointsLabel = MakeLabel(*this, "CLP\\LABELS\\points.bmp", layout::PointsLabel);
    ComputerScoreLabel = MakeLabel(*this, "CLP\\LABELS\\c_score.bmp", layout::PointsLabel);

    StatusText = MakeText(layout::StatusHeight, 700, layout::StatusColour);
    StatusText->SetPosition(layout::StatusLine.X, layout::StatusLine.Y, 0);
    AddGraph(StatusText);

    HelpButton = wndlayout::MakeButton("", "CLP\\BUTTONS\\help.clp");
    HideButton = wndlayout::MakeButton("", "CLP\\BUTTONS\\hide.clp");
    CloseButton = wndlayout::MakeButton("", "CLP\\BUTTONS\\close.clp");
    // Title-bar buttons, packed right to left from the window's right edge.
    const double gap = layout::TitleButtonGap, top = layout::TitleButtonTop;
    const double closeX = LogicalWidth - CloseButton->Size.x - gap;
    const double hideX = closeX - HideButton->Size.x - gap;
    const double helpX = hideX - HelpButton->Size.x - gap;
    CloseButton->SetPosition(closeX, top, CloseButton->Relative.z);
    HideButton->SetPosition(hideX, top, HideButton->Relative.z);
    HelpButton->SetPosition(helpX, top, HelpButton->Relative.z);
    AddGraph(HelpButton);
    AddGraph(HideButton);
    AddGraph(CloseButton);

    const auto place = [](OButton* button, layout::Place at) {
        button->SetPosition(at.X, at.Y, button->Relative.z);
    };
    ModeButton = wndlayout::MakeButton("", layout::WideButtonArt);
    place(ModeButton, layout::ModeButton);
    AddGraph(ModeButton);

    NewButton = wndlayout::MakeButton("New", layout::ButtonArt);
    OptionsButton = wndlayout::MakeButton("Options", layout::ButtonArt);
    ScoresButton = wndlayout::MakeButton("Scores", layout::ButtonArt);
    GamesButton = wndlayout::MakeButton("Games", layout::ButtonArt);
    UndoButton = wndlayout::MakeButton("Undo", layout::UndoButtonArt);
    place(NewButton, layout::NewButton);
    place(OptionsButton, layout::OptionsButton);
    place(ScoresButton, layout::ScoresButton);
    place(GamesButton, layout::GamesButton);
    place(UndoButton, layout::UndoButton);
    AddGraph(UndoButton);
    AddGraph(NewButton);
    AddGraph(ScoresButton);
    AddGraph(OptionsButton);
    AddGraph(GamesButton);
    CreateSolverControls();

    DragArea = {layout::PanelLeft, 0, static_cast<int>(LogicalWidth), static_cast<int>(LogicalHeight)};

    session_.SeedDeals(FixedDealSeed ? *FixedDealSeed : platform::NowMs());
    TickRate = 12;

    ScoreText = MakeText(layout::FigureHeight, 400, layout::FigureColour);
    wndlayout::AnchorAt(ScoreText, layout::ScoreFigure.X, layout::ScoreFigure.Y);
    AddGraph(ScoreText);
    PointsText = MakeText(layout::FigureHeight, 400, layout::FigureColour);
    wndlayout::AnchorAt(PointsText, layout::PointsFigure.X, layout::PointsFigure.Y);
    AddGraph(PointsText);
    for (int i = 0; i < ColourCount; ++i) {
        ColourCountTexts[i] = MakeText(layout::FigureHeight, 400, layout::CountColour);
        wndlayout::AnchorAt(ColourCountTexts[i], layout::CountX(i), layout::CountTop);
        AddGraph(ColourCountTexts[i]);
    }

    // The undo button's caption sits beside its arrow, not under the middle.
    wndlayout::StyleButtonCaptions(*this, UndoButton);
    if (IsLiveGraph(UndoButton->Caption)) {
        UndoButton->Caption->SetFontSpec(ButtonFont());
        UndoButton->Caption->AnchorX = 50;
        UndoButton->Caption->AnchorY = 25;
        UndoButton->Caption->Realign();
    }
    // The hint button is a small one: its caption is centred on its lower height.
    if (IsLiveGraph(hintButton_->Caption)) {
        hintButton_->Caption->AnchorY = 19;
        hintButton_->Caption->Realign();
    }

    MakeBoardNumberText();
    NewGame();
    return OWindow::OnCreate();
}

bool OAssemblerWindow::OnClose() {
    EngineGuard guard(EngineLock());
    solver_.Cancel();
    if (IsLiveGraph(SkinTemplate)) {
        SkinTemplate->SetPersistent(false);
        SkinTemplate->Release();
    }
    SkinTemplate = nullptr;
    // The window releases the sprites with its other graphs.
    Sprites.Forget();
    return OWindow::OnClose();
}

// The system may end the process as soon as this returns (a Windows log-off
// does), so the save is waited for here; the writer needs no engine lock.
void OAssemblerWindow::OnEndSession() {
    store_.SaveSettings();
    store_.WaitForSaves();
}

void OAssemblerWindow::OnCommand(OControl* sender, std::uint16_t code) {
    const OControl* buttons[] = {UndoButton,  CloseButton,   HideButton,
                                 HelpButton,  NewButton,     ScoresButton,
                                 OptionsButton, GamesButton, ModeButton, hintButton_};
    const bool ours = sender && std::find(std::begin(buttons), std::end(buttons), sender) !=
                                    std::end(buttons);
    // A button drawn as unavailable neither sounds nor acts.
    if (!ours || !static_cast<const OButton*>(sender)->Available()) return;
    if (code == OControl::NotifyEnter) {
        wndlayout::PlayHoverSound();
        return;
    }
    if (code != OControl::NotifyClick) return;
    if (sender == UndoButton) {
        Undo();
    } else if (sender == hintButton_) {
        // After a game the same button opens the review, as R does.
        RunCommand(session_.State().GameOver ? KeyAction::StartReview : KeyAction::Hint);
    } else if (sender == HelpButton) {
        WindowStyle = WindowScreenStyle;
        OpenChild(SecondaryScreens.Help, 700, 500);
    } else if (sender == HideButton) {
        SetRestored(false);
    } else if (sender == CloseButton) {
        OpenChild(SecondaryScreens.Exit, 400, 350);
    } else if (sender == ModeButton) {
        shared::GameMode = NextGameMode(shared::GameMode);
        store_.SaveSettingsEarly();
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

void OAssemblerWindow::ShowButtonStates() {
    const GameState& state = session_.State();
    const bool computer = state.Mode == GameMode::Computer;
    if (IsLiveGraph(UndoButton)) UndoButton->SetAvailable(!computer && !solver_.Reviewing() && !session_.History().empty());
    if (!IsLiveGraph(hintButton_)) return;
    // After a game the button is the review's; the short phases of a removal
    // leave it as it is, so that it does not blink at every move.
    const bool review = state.GameOver;
    hintButton_->SetAvailable(review ? solver_.InHand() != SolverHelp::Job::Par && !session_.History().empty()
                                    : !state.GameOver && state.PlayerToMove && solver_.HintCells().empty());
}

void OAssemblerWindow::OpenChild(const ScreenOpener& opener, int width, int height) {
    // Returns before the size settings are touched, so a dropped request leaves them as they were.
    if (!opener) return;
    WindowWidth = width;
    WindowHeight = height;
    OWindow* child = opener(*this);
    if (!child) return;
    // OnCreate is skipped when construction already failed; both failures end in Destroy. No
    // pointer to a child that succeeds is kept here.
    if (child->CreateFailed || !child->OnCreate()) child->Destroy();
}

FinishedGame OAssemblerWindow::Finished() const {
    const GameState& state = session_.State();
    FinishedGame game;
    game.Score = state.PlayerScore;
    game.Mode = state.Mode;
    game.HintsUsed = solver_.HintsUsed();
    game.Outcome = outcome_;
    game.PlayerPoints = state.PlayerScore - endBonus_;
    game.ComputerPoints = state.ComputerScore;
    game.Par = solver_.Par();
    return game;
}

void OAssemblerWindow::OpenResultScreen() {
    resultDue_ = false;
    OpenChild(SecondaryScreens.Result, 400, 350);
}

}  // namespace brixel

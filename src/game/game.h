#pragma once
// OAssemblerWindow: the game screen. An 800 x 600 window showing the board as
// one clip sprite per piece, the scores, a status line and the buttons that
// start games, switch modes, undo and open the secondary screens.
//
// The game in progress lives in the session (Game(), session/session.h);
// this class turns input into session calls and keeps its parts in step
// with it: the board's sprites (BoardSprites), the removal's phases
// (RemovalAnimation), the keyboard's cursor (BoardCursor) and the solver's
// hint, par and review (SolverHelp). A click removes the block from the
// session at once, then the sprites catch up over the following ticks: the
// computer's blink (its moves only), the fade, the fall (one row per tick)
// and the slide of emptied columns; at the end of the slide the session
// ends the move.
//
// Every entry point runs inside one of the window's handlers, that is with
// the engine lock held; the session has no lock of its own.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/owindow.h"
#include "game/boardcursor.h"
#include "game/boardsprites.h"
#include "game/gamelink.h"
#include "game/keytable.h"
#include "game/removalanimation.h"
#include "layout/gamescreen.h"
#include "game/solverhelp.h"
#include "session/session.h"
#include "solver/review.h"

namespace brixel {

class OAssemblerWindow;
class PlayerStore;
class OBitmap;
class OButton;
class OClip;
class OText;
class OGraph;


// The address the games button opens unless BRIXEL_GAMES_URL names another.
extern const char* const DefaultGamesPageAddress;
// BRIXEL_GAMES_URL when set and not empty, else DefaultGamesPageAddress.
std::string GamesPageAddress();

// The outcome of a game that ended as `end` says, in `mode`.
ComputerOutcome OutcomeOf(const MoveEnd& end, GameMode mode);

// What the line under the board says in "Computer" mode: the sizes the side
// to move may remove ("Your turn: blocks of 3 to 7", "Computer's turn:
// blocks of 2"), or who won once the game is over.
std::string ComputerTurnText(const GameState& state, ComputerOutcome outcome);

// When set, every game screen seeds the deal with this value instead of the
// clock, so that a test can fix the board. The program sets it only from the
// BRIXEL_SEED test aid.
extern std::optional<std::uint32_t> FixedDealSeed;

// What Ctrl+C puts on the clipboard: "Brixel board 1234567".
std::string BoardNumberClipText(std::uint32_t number);

class OAssemblerWindow : public OWindow, public GameLink, private RemovalAnimation::Host {
public:
    // Board geometry in window units: cell (c, r) has its top-left corner at
    // (c * CellPitch + BoardLeft, r * CellPitch + BoardTop).
    static constexpr int CellPitch = layout::CellPitch;
    static constexpr int BoardLeft = layout::BoardLeft;
    static constexpr int BoardTop = layout::BoardTop;
    // A skin clip holds two frames per colour: 2k normal, 2k + 1 highlighted.
    static constexpr int FramesPerColour = BoardSprites::FramesPerColour;

    // `store` holds the player's files (uikit/store.h); it outlives the
    // screen, and the screens opened from here save and read through it.
    OAssemblerWindow(OWindow* parent, PlayerStore& store);
    ~OAssemblerWindow() override;

    bool OnCreate() override;
    bool OnClose() override;
    void OnTick(std::uint32_t now) override;
    // The removal's phases and the blink step on every tick, and so do the
    // par's and the review's progress while they are searched. A hint being
    // searched is not: its answer wakes the tick (SolverHelp).
    bool HasTickWork() override;
    void OnMouseMove(int x, int y) override;
    void OnMouseLeave() override;
    void OnKeyDown(std::uint32_t key, int x, int y) override;
    void OnKeyUp(std::uint32_t key, int x, int y) override;
    void OnChar(std::uint8_t character) override;
    void OnCommand(OControl* sender, std::uint16_t code) override;
    // A termination request stores the settings, as confirming the quit
    // question does, so that a log-off or a kill does not lose them.
    void OnEndSession() override;

    // A new game in shared::GameMode; stops any running phase first.
    void NewGame();
    // A new game of board `number` in shared::GameMode; false, and the game
    // in progress kept, for a number outside the range.
    bool PlayBoard(std::uint32_t number) override;

    // The screens' side (game/gamelink.h).
    OWindow* Window() override { return this; }
    PlayerStore& Files() override { return store_; }
    FinishedGame Finished() const override;
    void SkinChosen() override { LoadSkin(); }
    std::uint32_t BoardNumber() const override { return session_.State().BoardNumber; }
    // Ctrl+G or a click on the board number: asks for a number to play.
    void OpenBoardNumberScreen();
    // Ctrl+C: the board's number on the clipboard (BoardNumberClipText).
    void CopyBoardNumber();
    // True when (x, y) lies on the shown board number.
    bool OnBoardNumber(int x, int y) const;
    // Highlights the block under (x, y) and previews its points.
    void HoverAt(int x, int y);
    // Starts the removal of the listed Block; false when it may not be
    // removed (nothing changes then).
    bool PerformMove();
    // End of a removal: the session ends the move; texts, the end of the
    // game, the computer's turn.
    void FinishMove();
    // Refreshes every text; returns the number of removable blocks.
    std::int32_t UpdateStatus();
    void Undo();
    void Redo();
    // Recreates every sprite from the session's board and forgets the Block.
    void RebuildSprites();
    // Reads skin shared::SkinNumber and recreates every sprite from it. A
    // skin that cannot be read, or has not exactly 10 frames, leaves the
    // board without sprites and returns false.
    bool LoadSkin();
    void OpenResultScreen();
    // Sets the child's client size, builds it through `opener`, runs its
    // OnCreate, and destroys it when it fails.
    void OpenChild(const ScreenOpener& opener, int width, int height);

    // Keyboard play. The arrow keys move a cursor over the board
    // (BoardCursor); the block under it is highlighted and previewed as
    // under the pointer, and Space or Enter removes it. Shows or hides the
    // cursor; showing it highlights the block under it.
    void ShowCursor(bool shown);
    // Moves the cursor by (dx, dy) cells (the first key only shows it).
    void MoveCursor(int dx, int dy);
    // Highlights the block under the cursor again (after a move or a change
    // of the board under it).
    void HoverCursor();
    // True when the next key goes to the board: no control has the focus, or
    // the focused one was not chosen (neither Tab gave it the focus nor is
    // the pointer on it), in which case its focus is dropped first.
    bool KeysToBoard();
    // Carries out a command of the key table (game/keytable.h) on this
    // screen, as a key or a button asks for it: the keys and buttons that
    // do the same share it. Each command checks here whether it may act now
    // (the board waits for a removal and for the computer's turn).
    void RunCommand(KeyAction action);

    // The animation's phases (RemovalAnimation); at most one holds at a time.
    bool Blinking() const { return animation_.Current() == RemovalAnimation::Phase::Blink; }
    bool Vanishing() const { return animation_.Current() == RemovalAnimation::Phase::Vanish; }
    bool Falling() const { return animation_.Current() == RemovalAnimation::Phase::Fall; }
    bool Sliding() const { return animation_.Current() == RemovalAnimation::Phase::Slide; }
    // True while any animation phase runs.
    bool Animating() const { return animation_.Running(); }
    // True when the player may change the board now: no removal is under
    // way and it is the player's turn.
    bool BoardPlayable() const { return !Animating() && session_.State().PlayerToMove; }

    // The game in progress; a change made here shows once the sprites are
    // rebuilt (RebuildSprites) and the texts refreshed (UpdateStatus).
    GameSession& Game() { return session_; }
    const GameSession& Game() const { return session_; }
    // Set when a game has ended; the next pointer move, button release or
    // key for the board opens the result screen and clears it.
    bool ResultDue() const { return resultDue_; }
    // The cells of the block under the pointer or cursor (listed even when
    // it may not be removed), of the computer's block while it blinks, or of
    // the block being removed (sorted ascending) while its phases run.
    const std::vector<std::int32_t>& Block() const { return block_; }
    const BoardCursor& Cursor() const { return cursor_; }
    // The hint, the par and the review (SolverHelp).
    SolverHelp& Solver() { return solver_; }
    const SolverHelp& Solver() const { return solver_; }
    // Records the end of the game just played: who won a "Computer" game,
    // and what the end added to the player's score (Finished).
    void TakeEnd(const MoveEnd& end);

    // The footer under the board: the board's number (BoardNumberCaption),
    // and its last line, right-aligned under the board: how to play in
    // "Simple" and "Advanced" mode; in "Computer" mode the sizes the side to
    // move may remove, then who won (ComputerTurnText).
    OText* BoardNumberText() const { return boardNumberText_; }
    OText* RuleText() const { return ruleText_; }
    // The solver's hint button (captioned "Review" after a game), its first
    // line (hints, the par, the review's move) and its second (the hints
    // after a game, the review's scores), the bars behind them, and the
    // outlines of the hinted block and of the review's blocks.
    OButton* HintButton() const { return hintButton_; }
    OText* SolverText() const { return solverText_; }
    OText* ReviewText() const { return reviewText_; }
    OBitmap* SolverBar() const { return solverBar_; }
    OBitmap* ReviewBar() const { return reviewBar_; }
    const std::vector<OGraph*>& HintMarks() const { return hintMarks_; }
    const std::vector<OGraph*>& ReviewMarks() const { return reviewMarks_; }

    // One sprite per piece, each a clone of SkinTemplate.
    BoardSprites Sprites{*this};
    OClip* SkinTemplate = nullptr;
    // The cell the pointer or the cursor was last tested on; (-1, -1) for none.
    struct Cell {
        int Column = -1;
        int Row = -1;
    };
    Cell HoverCell;

    OButton* UndoButton = nullptr;
    OButton* CloseButton = nullptr;
    OButton* HideButton = nullptr;
    OButton* HelpButton = nullptr;
    OButton* NewButton = nullptr;
    OButton* ScoresButton = nullptr;
    OButton* OptionsButton = nullptr;
    OButton* GamesButton = nullptr;
    OButton* ModeButton = nullptr;
    OText* ScoreText = nullptr;
    OText* PointsText = nullptr;
    OText* StatusText = nullptr;
    OBitmap* ScoreLabel = nullptr;
    OBitmap* PointsLabel = nullptr;
    OBitmap* YourScoreLabel = nullptr;
    OBitmap* ComputerScoreLabel = nullptr;
    OText* ColourCountTexts[ColourCount] = {};
    // Refreshes RuleText for the mode and the turn; hidden under the solver's
    // bar outside "Computer" mode.
    void ShowRuleText();
    // Draws each button that cannot act now as unavailable: Undo in
    // "Computer" mode, before the first move and during a review; Hint
    // during the computer's turn, while a hint is shown and after a
    // "Computer" game; Review while the par is searched.
    void ShowButtonStates();

    // The solver's help (gamehint.cpp). The hint: H or HintButton lights
    // the block the solver recommends with a gold outline; the par: when a
    // "Simple" or "Advanced" game ends, the best score the solver finds for
    // the dealt board, beside the player's. Both run on Solver's thread;
    // OnTick takes the answers.
    // The hint button, the solver's two text lines and the bars behind them.
    void CreateSolverControls();
    // Shows or hides the bar under the solver's lines: during a game and
    // after it SolverBar, clear of the game's name and left of the board
    // number; during a review ReviewBar, the whole strip under the board,
    // since the review's lines are the longest. The lines move with it.
    void ShowSolverBar(bool shown);
    // True while either bar shows.
    bool SolverBarShown() const;
    // "1 hint used", "12 hints used"; empty before the first hint.
    std::string HintsUsedText() const;
    void RequestHint();
    // Takes the solver's answer, if one has come, and shows the par's progress.
    void PollSolver(std::uint32_t now);
    // Removes the hint's outline and forgets a hint not yet shown.
    void ClearHint();
    // Starts the par search of the game just ended.
    void StartPar();
    // The solver's lines: hints used during a game; after it the par on
    // the first line and the hints used on the second.
    void ShowSolverText();
    // The review of a finished "Simple" or "Advanced" game (gamereview.cpp):
    // R or the same button (captioned "Review" then) steps back through the
    // player's moves; Left and Right move, Escape ends it. The board and the
    // panel show the position before the move (its score, the move's points,
    // the colour counts) with the player's block outlined in white and,
    // where the move gave points away, the solver's choice in gold; the
    // figures are the review's values (solver/review.h): the best from
    // here, after the player's move at best, and what was given away. The
    // move that gave away most comes first, once every position has been
    // searched.
    void StartReview();
    void StepReview(int delta);
    void EndReview();
    void ShowReviewStep();
    // How many of the review's positions the solver has searched.
    void ShowReviewProgress(std::size_t searched);
    // Draws the outline of `cells` in gold (the solver's) or white (the player's).
    void OutlineBlock(const std::vector<std::int32_t>& cells, bool gold, std::vector<OGraph*>& marks);

private:
    // The three key messages the engine delivers (OnKeyDown, OnKeyUp,
    // OnChar) all come to TakeKey.
    enum class KeyMessage { Down, Up, Character };
    // The one path of keys and pointer buttons: the focus rule, the
    // engine's routing to the controls, the command (KeyCommand), the
    // result due after a game, then RunCommand.
    void TakeKey(KeyMessage message, std::uint32_t code, int x, int y);
    // The command of `code` (a virtual key, or the left button) going down
    // or coming up with the modifiers held now, as the screen stands: the
    // review's keys during a review, the game screen's otherwise; while a
    // chosen control has the keys (`toBoard` false) the game screen's.
    KeyAction KeyCommand(KeyEvent event, std::uint32_t code, int x, int y, bool toBoard) const;
    // Moving or giving back the focus and the board number's keys act
    // while a control has the keys and whatever the board is doing.
    static bool ActsWhereverTheFocusIs(KeyAction action);

    PlayerStore& store_;
    // With the program's flood marks and random source, under the engine
    // lock: the source is seeded once, when the screen is created.
    GameSession session_{GameSession::Scratch::Shared};
    bool resultDue_ = false;
    std::vector<std::int32_t> block_;
    BoardCursor cursor_{*this};
    // The control Tab focused last; forgotten once the pointer moves the focus.
    OControl* tabFocus_ = nullptr;

    OText* boardNumberText_ = nullptr;
    OText* ruleText_ = nullptr;
    // Who won the "Computer" game just ended (None during a game and in the
    // other modes), and what its end added to the player's score.
    ComputerOutcome outcome_ = ComputerOutcome::None;
    std::int32_t endBonus_ = 0;

    // Its answers wake the tick thread, which takes them at once.
    SolverHelp solver_{WakeTicks};
    std::vector<OGraph*> hintMarks_;
    std::vector<OGraph*> reviewMarks_;
    OButton* hintButton_ = nullptr;
    OText* solverText_ = nullptr;
    OText* reviewText_ = nullptr;
    OBitmap* solverBar_ = nullptr;
    OBitmap* reviewBar_ = nullptr;

    // The removal's phases and its counters.
    RemovalAnimation animation_;
    // RemovalAnimation::Host: the blink's end removes the computer's block
    // (PerformMove), the slide's end ends the move (FinishMove).
    bool RemoveBlinkedBlock() override;
    void RemovalShown() override { FinishMove(); }
    void PiecesLanded() override;
    void SetNumber(OText* text, std::int32_t value);
    void SetString(OText* text, const std::string& value);
    // Mode button caption and which score labels show.
    void ShowModeLook();
    // Deals board `number`, or a fresh one when there is none.
    void Deal(std::optional<std::uint32_t> number);
    // The footer's text, made once by OnCreate.
    void MakeBoardNumberText();
    // The player's statistics at a game's first removal and at its end
    // (session/statistics.h).
    void CountGameStart();
    void CountGameEnd(const MoveEnd& end);
};

}  // namespace brixel

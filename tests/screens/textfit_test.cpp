// Every text of every screen, in the states that show the longest values,
// measured with the real fonts, and every label (a text painted into a
// picture, by the letters it covers): no two drawn texts overlap, each lies
// inside the window and inside the card, panel or control it is drawn on,
// and figures are in one style.
// With KEEP_SCREENS=DIR each checked state is kept there as NAME.bmp.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <type_traits>
#include <thread>
#include <vector>

#include "game/gametest.h"
#include "screens/buildscreen.h"
#include "engine/obitmap.h"
#include "engine/ocontrol.h"
#include "engine/ogroup.h"
#include "engine/otext.h"
#include "game/game.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "records/filekey.h"
#include "rules/deal.h"
#include "records/scorestable.h"
#include "records/statsfile.h"
#include "screens/wndboardnumber.h"
#include "screens/wndexit.h"
#include "screens/wndhelp.h"
#include "screens/wndintro.h"
#include "screens/wndoptions.h"
#include "screens/resultshare.h"
#include "screens/wndresult.h"
#include "screens/wndscores.h"
#include "screens/wndscoresclear.h"
#include "screens/wndstats.h"
#include "solver/review.h"
#include "uikit/settings.h"
#include "uikit/store.h"
#include "uikit/wndlayout.h"

namespace brixel {
namespace {

struct Box {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool Holds(const Box& inner) const {
        return inner.Left >= Left && inner.Top >= Top && inner.Right <= Right && inner.Bottom <= Bottom;
    }
    bool Overlaps(const Box& other) const {
        return Left < other.Right && other.Left < Right && Top < other.Bottom && other.Top < Bottom;
    }
};

std::string Describe(const Box& b) {
    std::ostringstream out;
    out << "(" << b.Left << ", " << b.Top << ")-(" << b.Right << ", " << b.Bottom << ")";
    return out.str();
}

Box BoxOf(const OGraph* g) { return {g->Absolute.x, g->Absolute.y, g->Absolute.x + g->Size.x, g->Absolute.y + g->Size.y}; }

// A card or panel of a screen's picture, or a graph (a bar, a control) that
// texts are drawn on.
struct Area {
    std::string Name;
    Box Bounds;
};

// Where the screens' pictures (tools/artgen/backgrounds.cpp) have their cards
// and panels, in window units.
const std::vector<Area> kGameAreas = {
    {"the panel", {548, 0, 800, 600}},
    {"the score display", {560, 323, 780, 594}},
    {"the strip under the board", {0, 547, 548, 600}},
};
const std::vector<Area> kGeneralCard = {{"the card", {12, 12, 388, 276}}};
const std::vector<Area> kHelpCard = {{"the card", {12, 58, 688, 492}}};
const std::vector<Area> kTopTenAreas = {{"the heading", {10, 10, 440, 74}}, {"the card", {14, 82, 436, 416}}};
const std::vector<Area> kStatsCards = {{"the figures' card", {20, 74, 430, 286}},
                                       {"the chart's card", {20, 296, 430, 438}}};
const std::vector<Area> kOptionsCard = {{"the card", {30, 126, 370, 426}}};

struct DrawnText {
    std::string Text;
    Box Bounds;
    // The control it belongs to (a caption), or nullptr.
    const OGraph* Owner = nullptr;
};

// The box a text draws in: its measured width (cut to the graph's width
// when the graph is narrower, as a narrowed name or an edit's caption is)
// and its cell height. Trailing spaces (the paragraph writer's words) draw
// nothing.
Box DrawnBox(const OText* text) {
    std::string shown = text->GetText();
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    platform::TextExtent extent;
    platform::MeasureText(shown, text->Font, extent);
    const double width = std::min<double>(extent.Width, text->Size.x);
    return {text->Absolute.x, text->Absolute.y, text->Absolute.x + width,
            text->Absolute.y + std::max<double>(extent.Height, 1)};
}

// The labels: texts painted into pictures (the art generator's labels),
// each with the box its letters cover within it.
struct PaintedLabel {
    std::string Name;
    const OBitmap* Picture = nullptr;
    Box Ink;  // from the picture's top-left corner
};

// The box of the pixels that differ from the corner's (the label's matte).
Box InkOf(const BitmapData& data) {
    const int width = data.Width, height = std::abs(data.Height);
    const auto pixel = [&](int x, int y) {
        const int row = data.Height > 0 ? height - 1 - y : y;
        const std::uint8_t* p = data.Pixels.data() + static_cast<std::size_t>(row) * data.Stride + 3 * x;
        return p[0] | (p[1] << 8) | (p[2] << 16);
    };
    const int matte = pixel(0, 0);
    Box ink{static_cast<double>(width), static_cast<double>(height), 0, 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixel(x, y) != matte) {
                ink.Left = std::min<double>(ink.Left, x);
                ink.Top = std::min<double>(ink.Top, y);
                ink.Right = std::max<double>(ink.Right, x + 1);
                ink.Bottom = std::max<double>(ink.Bottom, y + 1);
            }
    return ink;
}

bool SamePicture(const BitmapData& a, const BitmapData& b) {
    return a.Width == b.Width && a.Height == b.Height && a.Pixels == b.Pixels;
}

// Every label file, loaded as the screens load them; the caller releases
// the pictures (ReleaseLabels).
std::vector<PaintedLabel> LoadLabels() {
    std::vector<PaintedLabel> out;
    for (const char* name : {"score", "points", "y_score", "c_score", "top10_c", "top10_r", "top10_t", "congrat",
                             "result", "yourname", "quit"}) {
        auto* picture = new OBitmap();
        EXPECT_TRUE(picture->LoadFile(("CLP\\LABELS\\" + std::string(name) + ".bmp").c_str())) << name;
        if (!picture->Data()) {
            picture->Release();
            continue;
        }
        out.push_back({std::string(name) + ".bmp", picture, InkOf(*picture->Data())});
    }
    return out;
}

void ReleaseLabels(std::vector<PaintedLabel>& labels) {
    for (PaintedLabel& label : labels) const_cast<OBitmap*>(label.Picture)->Release();
    labels.clear();
}

void Collect(const OGraph* g, const OGraph* owner, const std::vector<PaintedLabel>& labels,
             std::vector<DrawnText>& out) {
    if (!IsLiveGraph(g) || !g->Visible) return;
    if (const auto* bitmap = dynamic_cast<const OBitmap*>(g); bitmap && bitmap->Data()) {
        for (const PaintedLabel& label : labels) {
            if (!SamePicture(*bitmap->Data(), *label.Picture->Data())) continue;
            const double x = g->Absolute.x, y = g->Absolute.y;
            out.push_back({"the label " + label.Name,
                           {x + label.Ink.Left, y + label.Ink.Top, x + label.Ink.Right, y + label.Ink.Bottom},
                           owner});
        }
        return;
    }
    if (const auto* text = dynamic_cast<const OText*>(g)) {
        const std::string& shown = text->GetText();
        if (shown.find_first_not_of(' ') != std::string::npos) out.push_back({shown, DrawnBox(text), owner});
        return;
    }
    if (const auto* group = dynamic_cast<const OGroup*>(g)) {
        const OGraph* control = dynamic_cast<const OControl*>(g) ? g : owner;
        for (const OGraph* child : group->Frames) Collect(child, control, labels, out);
    }
}

std::vector<DrawnText> VisibleTexts(const OWindow& w, const std::vector<PaintedLabel>& labels) {
    std::vector<DrawnText> out;
    for (const OGraph* g : w.Graphs) Collect(g, nullptr, labels, out);
    for (const OControl* c : w.Controls) Collect(c, nullptr, labels, out);
    return out;
}

// The failures of one screen in one state, one line each.
std::vector<std::string> LayoutFaults(const OWindow& w, const std::vector<Area>& areas,
                                      const std::vector<PaintedLabel>& labels) {
    std::vector<std::string> faults;
    const std::vector<DrawnText> texts = VisibleTexts(w, labels);
    const Box client{0, 0, w.LogicalWidth, w.LogicalHeight};
    const auto named = [](const DrawnText& t) { return "\"" + t.Text + "\" " + Describe(t.Bounds); };
    for (const DrawnText& t : texts) {
        if (!client.Holds(t.Bounds)) faults.push_back(named(t) + " leaves the window " + Describe(client));
        // A caption lies on its control.
        const Area* home = nullptr;
        Area owner;
        if (t.Owner) {
            owner = {"its control", BoxOf(t.Owner)};
            home = &owner;
        }
        if (home && !home->Bounds.Holds(t.Bounds))
            faults.push_back(named(t) + " leaves " + home->Name + " " + Describe(home->Bounds));
        // Whatever it belongs to, a text that reaches onto a card lies on
        // it whole: none crosses a card's edge.
        for (const Area& a : areas)
            if (&a != home && a.Bounds.Overlaps(t.Bounds) && !a.Bounds.Holds(t.Bounds))
                faults.push_back(named(t) + " crosses the edge of " + a.Name + " " + Describe(a.Bounds));
    }
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            if (texts[i].Bounds.Overlaps(texts[j].Bounds))
                faults.push_back(named(texts[i]) + " overlaps " + named(texts[j]));
    // Figures are written as the scores are, "19200", on every screen; only
    // the board number, a name to read out, is grouped.
    static const std::regex grouped("[0-9] [0-9]{3}([^0-9]|$)");
    for (const DrawnText& t : texts)
        if (t.Text.rfind("Board ", 0) != 0 && std::regex_search(t.Text, grouped))
            faults.push_back(named(t) + " groups a figure's thousands");
    return faults;
}

// The game screen fixture (generated art, no tick thread, fixed deals) with
// the real fonts, and the secondary screens opened over it directly.
class TextFit : public test::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        headless::SetFixedTextMetrics(0, 0);
        LastPlayerName.clear();
        labels_ = LoadLabels();
    }

    void TearDown() override {
        for (auto it = opened_.rbegin(); it != opened_.rend(); ++it)
            if (headless::Exists(it->second)) it->first->Destroy();
        WindowScale = 1;
        ReleaseLabels(labels_);
        GameTest::TearDown();
    }

    // Records the faults of `w` in the state named `where`, and keeps its
    // picture when KEEP_SCREENS names a folder.
    void Check(OWindow& w, const std::string& where, std::vector<Area> areas) {
        // The game screen's bars under the board, while they show.
        if (auto* game = dynamic_cast<OAssemblerWindow*>(&w))
            for (const OBitmap* bar : {game->SolverBar(), game->ReviewBar()})
                if (IsLiveGraph(bar) && bar->Visible) areas.push_back({"the solver's bar", BoxOf(bar)});
        w.Redraw();
        for (const std::string& fault : LayoutFaults(w, areas, labels_)) ADD_FAILURE() << where << ": " << fault;
        const char* keep = std::getenv("KEEP_SCREENS");
        if (!keep || !*keep) return;
        std::string name = where;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        const platform::Surface surface = w.BackSurface();
        headless::SaveSurface(surface, static_cast<int>(w.LogicalHeight),
                              (std::filesystem::path(keep) / (name + ".bmp")).string());
    }

    OAssemblerWindow* OpenGame(GameMode mode) {
        if (w_) w_->Destroy();
        WindowWidth = 800;
        WindowHeight = 600;
        Open(mode);
        // The longest board number, six-digit scores.
        w_->PlayBoard(MaxBoardNumber);
        w_->Game().SetScores(999999, 999999);
        w_->UpdateStatus();
        return w_;
    }

    // A screen over the game screen (or over `parent`), as its opener
    // builds it; `setup` hands over its inputs.
    template <typename W, typename Setup>
    W* OpenScreen(int width, int height, Setup setup, OWindow* parent = nullptr) {
        W* w = test::BuildScreen<W>(*w_, store_, width, height, setup, parent);
        EXPECT_TRUE(!w->CreateFailed && w->OnCreate());
        opened_.emplace_back(w, w->Handle);
        return w;
    }

    void Close(OWindow* w) {
        if (headless::Exists(w->Handle)) w->Destroy();
    }

    // Ends the game on the board: one pair left, removed by the player.
    void FinishGame() {
        SetBoard({"11"});
        ClickCell(0, BoardSide - 1);
        TickUntilIdle();
        ASSERT_TRUE(w_->Game().State().GameOver);
        // A board set by hand has no number: give it the longest.
        const_cast<GameState&>(w_->Game().State()).BoardNumber = MaxBoardNumber;
        w_->UpdateStatus();
    }

    // Ticks until the solver has answered the job in hand. The search runs on
    // its own thread; the wait ends with the answer, not after a set time.
    void AwaitSolver() {
        for (int i = 0; i < 20000 && w_->Solver().InHand() != SolverHelp::Job::None; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Tick();
        }
        ASSERT_EQ(w_->Solver().InHand(), SolverHelp::Job::None);
    }

    // `outcome` as the end of the "Computer" game just played.
    static void ShowOutcome(OAssemblerWindow& w, ComputerOutcome outcome) {
        MoveEnd end;
        end.GameOver = true;
        end.Won = outcome == ComputerOutcome::PlayerWon;
        end.Drawn = outcome == ComputerOutcome::Draw;
        w.TakeEnd(end);
    }

    // Hints shown in the game in progress, as many as `count`.
    static void UseHints(OAssemblerWindow& w, int count) {
        for (int i = 0; i < count; ++i) w.Solver().ShowHint({});
    }

    // A finished review of 112 moves: the move that gave away most (111),
    // one as good as the solver's (110), and the screen after the review.
    void CheckReviewSteps(OAssemblerWindow& w, const std::string& name) {
        for (const std::size_t at : {std::size_t{110}, std::size_t{109}}) {
            w.Solver().ShowReviewMove(at);
            w.ShowReviewStep();
            Check(w, name + ", review of move " + std::to_string(at + 1), kGameAreas);
        }
        w.EndReview();
        Check(w, name + ", after the review", kGameAreas);
    }

    std::vector<std::pair<OWindow*, platform::WindowHandle>> opened_;
    std::vector<PaintedLabel> labels_;
};

// The game screen in each mode, and in every state that writes under the
// board: hints, the par's search and its result, the review, the
// computer's turns and who won.
TEST_F(TextFit, GameScreen) {
    for (const GameMode mode : {GameMode::Simple, GameMode::Advanced, GameMode::Computer}) {
        const std::string name = mode == GameMode::Simple ? "simple" : mode == GameMode::Advanced ? "advanced" : "computer";
        OAssemblerWindow* w = OpenGame(mode);
        Check(*w, "game " + name, kGameAreas);
        UseHints(*w, 12);
        w->ShowSolverText();
        Check(*w, "game " + name + ", 12 hints used", kGameAreas);
    }

    // "Computer": the longest turns, and who won.
    OAssemblerWindow* w = OpenGame(GameMode::Computer);
    UseHints(*w, 12);
    w->ShowSolverText();
    auto& state = const_cast<GameState&>(w->Game().State());
    state.Position.MinNumDel = 12;
    state.Position.MaxNumDel = 225;
    for (const bool player : {true, false}) {
        state.PlayerToMove = player;
        w->UpdateStatus();
        Check(*w, std::string("game computer, ") + (player ? "your" : "its") + " turn", kGameAreas);
    }
    for (const ComputerOutcome outcome :
         {ComputerOutcome::PlayerWon, ComputerOutcome::ComputerWon, ComputerOutcome::Draw}) {
        ShowOutcome(*w, outcome);
        Check(*w, "game computer, " + ComputerOutcomeWords(outcome), kGameAreas);
    }

    // "Computer": the review of a long game, six-digit scores on the panel.
    w = OpenGame(GameMode::Computer);
    FinishGame();
    ShowOutcome(*w, ComputerOutcome::PlayerWon);
    w->StartReview();
    ASSERT_TRUE(w->Solver().Reviewing());
    AwaitSolver();
    std::vector<PlayedMove> played(112, w->Solver().Review()->Moves().front());
    for (PlayedMove& move : played) move.PlayerScore = move.ComputerScore = 999999;
    *w->Solver().Review() = GameReview(std::move(played), GameMode::Computer);
    for (std::size_t i = 0; i < 112; ++i) {
        SolveResult result;
        result.Score = i == 110 ? 999999 : 0;
        result.Line = {w->Solver().Review()->Moves()[i].Cell};
        w->Solver().Review()->TakeAnswer(result);
    }
    CheckReviewSteps(*w, "game computer");

    // "Simple": the par's search, its result and the review.
    w = OpenGame(GameMode::Simple);
    FinishGame();
    UseHints(*w, 12);
    ASSERT_EQ(w->Solver().InHand(), SolverHelp::Job::Par);
    // The search held back at its last percent: its answer is not taken.
    w->Solver().Cancel();
    w->PollSolver(now_ + 100000);
    Check(*w, "game simple, finding the par", kGameAreas);
    w->Game().SetScores(999999, 0);
    SolverWorker::Answer par;
    par.Ticket = w->Solver().Ticket();
    par.Result.Score = 999999;
    w->Solver().Accept(par);
    w->UpdateStatus();
    w->ShowSolverText();
    Check(*w, "game simple, par reached", kGameAreas);

    w->StartReview();
    ASSERT_TRUE(w->Solver().Reviewing());
    AwaitSolver();
    // A long game: 112 moves, all but the last searched; the best lines
    // from the last two positions are worth six digits each, so the 111th
    // move gives away six digits and its best after the move has six too.
    std::vector<PlayedMove> moves(112, w->Solver().Review()->Moves().front());
    for (std::size_t i = 0; i < moves.size(); ++i) {
        moves[i].MovesMade = static_cast<std::int32_t>(i);
        moves[i].PlayerScore = 999999;
    }
    *w->Solver().Review() = GameReview(std::move(moves), GameMode::Simple);
    const auto answer = [w](std::size_t move, std::int32_t score) {
        SolveResult result;
        result.Score = score;
        result.Line = {w->Solver().Review()->Moves()[move].Cell};
        w->Solver().Review()->TakeAnswer(result);
    };
    for (std::size_t i = 0; i + 1 < 112; ++i) answer(i, i == 110 ? 999999 : 0);
    w->ShowReviewProgress(111);
    Check(*w, "game simple, looking at the game", kGameAreas);
    // The last answer is the test's too: the search's is dropped.
    w->Solver().Cancel();
    answer(111, 555555);
    ASSERT_TRUE(w->Solver().Review()->Done());
    CheckReviewSteps(*w, "game simple");
}

TEST_F(TextFit, SecondaryScreens) {
    OpenGame(GameMode::Simple);

    WindowWidth = WindowHeight = 400;
    IntroFadeLevel = 255;
    auto* intro = new OWndIntro(nullptr);
    ASSERT_TRUE(intro->OnCreate());
    Check(*intro, "intro", {});
    intro->Destroy();

    Check(*OpenScreen<OWndHelp>(700, 500, [](OWndHelp&) {}), "help", kHelpCard);
    for (const int scale : {1, 2}) {
        WindowScale = scale;
        OWndOptions* options = OpenScreen<OWndOptions>(400, 500, [](OWndOptions&) {});
        Check(*options, "options at scale " + std::to_string(scale), kOptionsCard);
        Close(options);
    }
    WindowScale = 1;
    Check(*OpenScreen<OWndExit>(400, 350, [](OWndExit&) {}), "exit", kGeneralCard);

    // Board numbers: as the field holds the largest, and each refusal.
    OWndBoardNumber* number = OpenScreen<OWndBoardNumber>(400, 350, [](OWndBoardNumber&) {});
    Check(*number, "board number", kGeneralCard);
    for (const char* typed : {"", "0", "9999999999"}) {
        std::string why;
        ReadBoardNumber(typed, why);
        number->ProblemText->SetText(why);
        Check(*number, "board number, \"" + std::string(typed) + "\" refused", kGeneralCard);
    }
    // "Today" on a system that gives no date.
    headless::SetToday(0, 0, 0);
    number->OnCommand(number->TodayButton, OControl::NotifyClick);
    Check(*number, "board number, no date for today", kGeneralCard);
    Close(number);

    // The top ten of each mode, full of six-digit scores and names as long
    // as the field takes whole (wider ones are cut on their row).
    TScoresTable table;
    for (int mode = 1; mode <= 3; ++mode)
        for (int i = 0; i < OWndScores::Rows; ++i)
            table.AddRecordLine("2026-12-31\tWWWWWWWWWWWWWWWWWWWW\t" + std::to_string(mode) + "\t" +
                                std::to_string(999999 - i));
    table.Save(RecordsFile);
    for (const char* mode : {"1", "2", "3"}) {
        OWndScores* scores = OpenScreen<OWndScores>(450, 500, [mode](OWndScores& s) { s.ModeText = mode; });
        Check(*scores, std::string("top ten of mode ") + mode, kTopTenAreas);
        Check(*OpenScreen<OWndScoresClear>(400, 350, [mode](OWndScoresClear& c) { c.ModeText = mode; }, scores),
              std::string("clearing mode ") + mode, kGeneralCard);
    }

    // Statistics of each mode with the largest figures.
    PlayerStatistics stats;
    for (int mode = 1; mode <= 3; ++mode) {
        ModeStatistics& m = *stats.ForMode(mode);
        m.Played = m.Finished = m.Cleared = 999999;
        m.Won = m.Lost = 333333;
        m.Drawn = 333333;
        m.BestScore = 999999;
        m.ScoreSum = std::int64_t{999999} * 999999;
        m.LastScores.assign(LastScoresKept, 999999);
    }
    ASSERT_TRUE(SaveStatistics(StatisticsFile, stats, FileKey()).Saved());
    for (const int mode : {1, 2, 3})
        Check(*OpenScreen<OWndStats>(450, 500, [mode](OWndStats& s) { s.Mode = mode; }),
              "statistics of mode " + std::to_string(mode), kStatsCards);

    // Result screens: stored, after hints, and each end of a "Computer" game.
    struct Result {
        const char* what;
        std::int32_t mode, hints;
        ComputerOutcome outcome;
    };
    const Result results[] = {
        {"stored", 2, 0, ComputerOutcome::None},
        {"hinted", 1, 12, ComputerOutcome::None},
        {"a computer game lost", 3, 0, ComputerOutcome::ComputerWon},
        {"a computer game won", 3, 0, ComputerOutcome::PlayerWon},
        {"a computer game drawn", 3, 12, ComputerOutcome::Draw},
    };
    for (const Result& r : results) {
        LastPlayerName = "WWWWWWWWWWWWWWWWWWWW";
        OWndResult* result = OpenScreen<OWndResult>(400, 350, [&r](OWndResult& s) {
            s.Score = r.mode == 3 ? 1999998 : 999999;
            s.Mode = r.mode;
            s.HintsUsed = r.hints;
            s.Outcome = r.outcome;
            s.PlayerPoints = 999999;
            s.ComputerPoints = r.outcome == ComputerOutcome::Draw ? 999999 : 999998;
        });
        Check(*result, std::string("result, ") + r.what, kGeneralCard);
        // Each way the result was passed on, confirmed beside its button.
        for (const PassedOn how : {PassedOn::ShareSheet, PassedOn::Clipboard, PassedOn::Failed}) {
            result->SharedText->SetText(PassedOnWords(how));
            Check(*result, std::string("result, ") + r.what + ", " + PassedOnWords(how), kGeneralCard);
        }
        Close(result);
    }
}

}  // namespace
}  // namespace brixel

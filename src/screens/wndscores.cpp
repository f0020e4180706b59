/*
 * Fills the screen from the player's stored records and opens two further windows over it.
 * OnCreate builds the buttons and empty row texts first, then writes the records of ModeText into
 * the rows from the top. OnCommand serves the three buttons and hands this window and its store to
 * the statistics or the clearing question. The question calls ClearRows back once its save has
 * succeeded.
 */
#include "screens/wndscores.h"

#include <cstdlib>

#include "engine/obitmap.h"
#include "engine/ocontrol.h"
#include "engine/otext.h"
#include "screens/wndscoresclear.h"
#include "screens/wndstats.h"
#include "uikit/store.h"
#include "uikit/wndlayout.h"

namespace brixel {
namespace {

// The label bitmap naming the mode, or nullptr for an unknown mode text.
const char* ModeLabelFile(const std::string& modeText) {
    if (modeText == "1") return "CLP\\LABELS\\top10_c.bmp";
    if (modeText == "2") return "CLP\\LABELS\\top10_r.bmp";
    if (modeText == "3") return "CLP\\LABELS\\top10_t.bmp";
    return nullptr;
}

// Shows `text`; when it is wider than `limit` the text keeps its height but
// is cut to that width, still centred on its anchor.
void SetNarrowed(OText* graph, const std::string& text, double limit) {
    // The text is set first because the width tested is that of the new text. With a limit of 166,
    // a name 200 wide is cut to 166, while one of 150 returns before AutoSize is touched.
    graph->SetText(text);
    if (graph->Size.x <= limit) return;
    graph->AutoSize = false;
    graph->SetSize(limit, graph->Size.y, graph->Size.z);
    graph->Realign();
}

}  // namespace

OWndScores::OWndScores(OWindow* parent, PlayerStore& store) : OWindow(parent), Store(store) {}

bool OWndScores::OnCreate() {
    EngineGuard guard(EngineLock());
    wndlayout::AddBackground(*this, "CLP\\FORMS\\top10.bmp");

    CloseButton = wndlayout::MakeButton("Close");
    ClearButton = wndlayout::MakeButton("Clear");
    // The two buttons stand left and right of an empty middle slot one
    // button wide, 10 units away from it.
    const double b = CloseButton->Size.x;
    // On a screen 450 wide with buttons 100 wide, the middle slot starts at 175, "Close" at 65 and
    // "Clear" at 285.
    const double middle = (LogicalWidth - b) / 2;
    CloseButton->SetPosition(middle - b - 10, LogicalHeight - CloseButton->Size.y - 14,
                             CloseButton->Relative.z);
    ClearButton->SetPosition(middle + b + 10, LogicalHeight - ClearButton->Size.y - 14,
                             ClearButton->Relative.z);
    StatsButton = wndlayout::MakeButton("Stats");
    StatsButton->SetPosition(middle, LogicalHeight - StatsButton->Size.y - 14, StatsButton->Relative.z);
    AddGraph(CloseButton);
    AddGraph(StatsButton);
    AddGraph(ClearButton);

    const char* label = ModeLabelFile(ModeText);
    if (label) {
        wndlayout::AddLabel(*this, label, 225, 42);
    } else {
        AddGraph(new OBitmap());
    }

    // Every row gets its texts, at heights 100 to 397, even when fewer records exist; unused rows
    // just stay empty.
    for (int i = 0; i < Rows; ++i) {
        auto* name = new OText("");
        name->SetFont(0xC80000, 24, 400, "Arial");
        auto* score = new OText("");
        score->SetFontSpec(name->Font);
        wndlayout::AnchorAt(name, 170, 100 + 33 * i);
        wndlayout::AnchorAt(score, 318, 100 + 33 * i);
        AddGraph(name);
        AddGraph(score);
        NameTexts[i] = name;
        ScoreTexts[i] = score;
    }

    Table = Store.LoadRecords();
    int row = 0;
    // The table mixes the modes, so `row` counts matching records only. Testing it before use
    // keeps the index below Rows.
    for (const auto& [score, rec] : Table.Descending()) {
        if (row == Rows) break;
        if (rec.mode != ModeText) continue;
        SetNarrowed(NameTexts[row], rec.name, NameWidth);
        SetNarrowed(ScoreTexts[row], std::to_string(score), ScoreWidth);
        ++row;
    }

    wndlayout::StyleButtonCaptions(*this);
    // Both keys lead to "Close", so neither can start the clearing.
    EnterButton = CloseButton;
    EscapeButton = CloseButton;
    TickRate = 12;
    return OWindow::OnCreate();
}

bool OWndScores::OnClose() { return OWindow::OnClose(); }

void OWndScores::OnCommand(OControl* sender, std::uint16_t code) {
    if (!sender || (sender != CloseButton && sender != ClearButton && sender != StatsButton)) return;
    if (code == OControl::NotifyEnter) {
        wndlayout::PlayHoverSound();
        return;
    }
    if (code != OControl::NotifyClick) return;
    if (sender == CloseButton) {
        Close();
        return;
    }
    if (sender == StatsButton) {
        // The window settings have to be in place before the new window is constructed.
        WindowWidth = 450;
        WindowHeight = 500;
        auto* stats = new OWndStats(this, Store);
        stats->Mode = std::atoi(ModeText.c_str());
        // A window that could not be built is destroyed here; after a success no pointer to it is
        // kept.
        if (stats->CreateFailed || !stats->OnCreate()) stats->Destroy();
        return;
    }
    WindowWidth = 400;
    WindowHeight = 350;
    auto* question = new OWndScoresClear(this, Store);
    question->ModeText = ModeText;
    if (question->CreateFailed || !question->OnCreate()) question->Destroy();
}

void OWndScores::ClearRows() {
    EngineGuard guard(EngineLock());
    for (int i = 0; i < Rows; ++i) {
        // The pointers are null until OnCreate has run, so each text is checked before it is
        // touched.
        if (IsLiveGraph(NameTexts[i])) NameTexts[i]->SetText("");
        if (IsLiveGraph(ScoreTexts[i])) ScoreTexts[i]->SetText("");
    }
}

}  // namespace brixel

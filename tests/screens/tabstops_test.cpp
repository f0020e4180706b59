// Every screen's Tab stops: each Tab lands on a visible control, the walk
// goes round, and Shift+Tab walks the same stops back.

#include <functional>
#include <string>
#include <vector>

#include "screens/wndboardnumber.h"
#include "screens/wndexit.h"
#include "screens/wndoptions.h"
#include "screens/wndscores.h"
#include "screens/wndstats.h"
#include "screentest.h"

namespace brixel::test {
namespace {

class TabStopsTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        WriteOptionsArt();
    }

    // The top-level control that holds the focus, or nullptr.
    static const OGraph* Stop(const OWindow* w) {
        const OGraph* g = w->FocusControl;
        while (g && IsLiveGraph(g->Parent)) g = g->Parent;
        return g;
    }

    // The stops that `presses` presses of Tab (with these modifiers) reach.
    static std::vector<const OGraph*> Walk(OWindow* w, int presses, std::uint32_t modifiers) {
        std::vector<const OGraph*> seen;
        for (int i = 0; i < presses; ++i) {
            headless::Key(w->Handle, platform::KeyTab, true, modifiers);
            headless::Key(w->Handle, platform::KeyTab, false, modifiers);
            seen.push_back(Stop(w));
        }
        return seen;
    }
};

TEST_F(TabStopsTest, EveryStopOfEveryScreenIsAVisibleControlAndTheWalkGoesRound) {
    struct Case {
        const char* screen;
        std::function<OWindow*()> open;
    };
    const Case cases[] = {
        {"exit", [this] { return Open<OWndExit>(400, 350, [](OWndExit&) {}); }},
        {"board number", [this] { return Open<OWndBoardNumber>(400, 350, [](OWndBoardNumber&) {}); }},
        {"options", [this] { return Open<OWndOptions>(400, 500, [](OWndOptions&) {}); }},
        {"empty top ten", [this] {
             return Open<OWndScores>(450, 500, [](OWndScores& s) { s.ModeText = "2"; });
         }},
        {"statistics", [this] { return Open<OWndStats>(450, 500, [](OWndStats& s) { s.Mode = 2; }); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.screen);
        OWindow* w = k.open();
        w->SetFocusControl(nullptr);
        const std::vector<OControl*> stops = w->TabStops();
        ASSERT_FALSE(stops.empty());
        const int n = static_cast<int>(stops.size());
        const std::vector<const OGraph*> forwards = Walk(w, 2 * n, 0);
        for (int i = 0; i < 2 * n; ++i) {
            const OGraph* stop = forwards[static_cast<std::size_t>(i)];
            ASSERT_NE(stop, nullptr) << "Tab " << i + 1 << " focused nothing";
            EXPECT_TRUE(stop->Visible) << "Tab " << i + 1 << " focused a hidden control";
            EXPECT_EQ(stop, stops[static_cast<std::size_t>(i % n)]) << "Tab " << i + 1;
        }
        // Back from the last stop: the same stops the other way round.
        const std::vector<const OGraph*> backwards = Walk(w, n, platform::ModifierShift);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(backwards[static_cast<std::size_t>(i)], stops[static_cast<std::size_t>((2 * n - 2 - i) % n)])
                << "Shift+Tab " << i + 1;
    }
}

}  // namespace
}  // namespace brixel::test

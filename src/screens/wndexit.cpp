/*
 * Puts a yes-or-no question over the window that opened it. OnCreate builds the two buttons and
 * ties Enter to Yes and Escape to No, and OnCommand acts on what they report: a hover only plays a
 * sound, while a click on either one closes the question. Yes first saves the settings and marks
 * the parent stopped.
 */
#include "screens/wndexit.h"

#include "engine/ocontrol.h"
#include "uikit/store.h"
#include "uikit/wndlayout.h"

namespace brixel {

OWndExit::OWndExit(OWindow* parent, PlayerStore& store) : OWindow(parent), Store(store) {}

bool OWndExit::OnCreate() {
    EngineGuard guard(EngineLock());
    wndlayout::AddBackground(*this, "CLP\\FORMS\\general.bmp");

    YesButton = wndlayout::MakeButton("Yes");
    NoButton = wndlayout::MakeButton("No");
    wndlayout::PlaceButtonPair(*this, YesButton, NoButton);
    AddGraph(YesButton);
    AddGraph(NoButton);

    wndlayout::AddLabel(*this, "CLP\\LABELS\\quit.bmp", 200, 150);

    EnterButton = YesButton;
    EscapeButton = NoButton;
    TickRate = 12;
    wndlayout::StyleButtonCaptions(*this);
    return OWindow::OnCreate();
}

bool OWndExit::OnClose() { return OWindow::OnClose(); }

void OWndExit::OnCommand(OControl* sender, std::uint16_t code) {
    if (!sender || (sender != YesButton && sender != NoButton)) return;
    if (code == OControl::NotifyEnter) {
        wndlayout::PlayHoverSound();
        return;
    }
    if (code != OControl::NotifyClick) return;
    if (sender == YesButton) {
        // The shell polls the game screen's flag, waits for the store's saves
        // (this one told as they are) and ends the program.
        Store.SaveSettings();
        // Without a parent, Yes still saves the settings and closes the question.
        if (Parent) Parent->Stopped = true;
    }
    Close();
}

}  // namespace brixel

#include "screens/wndscoresclear.h"

#include "engine/ocontrol.h"
#include "engine/olongtext.h"
#include "records/scorestable.h"
#include "screens/wndscores.h"
#include "uikit/store.h"
#include "uikit/wndlayout.h"

namespace brixel {

OWndScoresClear::OWndScoresClear(OWindow* parent, PlayerStore& store) : OWindow(parent), Store(store) {}

bool OWndScoresClear::OnCreate() {
    EngineGuard guard(EngineLock());
    wndlayout::AddBackground(*this, "CLP\\FORMS\\general.bmp");

    OkButton = wndlayout::MakeButton("Ok");
    CancelButton = wndlayout::MakeButton("Cancel");
    wndlayout::PlaceButtonPair(*this, OkButton, CancelButton);
    AddGraph(OkButton);
    AddGraph(CancelButton);

    OLongText writer;
    writer.Init(this);
    // Margins from 0 to the full window width make the centred lines sit in the middle of the
    // window.
    writer.SetMargins(0, static_cast<std::int32_t>(LogicalWidth));
    writer.Y = 120;
    writer.Alignment = OLongText::JustifyCentre;
    writer.Height = 28;
    writer.Colour = 0x0000FF;
    writer.Write("All records will be deleted!");
    writer.Write("Are you sure?");

    // Enter confirms the deletion and Escape leaves the records alone.
    EnterButton = OkButton;
    EscapeButton = CancelButton;
    TickRate = 12;
    wndlayout::StyleButtonCaptions(*this);
    return OWindow::OnCreate();
}

bool OWndScoresClear::OnClose() { return OWindow::OnClose(); }

void OWndScoresClear::OnCommand(OControl* sender, std::uint16_t code) {
    if (!sender || (sender != OkButton && sender != CancelButton)) return;
    if (code == OControl::NotifyEnter) {
        wndlayout::PlayHoverSound();
        return;
    }
    if (code != OControl::NotifyClick) return;
    if (sender == OkButton) ClearRecords();
    Close();
}

void OWndScoresClear::ClearRecords() {
    // Records that could not be removed from the file are still shown. The
    // screen waits for the answer (the game screen behind it is still), so
    // that the rows it clears are those of a screen still open.
    auto* scores = dynamic_cast<OWndScores*>(Parent);
    Store.ClearRecords(ModeText, [scores](const SaveOutcome& outcome) {
        if (outcome.Saved() && scores) scores->ClearRows();
    });
    Store.Finish();
}

}  // namespace brixel

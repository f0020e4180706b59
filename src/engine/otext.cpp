/*
 * Holds a line of text and turns it into sizes, character positions and drawing calls through the
 * window, without which nothing can be measured. A new text, font or window leads to Measure,
 * which under AutoSize resizes the graph. Changes to the text, size, scroll or selection are made
 * between hiding and showing, so that the old and the new area are both reported. The character
 * queries all rest on CharBounds, which takes its numbers from the prefix widths cached by
 * PrefixWidth.
 */
#include "engine/otext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/owindow.h"

namespace brixel {
namespace {

bool SameFont(const FontSpec& a, const FontSpec& b) {
    // strncmp stops at the terminator, so leftover bytes behind a shorter face name do not count
    // as a difference.
    return std::strncmp(a.Face, b.Face, sizeof a.Face) == 0 && a.Height == b.Height &&
           a.Weight == b.Weight && a.Colour == b.Colour && a.Width == b.Width &&
           a.Escapement == b.Escapement && a.Orientation == b.Orientation &&
           a.Italic == b.Italic && a.Underline == b.Underline;
}

}  // namespace

OText::OText() : OText(std::string_view{}) {}

OText::OText(const char* text) : OText(text ? std::string_view(text) : std::string_view{}) {}

OText::OText(std::string_view text) { SetText(text); }

OText::~OText() = default;

// Also drops the prefix widths, which PrefixWidth could not otherwise tell from those of another
// text. The font stays.
void OText::Unload() {
    Text.clear();
    Text.shrink_to_fit();
    MeasuredWidth = 0;
    MeasuredHeight = 0;
    PrefixesValid = false;
}

void OText::SetText(const char* text) {
    SetText(text ? std::string_view(text) : std::string_view{});
}

void OText::SetText(std::string_view text) {
    const bool wasVisible = Visible;
    if (wasVisible) SetVisible(false);
    // The argument may be a view of the text being replaced.
    std::string copy(text);
    Unload();
    Text = std::move(copy);
    SelectionStart = SelectionEnd = 0;
    Measure();
    if (wasVisible) SetVisible(true);
}

// The prefix cache needs no reset here: PrefixWidth compares the font it was built with.
void OText::SetFont(std::uint32_t colour, std::int32_t height, std::int32_t weight,
                    const char* face) {
    Font.Colour = colour;
    Font.Height = height;
    Font.Weight = weight;
    if (face) {
        std::strncpy(Font.Face, face, sizeof Font.Face - 1);
        // strncpy writes no terminator when the name fills the space.
        Font.Face[sizeof Font.Face - 1] = '\0';
    }
    Measure();
}

void OText::SetFontSpec(const FontSpec& font) {
    Font = font;
    Font.Face[sizeof Font.Face - 1] = '\0';
    Measure();
}

void OText::Measure() {
    if (Window) {
        const std::string_view measured = Text.empty() ? std::string_view("W") : Text;
        MeasuredWidth = Window->TextWidth(measured, Font);
        MeasuredHeight = Window->TextHeight(measured, Font);
        // SetSize ignores its arguments under AutoSize and reads the measured fields, so these
        // must be set first.
        if (AutoSize) SetSize(MeasuredWidth, MeasuredHeight, Size.z);
    } else {
        MeasuredWidth = Size.x;
        MeasuredHeight = Size.y;
    }
}

void OText::SetWindow(OWindow* window) {
    // The base call comes first, because Measure reads the new Window.
    OGraph::SetWindow(window);
    Measure();
}

bool OText::SetSize(double w, double h, double d) {
    const bool wasVisible = Visible;
    // Inside SetText the graph is already hidden, so this pair does nothing there and the change
    // is not reported twice.
    if (wasVisible) SetVisible(false);
    const bool result = AutoSize ? OBitmap::SetSize(MeasuredWidth, MeasuredHeight, Size.z)
                                 : OBitmap::SetSize(w, h, d);
    if (wasVisible) SetVisible(true);
    return result;
}

void OText::Draw(ORECT* clip) {
    if (!Visible || !Window) return;
    ORECT r = Bounds();
    if (clip) {
        OGraph::Draw(clip);
        r = *clip;
    }
    // SetText leaves FirstVisible alone, so a shorter text can end before it; substr would throw
    // for a start beyond the end.
    if (Text.empty() || FirstVisible < 0 || FirstVisible >= static_cast<std::int32_t>(Text.size()))
        return;
    const auto length = static_cast<std::int32_t>(Text.size());
    // DrawTextRun gets the selection relative to the first character drawn: 2 to 6 with
    // FirstVisible 4 becomes -2 to 2, then 0 to 2 after the max.
    const std::int32_t a = std::clamp(SelectionStart, 0, length) - FirstVisible;
    const std::int32_t b = std::clamp(SelectionEnd, 0, length) - FirstVisible;
    Window->DrawTextRun(std::string_view(Text).substr(static_cast<std::size_t>(FirstVisible)),
                        Font, static_cast<int>(std::trunc(Absolute.x)),
                        static_cast<int>(std::trunc(Absolute.y)), r, std::max(a, 0),
                        std::max(b, 0));
}

// The indices are stored as given; Draw clamps them to the text.
void OText::SetSelection(std::int32_t start, std::int32_t end) {
    if (start == SelectionStart && end == SelectionEnd) return;
    const bool wasVisible = Visible;
    if (wasVisible) SetVisible(false);
    SelectionStart = start;
    SelectionEnd = end;
    if (wasVisible) SetVisible(true);
}

OGraph* OText::Clone() {
    auto* copy = new OText();
    if (!CloneInto(copy)) {
        copy->Release();
        return nullptr;
    }
    copy->AutoSize = AutoSize;
    // The common copy sized the new text while it still followed its (empty)
    // measurement; a fixed-size text keeps its source's size.
    if (!AutoSize) copy->SetSize(Size.x, Size.y, Size.z);
    // Assigned before the text, so that any measuring uses the right font. A new copy has no
    // window, so its text is measured once SetWindow supplies one.
    copy->Font = Font;
    copy->SetText(Text);
    return copy;
}

int OText::PrefixWidth(std::int32_t n) {
    const auto length = static_cast<std::int32_t>(Text.size());
    n = std::clamp(n, 0, length);
    if (!Window) return 0;
    // Rebuilt after a change of text, window or font. The table has one entry more than the text:
    // "abc" gives the widths of "", "a", "ab" and "abc". Each prefix is measured whole, so a
    // rebuild costs one window call per character.
    if (!PrefixesValid || PrefixWindow != Window || !SameFont(PrefixFont, Font)) {
        Prefixes.assign(Text.size() + 1, 0);
        const std::string_view text(Text);
        for (std::size_t i = 1; i <= text.size(); ++i)
            Prefixes[i] = Window->TextWidth(text.substr(0, i), Font);
        PrefixFont = Font;
        PrefixWindow = Window;
        PrefixesValid = true;
    }
    return Prefixes[static_cast<std::size_t>(n)];
}

void OText::SetFirstVisible(std::int32_t index) {
    if (!Window || index < 0 || index >= static_cast<std::int32_t>(Text.size()) ||
        index == FirstVisible)
        return;
    const bool wasVisible = Visible;
    if (wasVisible) SetVisible(false);
    FirstVisible = index;
    if (wasVisible) SetVisible(true);
}

ORECT OText::CharBounds(std::int32_t index) {
    const auto length = static_cast<std::int32_t>(Text.size());
    if (!Window || Text.empty() || index < 0) return {0, 0, 0, Size.y};
    // With prefix widths 0, 5, 12, 20 and FirstVisible 1, character 2 spans 7 to 15 and character
    // 0 spans -5 to 0.
    const double scrolled = PrefixWidth(FirstVisible);
    if (index < length)
        return {PrefixWidth(index) - scrolled, 0, PrefixWidth(index + 1) - scrolled, Size.y};
    const double end = PrefixWidth(length) - scrolled;
    return {end, 0, end, Size.y};
}

std::int32_t OText::IndexAtX(double x) {
    const auto length = static_cast<std::int32_t>(Text.size());
    if (!Window || x < 0 || Text.empty()) return 0;
    // A shared edge belongs to the character on its right: with the widths above, x = 7 gives
    // index 2.
    for (std::int32_t i = std::max(FirstVisible, 0); i < length; ++i)
        if (x < CharBounds(i).right) return i;
    return length;
}

std::int32_t OText::LastFullyVisible() {
    if (!Window || Text.empty()) return 0;
    for (auto i = static_cast<std::int32_t>(Text.size()) - 1; i >= FirstVisible && i >= 0; --i) {
        const ORECT b = CharBounds(i);
        // The right edge must lie strictly inside: at width 15 a character ending at 15 is passed
        // over for the one before it.
        if (b.left >= 0 && b.right < Size.x) return i;
    }
    return 0;
}

}  // namespace brixel

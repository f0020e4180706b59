#pragma once
// OText: a single-line text graph. It owns no pixels: it measures and draws
// its text through the window's text services in its FontSpec. By default it
// sizes itself to its text (an empty text measures as "W", so it still has a
// line's height). It also gives the character geometry that editing needs:
// character bounds relative to the first visible character, the character
// under an x position, and horizontal scrolling by a first visible index.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/obitmap.h"
#include "platform/fontdescription.h"

namespace brixel {

class OText : public OBitmap {
public:
    OText();
    explicit OText(std::string_view text);
    explicit OText(const char* text);
    ~OText() override;

    void Unload() override;
    void SetWindow(OWindow* window) override;
    OGraph* Clone() override;
    bool SetSize(double w, double h, double d) override;
    void Draw(ORECT* clip) override;

    // Replaces the text (nullptr counts as the empty string), repainting the
    // old and the new area.
    void SetText(std::string_view text);
    void SetText(const char* text);
    const std::string& GetText() const { return Text; }

    // Colour 0x00BBGGRR, cell height, weight and face (cut to 19 characters;
    // nullptr keeps the face); then Measure.
    void SetFont(std::uint32_t colour, std::int32_t height, std::int32_t weight, const char* face);
    void SetFontSpec(const FontSpec& font);
    // Measures the text (or "W" when empty) with the window's text service;
    // without a window the measured size is the current size.
    void Measure();

    // Horizontal scrolling: index of the first character drawn. Ignored
    // without a window, outside 0..length-1 or when unchanged.
    void SetFirstVisible(std::int32_t index);
    std::int32_t GetFirstVisible() const { return FirstVisible; }
    // Bounds of character i relative to the first visible character (left of
    // the graph: negative). i at or past the end: the empty place after the
    // last character. Without a window, an empty text or i < 0: (0, 0, 0, h).
    ORECT CharBounds(std::int32_t index);
    // The character under x (relative to the graph): the first index from the
    // first visible one whose right edge lies beyond x; the text length when x
    // lies beyond the last character; 0 without a window, for x < 0 or an
    // empty text.
    std::int32_t IndexAtX(double x);
    // The highest index from the first visible one whose character lies wholly
    // inside the graph's width; 0 if none.
    std::int32_t LastFullyVisible();

    // Highlights characters [start, end) in inverted colours (start == end:
    // none), repainting the text when it changes. Replacing the text clears
    // the selection.
    void SetSelection(std::int32_t start, std::int32_t end);
    std::int32_t GetSelectionStart() const { return SelectionStart; }
    std::int32_t GetSelectionEnd() const { return SelectionEnd; }
    bool HasSelection() const { return SelectionStart != SelectionEnd; }

    // Fields, in the order of the object model (the engine's classes and
    // fields as first laid down: ARCHITECTURE.md, Glossary).
    FontSpec Font;
    bool AutoSize = true;
    double MeasuredWidth = 0;
    double MeasuredHeight = 0;

protected:
    // Width of the first n characters, from a per-text cache of all prefix
    // widths: editing asks for many of them after each change.
    int PrefixWidth(std::int32_t n);

    std::string Text;
    std::int32_t FirstVisible = 0;
    std::int32_t SelectionStart = 0;
    std::int32_t SelectionEnd = 0;

private:
    std::vector<int> Prefixes;  // Prefixes[n]: width of characters 0..n-1
    FontSpec PrefixFont;
    const OWindow* PrefixWindow = nullptr;
    bool PrefixesValid = false;
};

}  // namespace brixel

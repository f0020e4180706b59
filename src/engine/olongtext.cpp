#include "engine/olongtext.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/owindow.h"

namespace brixel {
namespace {

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::int32_t Trunc(double v) { return static_cast<std::int32_t>(std::trunc(v)); }

}  // namespace

void OLongText::Init(OWindow* window) {
    *this = OLongText{};
    Window = window;
    Right = window ? Trunc(window->LogicalWidth) : 0;
}

void OLongText::SetMargins(std::int32_t left, std::int32_t right) {
    Left = left;
    Right = right;
    X = left;
}

void OLongText::ApplyFont(OText* text) const {
    if (!text) return;
    FontSpec font;
    std::memcpy(font.Face, Face, sizeof font.Face);
    font.Face[sizeof font.Face - 1] = '\0';
    font.Height = Height;
    font.Weight = Weight;
    font.Colour = Colour;
    font.Width = Width;
    font.Escapement = Escapement;
    font.Orientation = Orientation;
    font.Italic = Italic;
    font.Underline = Underline;
    text->SetFontSpec(font);
}

void OLongText::Write(std::string_view text) {
    if (text.empty() || !Window) return;
    std::vector<OText*> line;
    std::string word;

    // Aligns the words of the finished line and moves the pen to the start of
    // the next one, one height of `placed` lower.
    auto finishLine = [&](const OText* placed) {
        if (!line.empty()) {
            const OText* last = line.back();
            const std::int32_t free = Trunc(Right - (last->Relative.x + last->Size.x));
            const std::int32_t offset = Alignment == JustifyLeft ? 0 : Alignment == JustifyCentre ? free / 2 : free;
            if (offset != 0)
                for (OText* w : line) w->MoveBy(offset, 0, 0);
        }
        line.clear();
        X = Left;
        Y = Trunc(Y + placed->Size.y);
    };
    // Starts a new line with the word that did not fit on the current one.
    auto wrap = [&](OText* placed) {
        finishLine(placed);
        placed->SetPosition(Left, Y, 0);
        X = Trunc(Left + placed->Size.x);
        line.push_back(placed);
    };

    for (std::size_t at = 0; at <= text.size(); ++at) {
        const bool end = at == text.size();
        if (!end && !IsWhiteSpace(text[at])) {
            word.push_back(text[at]);
            continue;
        }
        word.push_back(' ');
        auto* graph = new OText();
        ApplyFont(graph);
        graph->SetText(word);
        Window->AddGraph(graph);
        graph->SetPosition(X, Y, 0);
        word.clear();
        // A word wider than the whole line stays on the line it starts, rather
        // than leaving an empty line above it.
        const bool fits = !(Right < X + graph->Size.x) || line.empty();
        if (!fits) {
            wrap(graph);
        } else {
            if (!end) X = Trunc(X + graph->Size.x);
            line.push_back(graph);
        }
        if (end) finishLine(graph);
    }
}

}  // namespace brixel

#pragma once
// What the platform's tests share: an engine surface to present and a
// handler that records its messages.

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace brixel::platform {

// A bottom-up engine surface with one extra row, as the engine makes it.
struct EngineImage {
    int Width;
    int Height;  // visible rows
    int Stride;
    std::vector<std::uint8_t> Bits;

    EngineImage(int width, int height)
        : Width(width), Height(height), Stride((width * 3 + 3) / 4 * 4),
          Bits(static_cast<std::size_t>(Stride) * (height + 1), 0) {}

    void Fill(const IntRect& r, std::uint32_t colour) {
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) {
                std::uint8_t* p = Bits.data() + static_cast<std::size_t>(Height - y) * Stride + 3 * x;
                p[0] = static_cast<std::uint8_t>(colour >> 16);  // blue
                p[1] = static_cast<std::uint8_t>(colour >> 8);
                p[2] = static_cast<std::uint8_t>(colour);        // red
            }
    }
    std::uint32_t At(int x, int y) const {
        const std::uint8_t* p = Bits.data() + static_cast<std::size_t>(Height - y) * Stride + 3 * x;
        return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
    }
    Surface View() { return {Bits.data(), Width, Height + 1, Stride}; }
};

// Records every message a window's handler gets.
struct Recorder {
    std::vector<Message> Messages;
    bool VetoClose = false;

    static bool Handle(void* context, Message& m) {
        auto* self = static_cast<Recorder*>(context);
        self->Messages.push_back(m);
        return m.Kind == MessageKind::Close && self->VetoClose;
    }
    int Count(MessageKind kind) const {
        int n = 0;
        for (const Message& m : Messages) n += m.Kind == kind;
        return n;
    }
};

}  // namespace brixel::platform

#pragma once
// OGraph: the base of everything drawn inside an engine window.
//
// Coordinates are doubles in window logical pixels; x right, y down, z depth
// (larger z lies farther back). A graph never paints on its own: each change
// of its appearance becomes an area report that travels up through its
// parents to the owner window, which repaints in depth order.
//
// Graphs are created with new and destroyed only through Release.

#include <cstdint>
#include <istream>
#include <vector>

namespace brixel {

class OWindow;
class OClip;

// Rectangle of doubles; right and bottom exclusive.
struct ORECT {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    bool Empty() const { return left >= right || top >= bottom; }
    friend bool operator==(const ORECT&, const ORECT&) = default;
};

struct OPoint3 {
    double x = 0;
    double y = 0;
    double z = 0;
};

// Nearest integer with halves toward zero: 2.5 -> 2, -2.5 -> -2, 2.6 -> 3.
int RoundPixel(double v);

// True when a move from `from` to `to` changes the rounded position on any
// axis: sub-pixel moves report nothing.
bool PixelJump(const OPoint3& from, const OPoint3& to);

// True when p is the address of a graph that exists now.
class OGraph;
bool IsLiveGraph(const OGraph* p);

class OGraph {
public:
    // State bits.
    static constexpr std::uint32_t StateDestroying = 2;
    static constexpr std::uint32_t StateRealigning = 4;
    // Alignment bits.
    static constexpr std::uint8_t AlignLeft = 1;
    static constexpr std::uint8_t AlignRight = 2;
    static constexpr std::uint8_t AlignTop = 4;
    static constexpr std::uint8_t AlignBottom = 8;
    // All four: centred on the anchor (or in the container).
    static constexpr std::uint8_t AlignCentre = AlignLeft | AlignRight | AlignTop | AlignBottom;

    OGraph();
    OGraph(const OGraph&) = delete;
    OGraph& operator=(const OGraph&) = delete;

    virtual ~OGraph();
    virtual void Unload();
    virtual void SetPersistent(bool persistent);
    virtual void SetParent(OClip* parent);
    virtual void SetWindow(OWindow* window);
    virtual OGraph* Clone();
    virtual void SaveGeometry();
    virtual void RestoreGeometry();
    virtual void MoveBy(double dx, double dy, double dz);
    virtual bool SetPosition(double x, double y, double z);
    virtual bool SetSize(double w, double h, double d);
    virtual bool ShiftBy(double dx, double dy, double dz);
    virtual bool LoadFile(const char* name);
    // Reads content from a binary stream at its current position; budget is
    // the number of bytes the content may take (a negative budget: unlimited).
    virtual bool LoadStream(std::istream& stream, std::int64_t budget);
    virtual void Tick(std::uint32_t now);
    virtual void Draw(ORECT* clip);
    virtual void SetVisible(bool visible);
    virtual void SetTransparency(int transparency);
    virtual void ReportArea(OGraph* graph, bool hidden, ORECT* rect);

    // The only way to destroy a graph; spares persistent and shared graphs.
    void Release();
    // Recomputes the relative position from the alignment bits.
    void Realign();

    // Own bounds: absolute position and size.
    ORECT Bounds() const;

    bool IsDestroying() const { return (StateBits & StateDestroying) != 0; }

    // Fields, in the order of the object model (the engine's classes and
    // fields as first laid down: ARCHITECTURE.md, Glossary). Screen code sets
    // Alignment, AnchorMode, AnchorX/Y, ColourKey and Tag directly; the rest is read-only
    // outside the engine.
    bool Persistent = false;
    OWindow* Window = nullptr;
    OClip* Parent = nullptr;
    std::uint32_t LastTick = 0;
    std::int32_t OrderNumber = 0;
    std::int32_t ShareCount = 0;
    std::vector<std::int32_t> Commands;
    std::uint32_t StateBits = 0;
    std::uint8_t Alignment = 0;
    bool AnchorMode = false;
    double AnchorX = 0;
    double AnchorY = 0;
    OPoint3 Absolute;
    OPoint3 Relative;
    OPoint3 Size;
    OPoint3 PrevAbsolute;
    OPoint3 PrevRelative;
    OPoint3 PrevSize;
    bool Visible = true;
    std::uint32_t ColourKey = 0;
    std::int32_t Transparency = 0;
    std::int32_t Tag = 0;
    OGraph* Source = nullptr;
    // Construction sequence number: the last tie-break of the draw order, so
    // that graphs equal in depth and owner are drawn in creation order.
    std::uint64_t Serial = 0;

protected:
    // The common part of every Clone: `copy` is the new graph of the concrete
    // class, this is the graph being copied. Returns false when the copy fails
    // (the caller then releases `copy`).
    bool CloneInto(OGraph* copy);
    // Gives up the share of Source (which releases it when this was its last
    // share) and forgets it.
    void ReleaseSource();
    // True when the parent is live and visible (or there is none).
    bool ParentVisible() const;
};

}  // namespace brixel

// The BMP and clip loaders under the memory bound: whatever a file declares,
// loading it holds at most LoadMemoryBound(file size) bytes, measured by
// counting every allocation (heapmeter); and an allocation failure anywhere
// in a load fails that load.

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "budget/loadbudget.h"
#include "enginetest.h"
#include "heapmeter.h"

namespace brixel::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A BMP file with a 40-byte header declaring width x height at `bits` bits,
// a palette of `colours` grey entries and `rowBytes` bytes of rows (0x5A):
// fewer than the header declares makes a short file.
Bytes Bmp(std::int32_t width, std::int32_t height, int bits, std::size_t rowBytes, int colours = 0) {
    Bytes out(54 + 4 * static_cast<std::size_t>(colours), 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 14, 40);
    Put32(out, 18, static_cast<std::uint32_t>(width));
    Put32(out, 22, static_cast<std::uint32_t>(height));
    out[26] = 1;
    out[28] = static_cast<std::uint8_t>(bits);
    Put32(out, 46, static_cast<std::uint32_t>(colours));
    for (int i = 0; i < colours; ++i) std::memset(&out[54 + 4 * i], i * 255 / (colours > 1 ? colours - 1 : 1), 3);
    out.resize(out.size() + rowBytes, 0x5A);
    return out;
}

// A clip file whose `entries` resource entries all name one bitmap record of
// width x height (24 bits), followed by `frames` frames that all show
// bitmap 0.
Bytes ClipNamingOneRecord(int entries, int frames, int width, int height) {
    const std::size_t dataSize = 12 * static_cast<std::size_t>(entries) + 32 * static_cast<std::size_t>(frames);
    const std::string record = RecordBytes(SolidRecord(width, height, 0x336699));
    Bytes out(32 + dataSize, 0);
    Put32(out, 0, 0x89);
    Put32(out, 8, static_cast<std::uint32_t>(dataSize));
    const float rate = 10;
    std::memcpy(&out[20], &rate, 4);
    Put32(out, 24, static_cast<std::uint32_t>(entries));
    Put32(out, 28, static_cast<std::uint32_t>(frames));
    for (int i = 0; i < entries; ++i) {
        const std::size_t at = 32 + 12 * static_cast<std::size_t>(i);
        Put32(out, at, static_cast<std::uint32_t>(32 + dataSize));
        Put32(out, at + 4, static_cast<std::uint32_t>(record.size()));
        out[at + 8] = 1;
    }
    out.insert(out.end(), record.begin(), record.end());
    return out;
}

class LoadMemoryTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        folder = TestFolder("brixel_loadmemory_");
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        EngineTest::TearDown();
    }

    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = (folder / name).string();
        EXPECT_TRUE(WriteBinaryFile(path, bytes));
        return path;
    }

    std::filesystem::path folder;
};

TEST_F(LoadMemoryTest, BmpFilesStayWithinTheBound) {
    const struct {
        const char* name;
        Bytes bytes;
        bool loads;
    } cases[] = {
        // A 54-byte header asking for 192 MB of rows.
        {"tiny header, 8000 x 8000 at 24 bits", Bmp(8000, 8000, 24, 0), false},
        // Blank-padded up to the size of the largest picture the game ships.
        {"tiny header, 800 x 600 at 24 bits", Bmp(800, 600, 24, 0), true},
        // 1.92 MB of stored rows and their 1.44 MB conversion.
        {"tiny header, 800 x 600 at 32 bits", Bmp(800, 600, 32, 0), true},
        {"tiny header, 1000 x 1000 at 32 bits", Bmp(1000, 1000, 32, 0), false},
        {"whole 32-bit file, 1000 x 1000", Bmp(1000, 1000, 32, 4000000), true},
        // 512 KB of rows become 12 MB of 24-bit pixels.
        {"whole 1-bit file, 2048 x 2048", Bmp(2048, 2048, 1, 2048 * 256, 2), true},
        {"tiny header, 16384 x 16384 at 1 bit", Bmp(16384, 16384, 1, 0, 2), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("picture.bmp", c.bytes);
        OBitmap b;
        const HeapPeak peak;
        EXPECT_EQ(b.LoadFile(path.c_str()), c.loads);
        EXPECT_LE(peak.Bytes(), LoadMemoryBound(static_cast<std::int64_t>(c.bytes.size())));
        EXPECT_EQ(b.Data() != nullptr, c.loads);
        b.Unload();
    }
}

TEST_F(LoadMemoryTest, ClipFilesStayWithinTheBound) {
    ClipFileContent sixteenBits;
    sixteenBits.Bitmaps.push_back(SixteenBitRecord(1000, 1000, 0x3C));
    sixteenBits.Frames.push_back({});

    const struct {
        const char* name;
        Bytes bytes;
        bool loads;
        int frames;
    } cases[] = {
        // Each entry decodes its own copy: 2000 copies of 12 KB from a 36 KB file.
        {"2000 entries naming one record", ClipNamingOneRecord(2000, 1, 64, 64), false, 0},
        {"10 entries naming one record", ClipNamingOneRecord(10, 1, 64, 64), true, 1},
        // Frames share their bitmap's pixels: only the graphs grow.
        {"20000 frames showing one bitmap", ClipNamingOneRecord(1, 20000, 64, 64), true, 20000},
        // 2 MB of 16-bit rows, converted to 3 MB of 24-bit ones.
        {"one 16-bit record of 1000 x 1000", EncodeClipFile(sixteenBits), true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("clip.clp", c.bytes);
        OClip clip;
        const HeapPeak peak;
        EXPECT_EQ(clip.LoadFile(path.c_str()), c.loads);
        EXPECT_LE(peak.Bytes(), LoadMemoryBound(static_cast<std::int64_t>(c.bytes.size())));
        EXPECT_EQ(clip.Count, c.frames);
        clip.Unload();
    }
}

// Fails each allocation of a load in turn, until a load makes no allocation
// that is failed: every failed one must fail the load, and a failed load
// must leave nothing behind (the asan build checks for leaks). `load` (n,
// failed) loads with allocation n failing and sets `failed` when it did.
template <typename Load>
void FailEachAllocation(Load load) {
    for (std::int64_t n = 1;; ++n) {
        SCOPED_TRACE(n);
        bool failed = false;
        const bool loaded = load(n, failed);
        if (!failed) {
            EXPECT_TRUE(loaded);
            break;
        }
        EXPECT_FALSE(loaded);
    }
}

TEST_F(LoadMemoryTest, AnAllocationFailureFailsTheLoad) {
    const std::string clipPath = Write("clip.clp", EncodeClipFile(MixedClipContent()));
    FailEachAllocation([&](std::int64_t n, bool& failed) {
        OClip clip;
        bool loaded = false;
        {
            const FailAllocation failure(n);
            loaded = clip.LoadFile(clipPath.c_str());
            failed = failure.Happened();
        }
        EXPECT_EQ(clip.Count, static_cast<int>(clip.Frames.size()));
        EXPECT_TRUE(!loaded || clip.Count == 3);
        clip.Unload();
        return loaded;
    });

    const std::string bmpPath = Write("picture.bmp", Bmp(3, 2, 8, 8, 4));
    FailEachAllocation([&](std::int64_t n, bool& failed) {
        OBitmap b;
        bool loaded = false;
        {
            const FailAllocation failure(n);
            loaded = b.LoadFile(bmpPath.c_str());
            failed = failure.Happened();
        }
        EXPECT_EQ(b.Data() != nullptr, loaded);
        b.Unload();
        return loaded;
    });
}

}  // namespace
}  // namespace brixel::test

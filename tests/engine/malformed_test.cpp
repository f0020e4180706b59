// Loaders against broken files: each answers as the table says, and none
// reads outside a buffer (run under the asan preset to see the latter).
// The fixtures are written by tests/fixtures/engine/make_fixtures.py.

#include <fstream>
#include <iterator>

#include "enginetest.h"

namespace brixel::test {
namespace {

const std::string kDir = std::string(BRIXEL_FIXTURES) + "/engine/";

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class MalformedTest : public EngineTest {};

TEST_F(MalformedTest, BmpFiles) {
    const struct {
        const char* file;
        bool loads;
    } cases[] = {
        {"bmp_good.bmp", true},
        {"bmp_wrong_magic.bmp", true},  // the signature is not checked
        {"bmp_truncated_header.bmp", false},
        {"bmp_header_size_huge.bmp", false},
        {"bmp_header_size_small.bmp", false},
        {"bmp_negative_width.bmp", false},
        {"bmp_huge_dimensions.bmp", false},
        {"bmp_int_min_height.bmp", false},
        {"bmp_palette_over_256.bmp", false},
        {"bmp_bit_count_huge.bmp", false},
        {"bmp_image_size_beyond_rows.bmp", true},  // reads what fits the rows
        {"bmp_truncated_pixels.bmp", true},        // short reads leave rows unfilled
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        OBitmap b;
        EXPECT_EQ(b.LoadFile((kDir + c.file).c_str()), c.loads);
        EXPECT_EQ(b.Data() != nullptr, c.loads);
        b.Unload();
    }
}

TEST_F(MalformedTest, ClipFiles) {
    const struct {
        const char* file;
        bool loads;
    } cases[] = {
        {"clip_good.clp", true},
        {"clip_wrong_magic.clp", false},
        {"clip_truncated_header.clp", false},
        {"clip_data_size_beyond_file.clp", false},
        {"clip_resource_offset_beyond_file.clp", false},
        {"clip_frame_index_out_of_range.clp", false},
        {"clip_negative_frame_index.clp", false},
        {"clip_negative_counts.clp", false},
        {"clip_resource_count_huge.clp", false},
        {"clip_frame_count_beyond_block.clp", false},
        {"clip_command_count_beyond_block.clp", false},
        {"clip_record_huge.clp", false},
        {"clip_record_negative_width.clp", false},
        {"clip_record_truncated.clp", false},
        {"clip_record_channels_overflow.clp", false},
        {"clip_rate_nan.clp", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        OClip clip;
        EXPECT_EQ(clip.LoadFile((kDir + c.file).c_str()), c.loads);
        EXPECT_GE(clip.FrameRate, 0);
        EXPECT_EQ(clip.Count, static_cast<int>(clip.Frames.size()));
        clip.Unload();
    }
}

TEST_F(MalformedTest, EveryTruncationOfAGoodFileIsSafe) {
    // The last frame reuses bitmap 0, so clones are built on the way.
    const std::vector<std::uint8_t> bytes = EncodeClipFile(MixedClipContent());
    const std::string whole(bytes.begin(), bytes.end());
    for (std::size_t n = 0; n <= whole.size(); ++n) {
        OClip clip;
        std::istringstream in(whole.substr(0, n));
        const bool loaded = clip.LoadStream(in, -1);
        EXPECT_EQ(loaded, n == whole.size()) << n;
        clip.Unload();
    }

    const std::string bmp = ReadAll(kDir + "bmp_truncated_pixels.bmp");
    ASSERT_FALSE(bmp.empty());
    const std::string path = ::testing::TempDir() + "brixel_truncated.bmp";
    for (std::size_t n = 0; n <= bmp.size(); ++n) {
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bmp.data(), static_cast<std::streamsize>(n));
        OBitmap b;
        b.LoadFile(path.c_str());
        b.Unload();
    }
    std::remove(path.c_str());
}

TEST_F(MalformedTest, LoadedBrokenBitmapsDrawSafely) {
    // A bitmap loaded from a short file draws its rows as far as they were
    // read (the lowest one here) and zeros above.
    OWindow* w = NewWindow();
    auto* b = new OBitmap();
    ASSERT_TRUE(b->LoadFile((kDir + "bmp_truncated_pixels.bmp").c_str()));
    b->ColourKey = 1;
    b->SetPosition(-3, 70, 0);
    w->AddGraph(b);
    w->Redraw();
    EXPECT_EQ(w->PixelAt(0, 77), 0x404040u);
    EXPECT_EQ(w->PixelAt(0, 70), 0u);
    EXPECT_EQ(w->PixelAt(5, 77), kBackground);
}

}  // namespace
}  // namespace brixel::test

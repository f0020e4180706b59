// Runs the art generator into temporary folders and checks what it wrote by
// the files' own header fields: sizes, frame counts, formats, keys, and that
// two runs give the same bytes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "rules/kinds.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Opens in binary mode so that no byte is translated on any platform. A file that can't be opened
// yields an empty vector rather than an error, so the callers' size checks are what turn a missing
// file into a test failure.
Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Builds the value from single bytes, lowest first, so the result doesn't depend on the host's
// byte order: 28 00 00 00 in hex reads as 40. The top byte is cast before its shift because
// shifting it as a signed int could reach the sign bit. There is no bounds check here; callers
// compare the file's size first.
std::uint32_t U32(const Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
// The cast keeps the sign, so a top-down bitmap's negative height arrives as a negative number and
// can be rejected by the caller.
std::int32_t I32(const Bytes& b, std::size_t at) { return static_cast<std::int32_t>(U32(b, at)); }
std::uint16_t U16(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }
// Copies the bit pattern instead of converting the number: the stored word 0x41400000 becomes
// 12.0, not about 1.09 billion. memcpy does this without breaking the aliasing rules.
float F32(const Bytes& b, std::size_t at) {
    const std::uint32_t bits = U32(b, at);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Only the program's path is quoted here, so callers must quote any folder they pass in args. The
// result is what std::system returns, which on POSIX is a wait status and not the plain exit code;
// the tests therefore compare it only with zero.
int RunArtgen(const std::string& args) {
    const std::string command = std::string("\"") + ARTGEN_PROGRAM + "\" " + args + " > /dev/null 2>&1";
    return std::system(command.c_str());
}

// Every regular file below a folder, by relative path, with its bytes.
std::map<std::string, Bytes> Tree(const fs::path& root) {
    // Keys are relative to the root, so the trees of two different output folders can be matched
    // name by name.
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = ReadAll(entry.path());
    return files;
}

// A 24-bit BMP as the game reads it.
struct Bmp {
    std::int32_t Width = 0, Height = 0;
    Bytes Rows;  // bottom-up, padded
    // Rounds a row up to a multiple of four bytes, as BMP requires. At width 450 the pixels take
    // 1350 bytes; 10800 + 31 bits rounded down to a multiple of 32 is 10816, which gives 1352.
    int Stride() const { return ((24 * Width + 31) & ~31) / 8; }
    // Row 0 is the bottom row of the picture. The bytes are stored blue, green, red, so the result
    // has the form 0xRRGGBB with a zero top byte. Coordinates are not checked: the caller must
    // stay within Width and Height.
    std::uint32_t Pixel(int x, int rowFromBottom) const {
        const std::size_t at = static_cast<std::size_t>(rowFromBottom) * Stride() + 3 * x;
        return Rows[at] | (Rows[at + 1] << 8) | (Rows[at + 2] << 16);
    }
};

// Uses EXPECT throughout because the ASSERT macros can't be used in a function that returns a
// value. A file too short for its headers gives a Bmp of size 0 by 0, so callers must assert the
// dimensions before they loop over pixels, or the loops would pass without looking at anything.
Bmp ParseBmp(const Bytes& b, const std::string& name) {
    SCOPED_TRACE(name);
    Bmp bmp;
    EXPECT_GE(b.size(), 54u);
    if (b.size() < 54) return bmp;
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(U32(b, 14), 40u);
    EXPECT_EQ(U16(b, 28), 24) << "bits per pixel";
    EXPECT_EQ(U32(b, 30), 0u) << "compression";
    bmp.Width = I32(b, 18);
    bmp.Height = I32(b, 22);
    EXPECT_GT(bmp.Height, 0) << "stored bottom-up";
    // The 54 bytes are the 14-byte file header plus the 40-byte info header. A 400 by 350 picture
    // has a stride of 1200, so its file must be exactly 420054 bytes long.
    EXPECT_EQ(b.size(), 54u + static_cast<std::size_t>(bmp.Stride()) * bmp.Height);
    bmp.Rows.assign(b.begin() + 54, b.end());
    return bmp;
}

// A clip file's frames, read by the header, resource and frame entries.
struct ClipFrame {
    std::int32_t Width = 0, Height = 0;
    std::uint32_t Key = 0;
    Bmp Pixels;
    std::vector<std::int32_t> Commands;
};
struct Clip {
    float FrameRate = 0;
    std::vector<ClipFrame> Frames;
};

// Walks a 32-byte header, then 12 bytes for each resource, then 32 bytes for each frame followed
// by its four-byte commands. Resource offsets count from the start of the file. The bitmaps are
// collected first because frames refer to them by index. On a broken entry it returns the frames
// read so far, which the caller's frame count check then reports.
Clip ParseClip(const Bytes& b, const std::string& name) {
    SCOPED_TRACE(name);
    Clip clip;
    EXPECT_GE(b.size(), 32u);
    if (b.size() < 32) return clip;
    EXPECT_EQ(U32(b, 0), 0x89u) << "magic";
    const std::uint32_t dataSize = U32(b, 8);
    clip.FrameRate = F32(b, 20);
    const std::int32_t resources = I32(b, 24);
    const std::int32_t frames = I32(b, 28);
    EXPECT_LE(32u + dataSize, b.size());
    std::vector<ClipFrame> bitmaps;
    std::size_t at = 32;
    for (std::int32_t r = 0; r < resources; ++r, at += 12) {
        EXPECT_EQ(U16(b, at + 8), 1) << "bitmap resource";
        const std::uint32_t offset = U32(b, at), size = U32(b, at + 4);
        EXPECT_LE(static_cast<std::size_t>(offset) + size, b.size());
        // The EXPECT above only records the failure, so this return is what keeps the reads below
        // from following a bad offset. The sum is made in size_t so that two large 32-bit values
        // don't wrap on a 64-bit build.
        if (static_cast<std::size_t>(offset) + size > b.size()) return clip;
        ClipFrame bitmap;
        bitmap.Width = I32(b, offset);
        bitmap.Height = I32(b, offset + 4);
        bitmap.Key = U32(b, offset + 8);
        EXPECT_EQ(b[offset + 12] + b[offset + 13] + b[offset + 14], 24) << "24-bit record";
        bitmap.Pixels.Width = bitmap.Width;
        bitmap.Pixels.Height = bitmap.Height;
        EXPECT_GT(bitmap.Height, 0);
        // A record is a 16-byte header followed by padded rows. A 33 by 33 bitmap has a stride of
        // 100, so its size must be 16 + 3300 = 3316.
        EXPECT_EQ(size, 16u + static_cast<std::uint32_t>(bitmap.Pixels.Stride() * bitmap.Height));
        bitmap.Pixels.Rows.assign(b.begin() + offset + 16, b.begin() + offset + size);
        bitmaps.push_back(bitmap);
    }
    for (std::int32_t f = 0; f < frames; ++f) {
        EXPECT_LE(at + 32, 32u + dataSize);
        if (at + 32 > b.size()) return clip;
        // Read as signed so that a stored 0xFFFF becomes -1 and fails the range check below.
        const std::int16_t index = static_cast<std::int16_t>(U16(b, at + 24));
        const std::uint16_t count = U16(b, at + 26);
        EXPECT_TRUE(index >= 0 && index < static_cast<int>(bitmaps.size())) << "frame " << f;
        if (index < 0 || index >= static_cast<int>(bitmaps.size())) return clip;
        // A copy, because several frames may use the same bitmap while each has its own command
        // list.
        ClipFrame frame = bitmaps[static_cast<std::size_t>(index)];
        at += 32;
        for (std::uint16_t c = 0; c < count; ++c, at += 4) frame.Commands.push_back(I32(b, at));
        clip.Frames.push_back(frame);
    }
    // The data size counts from the end of the header and covers both tables. Three resources and
    // three frames with one command each take 36 + 108 bytes, so the walk must end at 32 + 144 =
    // 176.
    EXPECT_EQ(at, 32u + dataSize) << "frame entries fill the data block";
    return clip;
}

// Runs the generator once for the whole suite and lets the tests read the same output. googletest
// creates a new fixture object for each test, so the folder and the exit status have to be static
// to be shared.
class ArtgenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test programs running at the same time out of each other's folders.
        // A folder left behind under a reused id is removed first, so stale files can't stand in
        // for ones the generator failed to write.
        root_ = fs::temp_directory_path() / ("brixel_artgen_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        status_ = RunArtgen("\"" + (root_ / "a").string() + "\"");
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }

    // A fatal failure here skips the test body, so a failed run is reported as such and not as a
    // string of missing files.
    void SetUp() override { ASSERT_EQ(status_, 0) << "artgen failed"; }

    static Bytes File(const std::string& relative) { return ReadAll(root_ / "a" / relative); }

    static inline fs::path root_;
    // Starts nonzero so that SetUp fails unless a run has actually succeeded.
    static inline int status_ = -1;
};

// The second run goes to a sibling folder under the same root, so the suite's teardown removes it
// too. Equal file counts, with every name from the first tree found in the second, mean that both
// runs wrote the same set of names.
TEST_F(ArtgenTest, TwoRunsWriteIdenticalFiles) {
    ASSERT_EQ(RunArtgen("\"" + (root_ / "b").string() + "\""), 0);
    const auto first = Tree(root_ / "a");
    const auto second = Tree(root_ / "b");
    // Two empty trees would compare as equal.
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, bytes] : first) {
        ASSERT_TRUE(second.contains(name)) << name;
        EXPECT_TRUE(bytes == second.at(name)) << name << " differs between runs";
    }
}

TEST_F(ArtgenTest, ScreenBackgroundsHaveTheirSizesAndNoKeyBlack) {
    struct Case {
        const char* Path;
        int Width, Height;
    };
    const Case cases[] = {
        {"CLP/FORMS/main.bmp", 800, 600},    {"CLP/FORMS/intro.bmp", 400, 400},
        {"CLP/FORMS/help.bmp", 700, 500},    {"CLP/FORMS/top10.bmp", 450, 500},
        {"CLP/FORMS/general.bmp", 400, 350}, {"CLP/FORMS/options.bmp", 400, 500},
        {"CLP/FORMS/stats.bmp", 450, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        const Bmp bmp = ParseBmp(File(c.Path), c.Path);
        // Fatal, because an unreadable picture has size 0 by 0 and would otherwise pass the black
        // pixel count below.
        ASSERT_EQ(bmp.Width, c.Width);
        ASSERT_EQ(bmp.Height, c.Height);
        // The screens draw their backgrounds with black as the key: a black
        // pixel would show the window behind it.
        int black = 0;
        for (int y = 0; y < bmp.Height; ++y)
            for (int x = 0; x < bmp.Width; ++x) black += bmp.Pixel(x, y) == 0;
        EXPECT_EQ(black, 0);
    }
}

TEST_F(ArtgenTest, LabelsShowTextOnTheirCornerKey) {
    const char* labels[] = {"score", "points", "y_score", "c_score", "top10_c", "top10_r",
                            "top10_t", "congrat", "result", "yourname", "quit"};
    for (const char* label : labels) {
        const std::string path = std::string("CLP/LABELS/") + label + ".bmp";
        SCOPED_TRACE(path);
        const Bmp bmp = ParseBmp(File(path), path);
        ASSERT_GT(bmp.Width, 20);
        ASSERT_GT(bmp.Height, 10);
        // The engine keys on the first stored pixel: the whole border must be
        // that colour, and the letters must not be.
        const std::uint32_t key = bmp.Pixel(0, 0);
        int border = 0, text = 0;
        for (int y = 0; y < bmp.Height; ++y) {
            for (int x = 0; x < bmp.Width; ++x) {
                const bool edge = x == 0 || y == 0 || x == bmp.Width - 1 || y == bmp.Height - 1;
                // Counts the edge pixels that differ from the key, so the expected number is zero.
                if (edge) border += bmp.Pixel(x, y) != key;
                text += bmp.Pixel(x, y) != key;
            }
        }
        EXPECT_EQ(border, 0);
        // More than a twentieth of the picture must be lettering: a 100 by 20 label needs over 100
        // pixels that aren't the key colour. This catches a label that came out blank.
        EXPECT_GT(text, bmp.Width * bmp.Height / 20);
    }
}

TEST_F(ArtgenTest, ClipsHaveTheirFramesSizesAndKeyedCorners) {
    // The size limits are inclusive and apply to each frame. A null Path marks a skin, whose file
    // name is worked out in the loop.
    struct Case {
        const char* Path;
        int Frames;
        int MinWidth, MaxWidth, MinHeight, MaxHeight;
        bool KeyedCorners;
    };
    std::vector<Case> cases = {
        {"CLP/BUTTONS/button.clp", 3, 100, 120, 40, 50, true},
        {"CLP/BUTTONS/widebtn.clp", 3, 170, 200, 40, 50, true},
        {"CLP/BUTTONS/undo.clp", 3, 90, 110, 44, 56, true},
        {"CLP/BUTTONS/help.clp", 3, 20, 28, 18, 26, true},
        {"CLP/BUTTONS/hide.clp", 3, 20, 28, 18, 26, true},
        {"CLP/BUTTONS/close.clp", 3, 20, 28, 18, 26, true},
        {"CLP/BUTTONS/check1.clp", 3, 24, 32, 24, 32, true},
        {"CLP/BUTTONS/check2.clp", 3, 24, 32, 24, 32, true},
        {"CLP/EDIT/edit.clp", 1, 260, 280, 30, 38, true},
        {"CLP/def_btn.clp", 3, 60, 140, 24, 50, false},
        {"CLP/def_edit.clp", 1, 200, 280, 24, 40, false},
        {"CLP/def_cbox.clp", 6, 16, 32, 16, 32, true},
    };
    // Two frames a colour: its normal and its highlighted look.
    for (int skin = 0; skin < brixel::SkinCount; ++skin)
        cases.push_back({nullptr, 2 * brixel::ColourCount, 32, 35, 32, 35, true});
    int skin = 0;
    for (const Case& c : cases) {
        // The counter advances only for entries without a path, so the skins pushed above become
        // 0.clp, 1.clp and so on in order.
        const std::string path = c.Path ? c.Path : "CLP/SKINS/" + std::to_string(skin++) + ".clp";
        SCOPED_TRACE(path);
        const Clip clip = ParseClip(File(path), path);
        ASSERT_EQ(static_cast<int>(clip.Frames.size()), c.Frames);
        // Skins must not raise the game screen's tick rate above 12.
        EXPECT_GE(clip.FrameRate, 0.0f);
        EXPECT_LE(clip.FrameRate, 12.0f);
        for (const ClipFrame& f : clip.Frames) {
            EXPECT_GE(f.Width, c.MinWidth);
            EXPECT_LE(f.Width, c.MaxWidth);
            EXPECT_GE(f.Height, c.MinHeight);
            EXPECT_LE(f.Height, c.MaxHeight);
            // A state or piece is a still picture: either the clip never
            // steps, or entering any frame stops it.
            EXPECT_TRUE(clip.FrameRate == 0.0f || (!f.Commands.empty() && f.Commands.front() == 1));
            if (c.KeyedCorners) {
                const int w = f.Width - 1, h = f.Height - 1;
                // Pixel returns a zero top byte, so the stored key must also be in 0xRRGGBB form
                // with nothing above it for the corners to match.
                for (auto [x, y] : {std::pair{0, 0}, {w, 0}, {0, h}, {w, h}})
                    EXPECT_EQ(f.Pixels.Pixel(x, y), f.Key) << "corner " << x << "," << y;
            }
        }
        // Every look differs from the others (hover and pressed are visible).
        for (std::size_t i = 1; i < clip.Frames.size(); ++i)
            EXPECT_NE(clip.Frames[i].Pixels.Rows, clip.Frames[i - 1].Pixels.Rows) << "frame " << i;
    }
}

TEST_F(ArtgenTest, SoundsArePcmWithSensibleLengthsAndQuietEnds) {
    struct Case {
        const char* Path;
        double MinSeconds, MaxSeconds;
    };
    const Case cases[] = {
        {"WAV/over.wav", 0.02, 0.08},
        {"WAV/del.wav", 0.03, 0.099},
        {"WAV/congr.wav", 1.0, 2.0},
        {"WAV/end.wav", 0.6, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        const Bytes b = File(c.Path);
        // The checks below use fixed offsets, which hold only for the plain 44-byte header with
        // the data chunk directly after the format chunk.
        ASSERT_GE(b.size(), 44u);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(U16(b, 20), 1) << "PCM";
        EXPECT_EQ(U16(b, 22), 1) << "mono";
        const std::uint32_t rate = U32(b, 24);
        EXPECT_EQ(U16(b, 34), 16) << "bits per sample";
        ASSERT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
        const std::uint32_t bytes = U32(b, 40);
        ASSERT_EQ(b.size(), 44u + bytes);
        // Each mono sample is two bytes. At a rate of 22050, for example, 441 samples last 0.02
        // seconds, the shortest over.wav may be. The check for at least one sample also protects
        // the n - 1 used for the last sample below.
        const std::size_t n = bytes / 2;
        ASSERT_GT(n, 0u);
        const double seconds = static_cast<double>(n) / rate;
        EXPECT_GE(seconds, c.MinSeconds);
        EXPECT_LE(seconds, c.MaxSeconds);
        int peak = 0;
        // The cast to int16_t restores the sign of the sample. The absolute value is then taken as
        // an int, so even -32768 has a valid result.
        for (std::size_t i = 0; i < n; ++i) peak = std::max(peak, std::abs(static_cast<std::int16_t>(U16(b, 44 + 2 * i))));
        // Audible but with headroom, and starting and ending at rest (no click).
        EXPECT_GT(peak, 32767 / 10);
        // With integer division the peak must lie above 3276 and below 31128.
        EXPECT_LT(peak, 32767 * 95 / 100);
        EXPECT_LT(std::abs(static_cast<std::int16_t>(U16(b, 44))), 100);
        EXPECT_LT(std::abs(static_cast<std::int16_t>(U16(b, 44 + 2 * (n - 1)))), 100);
    }
}

TEST_F(ArtgenTest, IconsHaveTheirSizes) {
    for (auto [path, size] : {std::pair{"icons/large.ico", 32}, {"icons/small.ico", 16}}) {
        SCOPED_TRACE(path);
        const Bytes b = File(path);
        // A 6-byte icon header and one 16-byte directory entry come before the image's 40-byte
        // info header.
        ASSERT_GE(b.size(), 22u + 40u);
        EXPECT_EQ(U16(b, 2), 1) << "icon type";
        EXPECT_EQ(U16(b, 4), 1) << "one image";
        EXPECT_EQ(b[6], size);
        EXPECT_EQ(b[7], size);
        const std::uint32_t offset = U32(b, 18);
        // The single image must run exactly to the end of the file, with nothing missing or left
        // over.
        EXPECT_EQ(offset + U32(b, 14), b.size());
        EXPECT_EQ(I32(b, offset + 4), size);
        // An icon's info header counts the colour rows and the mask rows together, so the 32-pixel
        // icon stores a height of 64.
        EXPECT_EQ(I32(b, offset + 8), 2 * size) << "colour and mask rows";
    }
    // Read field by field because ParseBmp accepts only 24-bit pictures and this one has 32 bits
    // per pixel. Its rows need no padding, so the pixels take 32 * 32 * 4 = 4096 bytes after the
    // offset stored at byte 10.
    const Bytes bmp = File("icons/icon32.bmp");
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(I32(bmp, 18), 32);
    EXPECT_EQ(I32(bmp, 22), 32);
    EXPECT_EQ(U16(bmp, 28), 32);
    EXPECT_EQ(U32(bmp, 10) + 32u * 32u * 4u, bmp.size());
    // The desktop icons, PNG, square, with an alpha channel (colour type 6);
    // the web site's launcher icons opaque (colour type 2: red, green, blue).
    struct Png {
        std::string Path;
        int Size;
        int ColourType;
    };
    std::vector<Png> pngs;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        pngs.push_back({"icons/hicolor/" + folder + "/apps/brixel.png", size, 6});
    }
    for (int size : {192, 512}) pngs.push_back({"icons/web/brixel-" + std::to_string(size) + ".png", size, 2});
    for (const auto& [path, size, colourType] : pngs) {
        SCOPED_TRACE(path);
        const Bytes png = File(path);
        // The 8-byte signature and the 25-byte IHDR chunk, which PNG requires to come first. That
        // fixed place is why width, height and colour type can be read at 16, 20 and 25.
        ASSERT_GE(png.size(), 33u);
        EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
        // PNG stores numbers highest byte first, so U32 doesn't fit: the bytes 00 00 01 00 mean
        // 256 here, where U32 would give 65536.
        const auto bigEndian = [&png](std::size_t at) {
            return (std::uint32_t{png[at]} << 24) | (std::uint32_t{png[at + 1]} << 16) |
                   (std::uint32_t{png[at + 2]} << 8) | png[at + 3];
        };
        EXPECT_EQ(bigEndian(16), static_cast<std::uint32_t>(size));
        EXPECT_EQ(bigEndian(20), static_cast<std::uint32_t>(size));
        EXPECT_EQ(png[25], colourType);
    }
}

// A plain TEST without the fixture, since it needs no generated files. An option on its own must
// not count as an output folder.
TEST(ArtgenUsage, FailsWithoutAnOutputFolder) {
    EXPECT_NE(RunArtgen(""), 0);
    EXPECT_NE(RunArtgen("--preview"), 0);
}

}  // namespace

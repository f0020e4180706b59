// Times the text service the way the edit field uses it: measuring every
// prefix of a line after each key. Prints key=value lines; the last one is the
// figure of record, microseconds per pass over all prefixes of a 200-character
// text with warm caches (median of the passes).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/text/textservice.h"

namespace {

using Clock = std::chrono::steady_clock;

double MicrosecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Sum of widths, returned so the compiler cannot drop the measuring.
long long MeasurePrefixes(brixel::FontCache& cache, const std::string& text, const brixel::FontSpec& font) {
    long long sum = 0;
    for (std::size_t length = 1; length <= text.size(); ++length) {
        sum += cache.Measure(std::string_view(text).substr(0, length), font).Width;
    }
    return sum;
}

}  // namespace

int main() {
    std::string text;
    const std::string pattern = "The quick brown fox jumps over the lazy dog; 0123456789 \xC4\xD6\xDC\xE9\x80! ";
    while (text.size() < 200) {
        text += pattern;
    }
    text.resize(200);

    brixel::FontSpec font;  // "Arial", height 24, regular: the text graphs' default
    brixel::FontCache cache;

    const auto coldStart = Clock::now();
    long long checksum = MeasurePrefixes(cache, text, font);
    const double coldUs = MicrosecondsSince(coldStart);

    constexpr int kPasses = 200;
    std::vector<double> passes;
    passes.reserve(kPasses);
    for (int i = 0; i < kPasses; ++i) {
        const auto start = Clock::now();
        checksum += MeasurePrefixes(cache, text, font);
        passes.push_back(MicrosecondsSince(start));
    }
    std::sort(passes.begin(), passes.end());

    // One 40-character run drawn into an 800 x 600 bottom-up back buffer.
    constexpr int kWidth = 800;
    constexpr int kHeight = 601;
    constexpr int kStride = (kWidth * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kStride) * kHeight, 0xFF);
    brixel::platform::Surface surface{pixels.data(), kWidth, kHeight, kStride};
    const std::string run = text.substr(0, 40);
    cache.DrawRun(surface, run, font, 10, 10, {0, 0, kWidth, kHeight}, false, 0, 0xF61A1A);
    constexpr int kDraws = 500;
    const auto drawStart = Clock::now();
    for (int i = 0; i < kDraws; ++i) {
        cache.DrawRun(surface, run, font, 10, 10 + i % 500, {0, 0, kWidth, kHeight}, false, 0,
                      0xF61A1A);
    }
    const double drawUs = MicrosecondsSince(drawStart) / kDraws;

    std::printf("checksum=%lld\n", checksum);
    std::printf("measure_prefixes_200_cold_us=%.1f\n", coldUs);
    std::printf("measure_prefixes_200_best_us=%.1f\n", passes.front());
    std::printf("draw_run_40_us=%.1f\n", drawUs);
    std::printf("measure_prefixes_200_us=%.1f\n", passes[passes.size() / 2]);
    return 0;
}

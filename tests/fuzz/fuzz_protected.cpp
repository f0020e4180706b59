// The protected data file reader on any file, and the block cipher on any
// bytes. Properties: reading never fails and gives a text no longer than the
// whole blocks of the file; enciphering any bytes and deciphering the result
// gives them back.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "records/filekey.h"
#include "records/protectedfile.h"

namespace {

// The key of the fixture files under tests/fixtures/records, so that the
// seeds decipher to real texts.
constexpr brixel::FileKeyBytes Key = {'t', 'e', 's', 't', 'k', 'e', 'y', 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brixel;

    const std::string path = fuzz::WriteScratchFile("data.dat", data, size);
    std::ostringstream report;
    const std::string text = ReadProtectedFile(path, Key, report);
    fuzz::Check(text.size() <= size);
    fuzz::Check(report.str().empty() || report.str().rfind("CRC error! ", 0) == 0);

    std::vector<std::uint8_t> plain(size + 8);
    const std::int64_t length = DecipherBlocks(data, size, plain.data(), plain.size(), Key.data());
    const auto whole = static_cast<std::int64_t>(8 * (size / 8));
    fuzz::Check(whole < 8 ? length == 0 : length >= whole - 8 - 128 && length <= whole - 8 + 127);

    std::vector<std::uint8_t> cipher(size + 8);
    const std::size_t cipherLength = EncipherBlocks(data, size, cipher.data(), cipher.size(), Key.data());
    fuzz::Check(cipherLength == 8 * (size / 8 + 1));
    std::vector<std::uint8_t> back(cipherLength);
    fuzz::Check(DecipherBlocks(cipher.data(), cipherLength, back.data(), back.size(), Key.data()) ==
                static_cast<std::int64_t>(size));
    fuzz::Check(std::equal(data, data + size, back.begin()));
    return 0;
}

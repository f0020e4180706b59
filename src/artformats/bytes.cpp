/*
 * Stores a byte buffer as a file.
 */
#include "artformats/bytes.h"

#include <fstream>

namespace brixel {

bool WriteBinaryFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing first flushes buffered bytes, so a late write error still counts.
    file.close();
    return !file.fail();
}

}  // namespace brixel

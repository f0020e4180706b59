#include "records/scorestable.h"

#include <iostream>
#include <limits>
#include <utility>

#include "records/protectedfile.h"

namespace brixel {
namespace {

constexpr char Tab = '\t';
constexpr char LineFeed = '\n';
constexpr char CarriageReturn = '\r';

// White space as the C library classifies it in the "C" locale.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Field collection shared by Load and AddRecordLine: the text gathered since
// the last TAB becomes date, name and mode at the first three TABs and is
// dropped at later ones.
struct LineFields {
    TScoresTableRec Rec;
    std::string Field;
    int Tabs = 0;

    void EndField() {
        ++Tabs;
        if (Tabs == 1) {
            Rec.date = std::move(Field);
        } else if (Tabs == 2) {
            Rec.name = std::move(Field);
        } else if (Tabs == 3) {
            Rec.mode = std::move(Field);
        }
        Field.clear();
    }
};

}  // namespace

std::int32_t LeadingInteger(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate the magnitude, stopping once it is past every 32-bit value.
    constexpr std::int64_t Limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (magnitude <= Limit) {
            magnitude = magnitude * 10 + (text[i] - '0');
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

TScoresTable::TScoresTable() : TScoresTable(FileKey()) {}

TScoresTable::TScoresTable(const FileKeyBytes& key) : fileKey(key) {}

void TScoresTable::AddRecord(std::int32_t score, TScoresTableRec rec) {
    // A multimap inserts after the elements with an equal key.
    records.emplace(score, std::move(rec));
}

void TScoresTable::Load(const std::string& fileName) {
    const std::string text = ReadProtected(fileName);
    LineFields line;
    auto endLine = [&] {
        if (line.Tabs == 3) {
            AddRecord(LeadingInteger(line.Field), line.Rec);
        }
        line.Field.clear();
        line.Tabs = 0;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i + 1 == text.size() && c != LineFeed) {
            // A last line without its LF still counts.
            line.Field.push_back(c);
            endLine();
        } else if (c == Tab) {
            line.EndField();
        } else if (c == LineFeed) {
            endLine();
        } else if (c != CarriageReturn) {
            line.Field.push_back(c);
        }
    }
}

void TScoresTable::AddRecordLine(const std::string& text) {
    LineFields line;
    for (const char c : text) {
        if (c == Tab) {
            line.EndField();
        } else if (c != CarriageReturn && c != LineFeed) {
            line.Field.push_back(c);
        }
    }
    AddRecord(LeadingInteger(line.Field), std::move(line.Rec));
}

void TScoresTable::Save(const std::string& fileName) {
    constexpr int MaxPerNameAndMode = 10;
    for (auto& entry : nameIndex) {
        entry.second = 0;
    }
    std::string text;
    for (const auto& [score, rec] : Descending()) {
        if (++nameIndex[rec.name + rec.mode] > MaxPerNameAndMode) {
            continue;
        }
        text += rec.date;
        text += Tab;
        text += rec.name;
        text += Tab;
        text += rec.mode;
        text += Tab;
        text += std::to_string(score);
        text += LineFeed;
    }
    WriteProtected(fileName, text);
}

void TScoresTable::RemoveMode(const std::string& mode) {
    std::erase_if(records, [&](const auto& entry) { return entry.second.mode == mode; });
}

void TScoresTable::WriteProtected(const std::string& fileName, const std::string& text) {
    WriteProtectedFile(fileName, text, fileKey);
}

std::string TScoresTable::ReadProtected(const std::string& fileName, std::size_t maxFileBytes) {
    return ReadProtectedFile(fileName, fileKey, std::cout, maxFileBytes);
}

}  // namespace brixel

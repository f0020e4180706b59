#include "records/scorestable.h"

#include <iostream>
#include <limits>
#include <new>
#include <utility>

#include "budget/loadbudget.h"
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

// Memory: the text, the field being gathered and every record are charged to
// the budget of the text (a line of four bytes makes a record of some
// hundred); a text that needs more, like an allocation failure, is a
// rejected file and adds nothing. The records are gathered apart and joined
// at the end, which allocates nothing.
void TScoresTable::Load(const std::string& fileName) try {
    const std::string text = ReadProtected(fileName);
    LoadBudget memory(static_cast<std::int64_t>(text.size()));
    // A record node: the value, the tree's links and the allocator's
    // bookkeeping; its fields' own blocks are charged with it.
    constexpr std::int64_t kRecordBytes = sizeof(Records::value_type) + 4 * sizeof(void*) + 16;
    // The text, and the field, which grows by doubling up to twice the
    // longest line.
    if (!memory.Take(3 * static_cast<std::int64_t>(text.size()))) return;
    Records loaded;
    bool tooLarge = false;
    LineFields line;
    auto endLine = [&] {
        if (line.Tabs == 3) {
            const auto fieldBytes = static_cast<std::int64_t>(line.Rec.date.size() + line.Rec.name.size() +
                                                              line.Rec.mode.size() + 3 * 16);
            if (memory.Take(kRecordBytes + fieldBytes))
                loaded.emplace(LeadingInteger(line.Field), line.Rec);
            else
                tooLarge = true;
        }
        line.Field.clear();
        line.Tabs = 0;
    };
    for (std::size_t i = 0; i < text.size() && !tooLarge; ++i) {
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
    // Records of equal score keep their order: each goes after those already held.
    if (!tooLarge) records.merge(loaded);
} catch (const std::bad_alloc&) {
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

SaveOutcome TScoresTable::Save(const std::string& fileName) {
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
    return WriteProtected(fileName, text);
}

SaveOutcome TScoresTable::Update(const std::string& fileName, const std::function<void()>& change) {
    return UpdateUnderLock(fileName, [&] {
        Load(fileName);
        change();
        return Save(fileName);
    });
}

void TScoresTable::RemoveMode(const std::string& mode) {
    std::erase_if(records, [&](const auto& entry) { return entry.second.mode == mode; });
}

SaveOutcome TScoresTable::WriteProtected(const std::string& fileName, const std::string& text,
                                         std::size_t maxFileBytes) {
    return WriteProtectedFile(fileName, text, fileKey, maxFileBytes);
}

std::string TScoresTable::ReadProtected(const std::string& fileName, std::size_t maxFileBytes) {
    return ReadProtectedFile(fileName, fileKey, std::cout, maxFileBytes);
}

}  // namespace brixel

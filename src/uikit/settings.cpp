#include "uikit/settings.h"

#include <new>

#include "records/scorestable.h"
#include "rules/kinds.h"
#include "uikit/store.h"

namespace brixel {
namespace {

// As written the file is 12 bytes (the text fits one cipher block, plus the
// checksum); a file past this bound is damaged and is not read at all.
constexpr std::size_t MaxSettingsFileBytes = 1024;

// The run of characters from `at` up to the next tab or the end; `at` moves
// past the tab that ends it.
std::string NextField(const std::string& text, std::size_t& at) {
    const std::size_t end = std::min(text.find('\t', at), text.size());
    std::string field = text.substr(std::min(at, text.size()), end - std::min(at, text.size()));
    at = end < text.size() ? end + 1 : end;
    return field;
}

}  // namespace

std::string SettingsText() {
    return std::to_string(static_cast<int>(shared::GameMode)) + '\t' + std::to_string(shared::SkinNumber) + '\t' +
           (shared::SoundOn ? "1" : "0") + '\t';
}

void ApplySettingsText(const std::string& text) {
    if (text.empty()) return;
    std::size_t at = 0;
    if (const std::string field = NextField(text, at); !field.empty()) {
        const std::int32_t mode = LeadingInteger(field);
        shared::GameMode = GameModeNumbered(mode).value_or(GameMode::Advanced);
    }
    if (const std::string field = NextField(text, at); !field.empty()) {
        const std::int32_t skin = LeadingInteger(field);
        shared::SkinNumber = skin >= 0 && skin < SkinCount ? skin : 0;
    }
    if (const std::string field = NextField(text, at); !field.empty()) {
        shared::SoundOn = LeadingInteger(field) != 0;
    }
}

SaveOutcome StoreSettingsText(const std::string& text) {
    return UpdateUnderLock(SettingsFile, [&text] {
        TScoresTable table;
        return table.WriteProtected(SettingsFile, text, MaxSettingsFileBytes);
    });
}

SaveOutcome SaveSettings() { return StoreSettingsText(SettingsText()); }

// An allocation failure keeps the settings not yet applied, like a damaged file.
void LoadSettings() try {
    TScoresTable table;
    ApplySettingsText(table.ReadProtected(SettingsFile, MaxSettingsFileBytes));
} catch (const std::bad_alloc&) {
}

}  // namespace brixel

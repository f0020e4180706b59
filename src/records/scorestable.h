#pragma once
// The game's records: one TScoresTableRec per confirmed game, ordered by a
// signed 32-bit score, kept in the protected file "table.dat" as lines of
//   date TAB name TAB mode TAB score LF
// in descending score order. A table object is short-lived: construct, Load,
// work, Save (or drop). The class also carries the protected-file key and the
// two file operations that the saved settings use on their own.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "records/filekey.h"
#include "records/protectedfile.h"

namespace brixel {

// Three byte strings. `date` is "year-month-day" without leading zeros,
// `mode` the game mode number as decimal text.
struct TScoresTableRec {
    std::string date;
    std::string name;
    std::string mode;

    bool operator==(const TScoresTableRec&) const = default;
};

class TScoresTable {
public:
    // Ascending by score; a record added with an existing score goes after
    // the records with that score, so a descending walk meets it first.
    using Records = std::multimap<std::int32_t, TScoresTableRec>;

    // The key is copied from the `FileKey` setting.
    TScoresTable();
    explicit TScoresTable(const FileKeyBytes& key);

    // Reads the protected file and adds every well-formed line; records
    // already held stay. A missing or rejected file adds nothing.
    void Load(const std::string& fileName);

    // Adds one record from a single line "date TAB name TAB mode TAB score".
    // The record is added whatever the line holds: fields never reached stay
    // empty, and the text after the last TAB is the score. CR and LF bytes are
    // dropped: the stored line cannot hold them inside a field (Load ignores
    // CR and ends a line at LF), so a record reads back from the file as it
    // was added.
    void AddRecordLine(const std::string& line);

    // Writes the records in descending order, at most ten per pair of name and
    // mode (the first ten met), replacing the file. The table is not changed.
    // A file that could not be read whole is kept under its damaged name
    // first (see WriteProtectedFile); the outcome says so, or why the save
    // failed.
    SaveOutcome Save(const std::string& fileName);

    // Load, `change` and Save as one step that no other game's save in the
    // same folder can come between (see UpdateUnderLock). When the lock is
    // not had, nothing is loaded, changed or saved.
    SaveOutcome Update(const std::string& fileName, const std::function<void()>& change);

    // Removes every record whose mode equals `mode` byte for byte.
    void RemoveMode(const std::string& mode);

    // The protected file container under this table's key. A failed write
    // leaves the old file as it was (a damaged one, read with
    // `maxFileBytes`, goes to its damaged name); a checksum mismatch on reading writes one
    // line "CRC error! <stored> != <computed>" to the standard output stream.
    // A file over `maxFileBytes` reads as damaged (an empty text); the default
    // suits "table.dat" (see MaxProtectedFileBytes).
    SaveOutcome WriteProtected(const std::string& fileName, const std::string& text,
                               std::size_t maxFileBytes = MaxProtectedFileBytes);
    std::string ReadProtected(const std::string& fileName, std::size_t maxFileBytes = MaxProtectedFileBytes);

    const Records& AllRecords() const { return records; }

    // The records from the highest score down, as (score, record) pairs;
    // among equal scores the most recently added comes first. The view holds
    // a pointer to the records and lives no longer than the table.
    class DescendingView {
    public:
        explicit DescendingView(const Records& records) : records_(&records) {}
        Records::const_reverse_iterator begin() const { return records_->crbegin(); }
        Records::const_reverse_iterator end() const { return records_->crend(); }

    private:
        const Records* records_;
    };
    DescendingView Descending() const { return DescendingView(records); }

private:
    void AddRecord(std::int32_t score, TScoresTableRec rec);

    Records records;
    std::map<std::string, int> nameIndex;
    FileKeyBytes fileKey;
};

// The leading decimal integer of a text, as the C library's atoi reads it:
// leading white space skipped, an optional sign, digits up to the first
// non-digit, 0 when there are none. Values beyond the signed 32-bit range
// saturate at its ends.
std::int32_t LeadingInteger(const std::string& text);

}  // namespace brixel

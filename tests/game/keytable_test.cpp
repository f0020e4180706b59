// The key table against the documents that list the keys for players:
// README.md's "Keys" section and the manual page's KEYS section must name
// exactly the table's keys, under the same screen headings.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/keytable.h"

namespace brixel {
namespace {

// Key names by screen title.
using KeyLists = std::map<std::string, std::multiset<std::string>>;

// A file that cannot be opened reads as an empty string, which the caller has to check for. Binary
// mode passes line ends through as stored, so Lines() takes off the carriage returns.
std::string ReadSource(const std::string& path) {
    std::ifstream in(std::string(BRIXEL_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The multiset keeps repeats: a name that two rows of one screen share counts twice, and
// Differences() then wants it twice in the document.
KeyLists TableKeys() {
    KeyLists keys;
    for (const GameKey& key : GameKeys()) keys[KeyScreenTitle(key.Screen)].insert(key.Name);
    return keys;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The readers compare whole lines, such as "## Keys", which a carriage return left at the
        // end would make unequal.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// README.md: under "## Keys", a "### <screen title>" heading per screen and
// a table whose first cell names each row's keys in backticks.
KeyLists ReadmeKeys(const std::string& text) {
    KeyLists keys;
    bool inKeys = false;
    std::string screen;
    for (const std::string& line : Lines(text)) {
        // A "### " heading does not match here, since its third character is not a space. A "## "
        // heading other than Keys ends the section.
        if (line.rfind("## ", 0) == 0) {
            inKeys = line == "## Keys";
            continue;
        }
        if (!inKeys) continue;
        if (line.rfind("### ", 0) == 0) {
            screen = line.substr(4);
            keys[screen];
            continue;
        }
        // A header or rule row passes this check too, and adds nothing as long as its first cell
        // has no backticks.
        if (line.rfind("|", 0) != 0) continue;
        const std::size_t end = line.find('|', 1);
        // For "| `F3` | nothing |" the second bar is at index 7, so the cell is the six characters
        // between the bars. Without a second bar the rest of the line is the cell.
        const std::string cell = line.substr(1, end == std::string::npos ? end : end - 1);
        // Backticks are taken in pairs, and the search goes on after each closing one, so
        // "`Backspace` or `Ctrl+Z`" gives two names. An opening backtick without a partner ends
        // the row.
        for (std::size_t open = cell.find('`'); open != std::string::npos;) {
            const std::size_t close = cell.find('`', open + 1);
            if (close == std::string::npos) break;
            keys[screen].insert(cell.substr(open + 1, close - open - 1));
            open = cell.find('`', close + 1);
        }
    }
    return keys;
}

// The arguments of a troff request line, quotes removed.
std::vector<std::string> RequestArguments(const std::string& line) {
    std::vector<std::string> args;
    // Starting at the first space skips the request's own name; a line without a space has no
    // arguments.
    std::size_t i = line.find(' ');
    while (i != std::string::npos && i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        std::string arg;
        if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            // With no closing quote `close` is npos, so substr takes the rest of the line, and
            // setting i to npos ends the loop. The last unquoted word is handled the same way
            // below.
            arg = line.substr(i + 1, close - i - 1);
            i = close == std::string::npos ? close : close + 1;
        } else {
            const std::size_t space = line.find(' ', i);
            arg = line.substr(i, space - i);
            i = space;
        }
        args.push_back(arg);
    }
    return args;
}

// The manual page: under ".SH KEYS", a ".SS" per screen title and a ".TP"
// per row, whose tag line names the keys in bold: ".B Escape", or
// ".BR Backspace \" or \" Ctrl+Z" (every other argument bold).
KeyLists ManualKeys(const std::string& text) {
    KeyLists keys;
    bool inKeys = false;
    // Set by ".TP" and cleared by the tag line that follows, so bold text in a row's description
    // is not taken for a key name.
    bool tag = false;
    std::string screen;
    for (const std::string& line : Lines(text)) {
        if (line.rfind(".SH", 0) == 0) {
            inKeys = line == ".SH KEYS";
            continue;
        }
        if (!inKeys) continue;
        if (line.rfind(".SS", 0) == 0) {
            const std::vector<std::string> args = RequestArguments(line);
            screen.clear();
            // Joining with single spaces gives a heading the same title whether it is quoted or
            // written as separate words.
            for (const std::string& a : args) screen += (screen.empty() ? "" : " ") + a;
            keys[screen];
            continue;
        }
        if (line == ".TP") {
            tag = true;
            continue;
        }
        if (!tag) continue;
        tag = false;
        const std::vector<std::string> args = RequestArguments(line);
        // The space in ".B " keeps ".BR" lines out. The words of a ".B" line make one name, while
        // ".BR" alternates bold and roman, so its names are arguments 0, 2 and so on.
        if (line.rfind(".B ", 0) == 0) {
            std::string name;
            for (const std::string& a : args) name += (name.empty() ? "" : " ") + a;
            keys[screen].insert(name);
        } else if (line.rfind(".BR ", 0) == 0) {
            for (std::size_t k = 0; k < args.size(); k += 2) keys[screen].insert(args[k]);
        }
    }
    return keys;
}

// What `document` lists differently from the table, one line each.
std::vector<std::string> Differences(const KeyLists& table, const KeyLists& listed,
                                     const std::string& document) {
    std::vector<std::string> found;
    // Stands for the keys of a screen that one side lacks; `want` and `have` below refer to it, so
    // it has to outlive the loop.
    const std::multiset<std::string> none;
    // The titles of both sides, so a heading found only in the document is examined too. Being
    // sorted, the set fixes the order of the report, which the tests compare as text.
    std::set<std::string> screens;
    for (const auto& [screen, names] : table) screens.insert(screen);
    for (const auto& [screen, names] : listed) screens.insert(screen);
    for (const std::string& screen : screens) {
        const auto t = table.find(screen);
        const auto l = listed.find(screen);
        const std::multiset<std::string>& want = t == table.end() ? none : t->second;
        const std::multiset<std::string>& have = l == listed.end() ? none : l->second;
        const std::string where = document + ", \"" + screen + "\": ";
        // The set visits each distinct name once, so a name that is short by two still gives one
        // line.
        for (const std::string& name : std::set<std::string>(want.begin(), want.end()))
            if (have.count(name) < want.count(name)) found.push_back(where + name + " is missing");
        for (const std::string& name : std::set<std::string>(have.begin(), have.end())) {
            if (want.count(name) == 0)
                found.push_back(where + name + " is not in the key table");
            else if (have.count(name) > want.count(name))
                found.push_back(where + name + " is listed twice");
        }
    }
    return found;
}

// No differences give an empty string, so a test can compare with "" and a failure prints the
// whole list.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST(KeyTable, TheReadmeAndTheManualPageListExactlyItsKeys) {
    const KeyLists table = TableKeys();
    const std::string readme = ReadSource("README.md");
    const std::string manual = ReadSource("packaging/brixel.6");
    ASSERT_FALSE(readme.empty());
    ASSERT_FALSE(manual.empty());
    EXPECT_EQ(Joined(Differences(table, ReadmeKeys(readme), "README.md")), "");
    EXPECT_EQ(Joined(Differences(table, ManualKeys(manual), "packaging/brixel.6")), "");
}

// The readers see a key left out, one too many and one under the wrong
// heading, and say where.
TEST(KeyTable, ADocumentOutOfStepIsToldKeyByKey) {
    const KeyLists table = {{"On the game screen", {"Backspace", "Ctrl+Z", "H"}},
                            {"In the review", {"Escape"}}};
    const std::string readme =
        "## Keys\n\n### On the game screen\n\n| keys | what |\n|---|---|\n"
        "| `Backspace` or `Ctrl+Z` | undo |\n| `F3` | nothing |\n\n### In the intro\n\n"
        "| `Escape` | leave |\n\n## Next\n\n| `H` | not a key row |\n";
    // "In the intro" sorts before "In the review", and within a screen missing names come before
    // extra ones. The `H` under "## Next" is outside the section, so H still counts as missing.
    EXPECT_EQ(Joined(Differences(table, ReadmeKeys(readme), "README.md")),
              "README.md, \"In the intro\": Escape is not in the key table\n"
              "README.md, \"In the review\": Escape is missing\n"
              "README.md, \"On the game screen\": H is missing\n"
              "README.md, \"On the game screen\": F3 is not in the key table\n");
    const std::string manual =
        ".SH KEYS\n.SS \"On the game screen\"\n.TP\n.BR Backspace \" or \" Ctrl+Z\nundo\n"
        ".TP\n.B H\na hint\n.TP\n.B H\nagain\n.SS In the review\n.TP\n.B Escape\nleave\n"
        ".SH FILES\n.TP\n.B F3\n";
    // Only the second H is reported: both styles of heading match their titles, and F3 stands
    // under ".SH FILES", outside the section.
    EXPECT_EQ(Joined(Differences(table, ManualKeys(manual), "brixel.6")),
              "brixel.6, \"On the game screen\": H is listed twice\n");
}

}  // namespace
}  // namespace brixel

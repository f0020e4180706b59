#pragma once
// Face-name matching through fontconfig: turns a family name and a style into
// a font file. Internal to the text service.

#include <string>
#include <string_view>

namespace brixel::fonts {

struct FaceFile {
    std::string Path;
    int Index = 0;
    // The file lacks the requested style: the glyphs must be made bold or
    // slanted synthetically.
    bool Embolden = false;
    bool Oblique = false;
};

class FaceMatcher {
public:
    FaceMatcher() = default;
    ~FaceMatcher() = default;
    FaceMatcher(const FaceMatcher&) = delete;
    FaceMatcher& operator=(const FaceMatcher&) = delete;

    // The best scalable font for the family (Windows-1252 bytes; empty means the
    // default face) in the given style. Metric aliases apply, so "Arial" finds
    // a face with Arial's advances when one is installed; an unknown family gets
    // the default sans-serif face. False only when no font can be found at all.
    // Each match loads fontconfig's configuration for itself.
    bool Match(std::string_view family, bool bold, bool italic, FaceFile& out);
};

}  // namespace brixel::fonts

// TagLib's part of the tag reader, a module of its own (libwren_taglib.so)
// loaded at the first tag read: TagLib brings the shared C++ runtime with it,
// whose loading, relocation and start-up (locales, TagLib's static objects)
// every start of the program would otherwise pay, though tags are read only
// when music files are scanned or played. The module reads a host file and
// hands back what TagLib holds, as it holds it; the program keeps the unit's
// paths, the code page and the files it writes.
#pragma once

#include <cstdint>
#include <string_view>

namespace tagmodule {

enum class TagField { Title, Album, Genre, Artist };

// What the module found, handed over during the call that found it (the
// views are the module's and end with the call).
class TagSink {
public:
    // A text holding characters beyond Latin-1, as UTF-16 (characters beyond
    // 16 bits are cut to their low 16 bits, as TagLib's wide form has them).
    virtual void Wide(TagField field, std::u16string_view text) = 0;
    // A text within Latin-1, as its 8-bit bytes: the unit reads them in its
    // code page, so that 8-bit Korean texts show correctly.
    virtual void Bytes(TagField field, std::string_view bytes) = 0;
    // The year, 0 when the tag has none.
    virtual void Year(unsigned year) = 0;
    // The picture's bytes as the file holds them: true when they were kept.
    virtual bool Picture(std::string_view bytes) = 0;

protected:
    ~TagSink() = default;
};

// The module's table. kTagModuleVersion changes whenever the table or the
// sink changes, so that a stale module is refused rather than called.
inline constexpr int kTagModuleVersion = 1;

struct TagModule {
    int version = 0;
    // The tag of the file at the host path (title, album, genre, artist,
    // year): false, and nothing handed over, when TagLib cannot read it.
    bool (*readTags)(const char* hostPath, TagSink& sink) = nullptr;
    // The first APIC frame of the MP3 file's ID3v2 tag, when it holds a
    // picture: the sink's answer, false when there is none.
    bool (*readMp3Picture)(const char* hostPath, TagSink& sink) = nullptr;
};

// The module's one exported symbol.
inline constexpr const char* kTagModuleEntry = "WrenTagModule";
extern "C" const TagModule* WrenTagModule();

} // namespace tagmodule

// The tag module: TagLib's reads behind the table of TagReaderModule.h. It
// links nothing of the program, so that the program's state is never doubled.
#include "Source/devices/media/TagReaderModule.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>

#include <string>

namespace tagmodule {

namespace {

constexpr unsigned kLatin1Last = 255;

// Any character above 255 makes the whole text go as UTF-16 units. Otherwise it goes as 8-bit
// bytes, so the program can read it in the unit's code page: "Café" goes as bytes, a title with
// one Hangul syllable goes wide.
void Hand(TagSink& sink, TagField field, const TagLib::String& text)
{
    bool wide = false;
    for (wchar_t c : text)
        wide = wide || static_cast<unsigned>(c) > kLatin1Last;
    if (!wide) {
        const std::string bytes = text.to8Bit(false);
        sink.Bytes(field, bytes);
        return;
    }
    std::u16string units;
    units.reserve(text.size());
    for (wchar_t c : text)
        units.push_back(static_cast<char16_t>(c));
    sink.Wide(field, units);
}

bool ReadTags(const char* hostPath, TagSink& sink)
{
    TagLib::FileRef ref(hostPath, true, TagLib::AudioProperties::Average);
    // A file TagLib cannot open, or one without a tag, gives false and calls nothing on the sink.
    if (ref.isNull() || !ref.tag())
        return false;
    const TagLib::Tag* tag = ref.tag();
    Hand(sink, TagField::Title, tag->title());
    Hand(sink, TagField::Genre, tag->genre());
    Hand(sink, TagField::Album, tag->album());
    Hand(sink, TagField::Artist, tag->artist());
    sink.Year(tag->year());
    return true;
}

bool ReadMp3Picture(const char* hostPath, TagSink& sink)
{
    TagLib::MPEG::File mp3(hostPath, true, TagLib::AudioProperties::Average);
    // Passing false reads the existing ID3v2 tag without creating one.
    TagLib::ID3v2::Tag* tag = mp3.isValid() ? mp3.ID3v2Tag(false) : nullptr;
    if (!tag)
        return false;
    const TagLib::ID3v2::FrameList& frames = tag->frameListMap()["APIC"];
    if (frames.isEmpty())
        return false;
    // Only the first APIC frame is looked at, even when there are several.
    auto* apic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frames.front());
    if (!apic || apic->picture().isEmpty())
        return false;
    const TagLib::ByteVector data = apic->picture();
    return sink.Picture(std::string_view(data.data(), data.size()));
}

} // namespace

extern "C" const TagModule* WrenTagModule()
{
    // A static table, so the pointer handed to the program stays valid while the module is loaded.
    static const TagModule module{kTagModuleVersion, ReadTags, ReadMp3Picture};
    return &module;
}

} // namespace tagmodule

#include "Source/devices/media/TagReader.h"

#include "platform/base/Text.h"
#include "platform/io/CodePage.h"
#include "platform/io/File.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>

#include <cstdio>
#include <string>

namespace {

constexpr unsigned kLatin1Last = 255;

// The host file of a unit path, or the path as it is when it is none.
std::string Host(LPCWSTR path, bool mustExist)
{
    std::string host = platform::HostPath(path, mustExist);
    return host.empty() ? platform::ToUtf8(path) : host;
}

void Fill(WCHAR* field, int size, const TagLib::String& text)
{
    bool wide = false;
    for (wchar_t c : text)
        wide = wide || static_cast<unsigned>(c) > kLatin1Last;
    int n = 0;
    if (wide) {
        // UTF-16 of the characters (those beyond it are not kept by TagLib's
        // own wide form either).
        for (wchar_t c : text) {
            if (n >= size - 1)
                break;
            field[n++] = static_cast<WCHAR>(c);
        }
    } else {
        // The 8-bit form, read as the unit's code page.
        const std::string bytes = text.to8Bit(false);
        n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), field, size - 1);
        if (n < 0)
            n = 0;
        if (n == 0 && !bytes.empty()) {
            // The field is too small for the whole text: converted into room
            // enough, then cut.
            std::u16string all(bytes.size(), u'\0');
            int got = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), all.data(),
                                          static_cast<int>(all.size()));
            for (n = 0; n < got && n < size - 1; ++n)
                field[n] = all[static_cast<std::size_t>(n)];
        }
    }
    field[n] = 0;
}

bool IsMp3(LPCWSTR file)
{
    const std::u16string name(file);
    const std::size_t dot = name.rfind(u'.');
    return dot != std::u16string::npos
        && platform::EqualsIgnoringCase(std::u16string_view(name).substr(dot + 1), u"mp3");
}

} // namespace

void IxClearTagRecord(IxTagRecord* record)
{
    *record = IxTagRecord{};
}

int IxReadTags(IxTagRecord* record, LPCWSTR file, LPCWSTR picture)
{
    {
        TagLib::FileRef ref(Host(file, true).c_str(), true, TagLib::AudioProperties::Average);
        if (!ref.isNull() && ref.tag()) {
            const TagLib::Tag* tag = ref.tag();
            Fill(record->title, kTagTextChars, tag->title());
            Fill(record->genre, kTagTextChars, tag->genre());
            Fill(record->album, kTagTextChars, tag->album());
            Fill(record->artist, kTagTextChars, tag->artist());
            record->year[0] = 0;
            if (tag->year() != 0) {
                const std::string year = std::to_string(tag->year());
                for (std::size_t i = 0; i < year.size() && i + 1 < kTagYearChars; ++i)
                    record->year[i] = static_cast<WCHAR>(year[i]), record->year[i + 1] = 0;
            }
        }
    }
    return IsMp3(file) ? IxWriteMp3Picture(file, picture) : 0;
}

int IxWriteMp3Picture(LPCWSTR file, LPCWSTR picture)
{
    TagLib::MPEG::File mp3(Host(file, true).c_str(), true, TagLib::AudioProperties::Average);
    TagLib::ID3v2::Tag* tag = mp3.isValid() ? mp3.ID3v2Tag(false) : nullptr;
    if (!tag)
        return 0;
    const TagLib::ID3v2::FrameList& frames = tag->frameListMap()["APIC"];
    if (frames.isEmpty())
        return 0;
    auto* apic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frames.front());
    if (!apic || apic->picture().isEmpty())
        return 0;
    const TagLib::ByteVector data = apic->picture();
    FILE* out = std::fopen(Host(picture, false).c_str(), "wb");
    if (!out)
        return 0;
    const bool ok = std::fwrite(data.data(), 1, data.size(), out) == data.size();
    if (std::fclose(out) != 0 || !ok) {
        std::remove(Host(picture, false).c_str());
        return 0;
    }
    return 1;
}

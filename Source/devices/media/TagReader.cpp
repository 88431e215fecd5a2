/*
 * Reads a music file's tags through the tag module and copies each text into the fixed fields of
 * an IxTagRecord. For an MP3 it also writes the picture to a host file. Each read holds the module
 * for the length of the call through Module().Hold(); when the module cannot be had, every read
 * returns 0 and touches nothing. The module answers through a TagSink: RecordSink fills the record
 * and turns pictures down, while PictureSink ignores the texts and writes only the picture.
 */
#include "Source/devices/media/TagReader.h"

#include "Source/devices/media/TagReaderModule.h"
#include "platform/base/Text.h"
#include "platform/io/CodePage.h"
#include "platform/io/File.h"
#include "platform/os/LoadableModule.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace {

using tagmodule::TagField;
using tagmodule::TagModule;

platform::LoadableModuleOf<TagModule>& Module()
{
    // Function-local static, so the module's description is set up at the first call and shared by
    // every later one.
    static platform::LoadableModuleOf<TagModule> module(platform::ModuleSpec{
        .file = "libwren_taglib.so",
        .buildPath = WREN_TAGLIB_MODULE_PATH,
        .entry = tagmodule::kTagModuleEntry,
        .version = tagmodule::kTagModuleVersion,
        .graceMs = kTagModuleGraceMs,
        .failure = "media: the tag module could not be loaded",
        .outcome = "no tags are read",
    });
    return module;
}

// The host file of a unit path, or the path as it is when it is none.
std::string Host(LPCWSTR path, bool mustExist)
{
    std::string host = platform::HostPath(path, mustExist);
    return host.empty() ? platform::ToUtf8(path) : host;
}

WCHAR* FieldOf(IxTagRecord* record, TagField field)
{
    switch (field) {
    case TagField::Title:
        return record->title;
    case TagField::Album:
        return record->album;
    case TagField::Genre:
        return record->genre;
    case TagField::Artist:
        break;
    }
    // Artist, and any field value not listed, goes to the artist field.
    return record->artist;
}

// Fills the record's fields with what the module hands over.
class RecordSink final : public tagmodule::TagSink {
public:
    explicit RecordSink(IxTagRecord* record) : m_record(record) {}

    void Wide(TagField field, std::u16string_view text) override
    {
        WCHAR* out = FieldOf(m_record, field);
        int n = 0;
        for (char16_t c : text) {
            // Keeps at most 63 units so the terminator always fits; longer texts are cut.
            if (n >= kTagTextChars - 1)
                break;
            out[n++] = c;
        }
        out[n] = 0;
    }

    // The 8-bit form, read as the unit's code page.
    void Bytes(TagField field, std::string_view bytes) override
    {
        WCHAR* out = FieldOf(m_record, field);
        const int size = kTagTextChars;
        // The conversion answers 0 both for empty text and when the output is too small for the
        // whole text.
        int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), out, size - 1);
        if (n < 0)
            n = 0;
        // A 100-byte title fails into 63 units, so all of it is converted into 100 units and the
        // first 63 are kept.
        if (n == 0 && !bytes.empty()) {
            // The field is too small for the whole text: converted into room
            // enough, then cut.
            std::u16string all(bytes.size(), u'\0');
            int got = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), all.data(),
                                          static_cast<int>(all.size()));
            for (n = 0; n < got && n < size - 1; ++n)
                out[n] = all[static_cast<std::size_t>(n)];
        }
        out[n] = 0;
    }

    void Year(unsigned year) override
    {
        m_record->year[0] = 0;
        if (year == 0)
            return;
        const std::string text = std::to_string(year);
        // The terminator is written after each digit, so 2004 becomes "2004" and a cut still ends
        // in zero.
        for (std::size_t i = 0; i < text.size() && i + 1 < kTagYearChars; ++i)
            m_record->year[i] = static_cast<WCHAR>(text[i]), m_record->year[i + 1] = 0;
    }

    bool Picture(std::string_view) override { return false; }

private:
    IxTagRecord* m_record;
};

// Writes the picture the module hands over to a host file.
class PictureSink final : public tagmodule::TagSink {
public:
    explicit PictureSink(std::string host) : m_host(std::move(host)) {}

    void Wide(TagField, std::u16string_view) override {}
    void Bytes(TagField, std::string_view) override {}
    void Year(unsigned) override {}

    bool Picture(std::string_view bytes) override
    {
        FILE* out = std::fopen(m_host.c_str(), "wb");
        // A file that cannot be created gives false.
        if (!out)
            return false;
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        if (std::fclose(out) != 0 || !ok) {
            // A partly written picture file is removed, so a failure leaves no file.
            std::remove(m_host.c_str());
            return false;
        }
        return true;
    }

private:
    std::string m_host;
};

bool IsMp3(LPCWSTR file)
{
    const std::u16string name(file);
    const std::size_t dot = name.rfind(u'.');
    // Compares the text after the last dot case-insensitively: "song.MP3" matches, "song.mp3.bak"
    // and a name without a dot do not.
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
    const std::shared_ptr<const TagModule> module = Module().Hold();
    if (!module)
        return 0;
    RecordSink sink(record);
    // The result of readTags is ignored: an MP3 file's picture is tried even when its tags could
    // not be read.
    module->readTags(Host(file, true).c_str(), sink);
    return IsMp3(file) ? IxWriteMp3Picture(file, picture) : 0;
}

int IxWriteMp3Picture(LPCWSTR file, LPCWSTR picture)
{
    const std::shared_ptr<const TagModule> module = Module().Hold();
    if (!module)
        return 0;
    // The picture path need not exist, since this write creates it.
    PictureSink sink(Host(picture, false));
    return module->readMp3Picture(Host(file, true).c_str(), sink) ? 1 : 0;
}

bool IxTagModuleLoaded()
{
    return Module().Loaded();
}

std::uint64_t IxTagModuleUnloaderLooks()
{
    return Module().UnloaderLooks();
}

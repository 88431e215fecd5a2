/*
 * Maps a data-disc file name to its list icon and check mark, using only the text after the name's
 * last dot, and formats the list's position text. ExtensionOf is the one parser behind Extension,
 * IconOf and HasCheckMark, so a dot inside a folder name before the last backslash never counts.
 * IconOf scans kKinds in table order and ignores case only for ASCII letters.
 */
#include "Source/screens/media/dvd/DVDLibTextPattern.h"

#include <string>
#include <string_view>

namespace {

struct KindRow {
    std::u16string_view extension;
    int icon;
};

// Looked up in this order: movies, songs, pictures.
constexpr KindRow kKinds[] = {
    {u"avi", DLI_MOVIE},   {u"asf", DLI_MOVIE},    {u"wmv", DLI_MOVIE},   {u"mp4", DLI_MOVIE},   {u"mpg", DLI_MOVIE},
    {u"mp2", DLI_SONG},    {u"mp3", DLI_SONG},     {u"wma", DLI_SONG},    {u"wav", DLI_SONG},    {u"ogg", DLI_SONG},
    {u"jpg", DLI_PICTURE}, {u"jpeg", DLI_PICTURE}, {u"bmp", DLI_PICTURE}, {u"png", DLI_PICTURE}, {u"gif", DLI_PICTURE},
};

// Folds only A to Z; any other UTF-16 unit, including a non-ASCII letter, is compared as it is.
char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool DvdLibTextPatternSameIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

std::u16string_view ExtensionOf(std::u16string_view name)
{
    const std::size_t dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos)
        return {};
    // A dot before the last backslash belongs to a folder: "\Disc\a.b\song" gives empty,
    // "\Disc\song.MP3" gives "MP3". A trailing dot, as in "name.", also gives an empty extension.
    const std::size_t slash = name.rfind(u'\\');
    if (slash != std::u16string_view::npos && slash > dot)
        return {};
    return name.substr(dot + 1);
}

} // namespace

IxString CDVDLibTextPattern::Extension(const IxString& name)
{
    const std::u16string extension(ExtensionOf(name.Text()));
    return IxString(extension.c_str());
}

int CDVDLibTextPattern::IconOf(const IxString& name)
{
    const std::u16string_view extension = ExtensionOf(name.Text());
    if (extension.empty())
        return DLI_FILE;
    for (const KindRow& row : kKinds)
        if (DvdLibTextPatternSameIgnoringCase(extension, row.extension))
            return row.icon;
    return DLI_FILE;
}

BOOL CDVDLibTextPattern::HasCheckMark(const IxString& text)
{
    const std::u16string_view name = text.Text();
    // For "..", ExtensionOf finds the last dot at index 1 and returns the empty rest, so both
    // tests leave the up entry unmarked.
    return name != u".." && !ExtensionOf(name).empty();
}

IxString CDVDLibTextPattern::PageText(int current, int total)
{
    // Example: current 0 and total 12 give "1/12"; current -3 and total -1 give "1/0". The text is
    // only digits and "/", so widening it char by char into char16_t keeps it intact.
    const std::string text
        = std::to_string((current < 0 ? 0 : current) + 1) + "/" + std::to_string(total < 0 ? 0 : total);
    return IxString(std::u16string(text.begin(), text.end()).c_str());
}

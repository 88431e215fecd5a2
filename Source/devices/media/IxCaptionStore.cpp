/*
 * Parses SAMI caption text by scanning from one "<" to the next. Parse walks the top level, taking
 * a TITLE inside HEAD and handing each SYNC after BODY to ParseSync. ParseSync turns the SYNC's
 * start into seconds and hands each opening P to ParseCaption, which converts the caption's text
 * up to the next ending tag and files it under the track of its class. m_text views the caller's
 * buffer only while Parse runs; tracks and the title persist across calls, so a second Parse adds
 * to them.
 */
#include "Source/devices/media/IxCaptionStore.h"

#include "platform/base/Text.h"

#include <algorithm>
#include <array>

namespace {

// The tags the parser knows; any other name is an unknown tag.
enum TagKind : unsigned { TAG_BODY, TAG_BR, TAG_HEAD, TAG_P, TAG_SAMI, TAG_SYNC, TAG_TITLE, TAG_UNKNOWN };

constexpr unsigned Bit(TagKind k)
{
    return 1u << k;
}

// The tags that end a title, a caption and a SYNC's run of captions.
constexpr unsigned kTitleEnd = Bit(TAG_BODY) | Bit(TAG_HEAD) | Bit(TAG_SAMI) | Bit(TAG_TITLE);
// BR is in no end set, so a caption runs over it and Convert turns it into a line feed.
constexpr unsigned kCaptionEnd = kTitleEnd | Bit(TAG_P) | Bit(TAG_SYNC);
constexpr unsigned kSyncEnd = kTitleEnd | Bit(TAG_SYNC);
constexpr int kMsPerSecond = 1000;

struct Named {
    std::u16string_view name;
    TagKind kind;
};
// Kept in ascending order of name, which the binary search in Lookup needs.
constexpr std::array<Named, 7> kTags = {{{u"BODY", TAG_BODY},
                                         {u"BR", TAG_BR},
                                         {u"HEAD", TAG_HEAD},
                                         {u"P", TAG_P},
                                         {u"SAMI", TAG_SAMI},
                                         {u"SYNC", TAG_SYNC},
                                         {u"TITLE", TAG_TITLE}}};

// The entities a caption may hold, and what each stands for.
struct Entity {
    std::u16string_view name; // without "&" and ";"
    char16_t value;
};
constexpr std::array<Entity, 5> kEntities
    = {{{u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"nbsp", u' '}}};

bool IxCaptionStoreIsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Expects the name already in upper case.
TagKind Lookup(std::u16string_view upper)
{
    auto it = std::lower_bound(kTags.begin(), kTags.end(), upper,
                               [](const Named& n, std::u16string_view key) { return n.name < key; });
    return it != kTags.end() && it->name == upper ? it->kind : TAG_UNKNOWN;
}

bool SameIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && platform::EqualsIgnoringCase(a, b);
}

} // namespace

struct IxCaptionStore::Tag {
    TagKind kind = TAG_UNKNOWN;
    bool closing = false;
    std::size_t start = 0;   // the "<"
    std::size_t nameEnd = 0; // attributes follow
    std::size_t end = 0;     // past the ">" (or the end of the text)
};

// Spaces may come after "<" and after "/", so "< /p class=x>" reads as a closing P whose
// attributes start at " class". The tag ends past the first ">" after the name, or at the end of
// the text.
IxCaptionStore::Tag IxCaptionStore::ReadTag(std::size_t at) const
{
    Tag tag;
    tag.start = at;
    std::size_t i = at + 1;
    const std::size_t n = m_text.size();
    while (i < n && IxCaptionStoreIsSpace(m_text[i]))
        ++i;
    if (i < n && m_text[i] == u'/') {
        tag.closing = true;
        ++i;
        while (i < n && IxCaptionStoreIsSpace(m_text[i]))
            ++i;
    }
    std::size_t nameStart = i;
    // A self-closing tag ("<BR/>") is named without its slash.
    while (i < n && m_text[i] != u'<' && m_text[i] != u'>' && m_text[i] != u'/' && !IxCaptionStoreIsSpace(m_text[i]))
        ++i;
    // Only ASCII letters are upper-cased.
    std::u16string upper(m_text.substr(nameStart, i - nameStart));
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    tag.kind = Lookup(upper);
    tag.nameEnd = i;
    std::size_t close = m_text.find(u'>', i);
    tag.end = close == std::u16string_view::npos ? n : close + 1;
    return tag;
}

// Opening and closing tags alike stop the search; with none, the end of the text is answered.
std::size_t IxCaptionStore::NextTagOf(std::size_t from, unsigned stopSet) const
{
    for (std::size_t at = m_text.find(u'<', from); at != std::u16string_view::npos; at = m_text.find(u'<', at + 1)) {
        if (stopSet & Bit(ReadTag(at).kind))
            return at;
    }
    return m_text.size();
}

std::u16string IxCaptionStore::Attribute(const Tag& tag, std::u16string_view name) const
{
    // The closing ">" is left out of the attribute area.
    const std::size_t end = tag.end > tag.nameEnd && m_text[tag.end - 1] == u'>' ? tag.end - 1 : tag.end;
    std::size_t i = tag.nameEnd;
    auto stop = [&](char16_t c) { return IxCaptionStoreIsSpace(c) || c == u'<' || c == u'>' || c == u'='; };
    while (i < end) {
        // Whatever cannot start a name is passed over, so that every round
        // moves on (a stray "<" or ">" inside the tag included).
        while (i < end
               && (IxCaptionStoreIsSpace(m_text[i]) || m_text[i] == u'=' || m_text[i] == u'<' || m_text[i] == u'>'))
            ++i;
        std::size_t nameStart = i;
        while (i < end && !stop(m_text[i]))
            ++i;
        std::u16string_view found = m_text.substr(nameStart, i - nameStart);
        while (i < end && IxCaptionStoreIsSpace(m_text[i]))
            ++i;
        if (i >= end || m_text[i] != u'=')
            continue;
        ++i;
        while (i < end && IxCaptionStoreIsSpace(m_text[i]))
            ++i;
        std::size_t valueStart = i;
        // A value stops at a space, "<", ">" or "="; Class="ENCC" gives ENCC once the quotes are
        // removed below.
        while (i < end && !stop(m_text[i]))
            ++i;
        std::u16string_view value = m_text.substr(valueStart, i - valueStart);
        // A quoted value means what is inside the quotes.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        if (SameIgnoringCase(found, name))
            return std::u16string(value);
    }
    // A missing attribute gives the same empty string as an empty one.
    return {};
}

std::u16string IxCaptionStore::Convert(std::size_t from, std::size_t to) const
{
    std::u16string out;
    std::size_t i = from;
    while (i < to) {
        const char16_t c = m_text[i];
        // Tags are dropped except BR, which becomes a line feed; a tag running past to is cut at
        // to.
        if (c == u'<') {
            Tag tag = ReadTag(i);
            if (tag.kind == TAG_BR)
                out += u'\n';
            i = std::min(tag.end, to);
            continue;
        }
        ++i;
        // The file's own line breaks are dropped, so lines come only from BR.
        if (c == u'\r' || c == u'\n')
            continue;
        if (c != u'&') {
            out += c;
            continue;
        }
        // A known entity (its ";" may be missing) stands for its character;
        // any other "&" is dropped and what follows it kept.
        for (const Entity& e : kEntities) {
            // i is already past the "&": "&lt;b" and "&ltb" both give "<b", and "&x" gives "x".
            std::u16string_view rest = m_text.substr(i, std::min(e.name.size(), to - i));
            if (SameIgnoringCase(rest, e.name)) {
                out += e.value;
                i += e.name.size();
                if (i < to && m_text[i] == u';')
                    ++i;
                break;
            }
        }
    }
    return out;
}

std::size_t IxCaptionStore::ParseCaption(const Tag& p, int second)
{
    const std::u16string cls = Attribute(p, u"class");
    // Classes match ignoring case; an unseen class starts a new track, and a missing class is
    // filed under the empty name.
    auto track = std::find_if(m_tracks.begin(), m_tracks.end(),
                              [&](const IxCaptionTrack& t) { return SameIgnoringCase(t.className, cls); });
    if (track == m_tracks.end()) {
        m_tracks.push_back(IxCaptionTrack{cls, {}});
        track = m_tracks.end() - 1;
    }
    const std::size_t stop = NextTagOf(p.end, kCaptionEnd);
    std::u16string text = Convert(std::min(p.end, stop), stop);
    // A cue whose second is not later than the track's last start replaces that cue's text, so
    // starts stay strictly increasing for FindCaption: SYNCs at 1500 and 1900 ms both give second
    // 1, and the later caption wins.
    if (!track->cues.empty() && track->cues.back().start >= second)
        track->cues.back().text = std::move(text);
    else
        track->cues.push_back(IxCaptionCue{second, std::move(text)});
    return stop;
}

std::size_t IxCaptionStore::ParseSync(const Tag& sync)
{
    const std::u16string start = Attribute(sync, u"start");
    long long ms = 0;
    bool negative = !start.empty() && start[0] == u'-';
    // Digits are read after an optional "-" up to the first other character, capped at INT32_MAX;
    // integer division truncates, so "1999" gives 1, "-1500" gives -1 and a missing start gives 0.
    for (std::size_t i = negative ? 1 : 0; i < start.size() && start[i] >= u'0' && start[i] <= u'9'; ++i)
        ms = std::min<long long>(ms * 10 + (start[i] - u'0'), INT32_MAX);
    const int second = static_cast<int>((negative ? -ms : ms) / kMsPerSecond);
    std::size_t pos = sync.end;
    for (;;) {
        std::size_t at = m_text.find(u'<', pos);
        if (at == std::u16string_view::npos)
            return m_text.size();
        Tag tag = ReadTag(at);
        // A SYNC, BODY, HEAD, SAMI or TITLE tag, opening or closing, ends this run; any tag other
        // than an opening P is skipped whole, along with the text between such tags.
        if (Bit(tag.kind) & kSyncEnd)
            return at;
        pos = tag.kind == TAG_P && !tag.closing ? ParseCaption(tag, second) : tag.end;
    }
}

int IxCaptionStore::Parse(const WCHAR* text, std::size_t length)
{
    // A null text is read as empty.
    m_text = std::u16string_view(text, text ? length : 0);
    bool inHead = false, inBody = false;
    std::size_t pos = 0;
    for (;;) {
        std::size_t at = m_text.find(u'<', pos);
        if (at == std::u16string_view::npos)
            break;
        Tag tag = ReadTag(at);
        pos = tag.end;
        if (tag.kind == TAG_BODY) {
            inBody = true;
        } else if (tag.kind == TAG_HEAD) {
            inHead = !tag.closing;
        } else if (tag.kind == TAG_TITLE && inHead && !tag.closing) {
            const std::size_t stop = NextTagOf(tag.end, kTitleEnd);
            // Each later TITLE inside HEAD replaces the earlier title.
            m_title = Convert(std::min(tag.end, stop), stop);
            pos = stop;
        } else if (tag.kind == TAG_SYNC && inBody && !tag.closing) {
            pos = ParseSync(tag);
        }
    }
    // The view is dropped because it points into the caller's text.
    m_text = {};
    return 1;
}

const IxCaptionTrack* IxCaptionStore::GetTrack(int index) const
{
    if (m_tracks.empty())
        return nullptr;
    if (index < 0 || static_cast<std::size_t>(index) >= m_tracks.size())
        return &m_tracks.front();
    return &m_tracks[static_cast<std::size_t>(index)];
}

int FindCaption(const IxCaptionTrack& track, int second)
{
    auto it = std::upper_bound(track.cues.begin(), track.cues.end(), second,
                               [](int s, const IxCaptionCue& cue) { return s < cue.start; });
    // Relies on ascending starts: with cues at 0, 5 and 9, second 7 gives index 1, second 9 gives
    // 2, and second -1 gives -1.
    return it == track.cues.begin() ? -1 : static_cast<int>(it - track.cues.begin()) - 1;
}

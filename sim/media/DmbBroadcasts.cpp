/*
 * Reads and writes a line-based text listing DMB broadcasts: an optional at line naming the
 * current region, then region, ensemble and tv or radio lines nested in that order. CReader checks
 * each line against the limits in DmbBroadcasts as it comes and fills a fresh DmbBroadcasts. Parse
 * hands that to the caller only when every line and the final check pass, so a failure leaves the
 * caller's value as it was. Format writes one fixed form, and Fault accepts a text only when it
 * parses and formats back to exactly itself.
 */
#include "sim/media/DmbBroadcasts.h"

#include "platform/base/Text.h"
#include "platform/io/CodePage.h"

#include <algorithm>
#include <charconv>

namespace sim {

namespace {

constexpr std::string_view kSpaces = " \t\r";

std::string_view Trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kSpaces);
    if (first == std::string_view::npos)
        return {};
    // E.g. " ab \r" has first 1 and last non-space 2, giving "ab".
    return text.substr(first, text.find_last_not_of(kSpaces) - first + 1);
}

// The first word of *text, taken off it.
std::string_view TakeWord(std::string_view* text)
{
    const std::string_view rest = Trim(*text);
    // With no space left, find_first_of gives npos and the word is the whole rest; *text keeps the
    // spaces before what follows, which the next Trim removes.
    const std::size_t end = std::min(rest.find_first_of(kSpaces), rest.size());
    *text = rest.substr(end);
    return rest.substr(0, end);
}

bool DmbBroadcastsNumber(std::string_view word, int low, int high, int* value)
{
    const char* end = word.data() + word.size();
    const auto [at, error] = std::from_chars(word.data(), end, *value);
    // from_chars must consume the whole word, so "12x", "+3" and an empty word fail; a leading '-'
    // parses but then meets the range check.
    return error == std::errc() && at == end && *value >= low && *value <= high;
}

// Text without control characters that stays the same through UTF-16.
bool Clean(std::string_view text)
{
    // Bytes below 0x20 include tab and carriage return, so a value may not contain them; text that
    // changes on the trip through UTF-16 is refused as well.
    return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })
        && platform::ToUtf8(platform::FromUtf8(text)) == text;
}

class CReader {
public:
    CReader(DmbBroadcasts* out, std::string* error) : m_out(out), m_error(error) {}

    bool Line(std::size_t number, std::string_view line)
    {
        m_number = number;
        line = Trim(line);
        // Blank and '#' lines are not kept, so Format drops them and Fault refuses a text that has
        // them.
        if (line.empty() || line.front() == '#')
            return true;
        std::string_view rest = line;
        const std::string_view word = TakeWord(&rest);
        rest = Trim(rest);
        if (word == "at")
            return At(rest);
        if (word == "region")
            return Region(rest);
        if (word == "ensemble")
            return Ensemble(rest);
        if (word == "tv" || word == "radio")
            return Service(word == "tv" ? DmbServiceKind::Television : DmbServiceKind::Radio, rest);
        return Fail("at, region, ensemble, tv or radio expected");
    }

    bool End()
    {
        // Without an at line, the first region becomes current; with no regions at all, at stays
        // empty and the text is accepted.
        if (m_out->at.empty() && !m_out->regions.empty())
            m_out->at = m_out->regions.front().name;
        // An at line may come before the region it names, so it is checked only here, after the
        // last line.
        if (!m_out->at.empty() && !m_out->FindRegion(m_out->at)) {
            *m_error = "at: no region " + m_out->at;
            return false;
        }
        return true;
    }

private:
    bool Fail(const std::string& why)
    {
        *m_error = "line " + std::to_string(m_number) + ": " + why;
        return false;
    }

    bool At(std::string_view name)
    {
        if (name.empty() || !Clean(name))
            return Fail("at: a region's name");
        m_out->at = std::string(name);
        return true;
    }

    bool Region(std::string_view name)
    {
        // Region names are single words, while at's argument may hold spaces, though such a name
        // then matches no region and End fails.
        if (name.empty() || !Clean(name) || name.find_first_of(kSpaces) != std::string_view::npos)
            return Fail("region: a name of one word");
        if (m_out->FindRegion(name))
            return Fail("region " + std::string(name) + " twice");
        if (m_out->regions.size() >= DmbBroadcasts::kMaxRegions)
            return Fail("too many regions");
        m_out->regions.push_back({std::string(name), {}});
        return true;
    }

    bool Ensemble(std::string_view rest)
    {
        int index = 0;
        if (m_out->regions.empty())
            return Fail("ensemble outside a region");
        // The whole rest must be the number, so "ensemble 3 x" fails.
        if (!DmbBroadcastsNumber(rest, 0, DmbBroadcasts::kLastFrequencyIndex, &index))
            return Fail("ensemble: a frequency index 0-20");
        auto& ensembles = m_out->regions.back().ensembles;
        if (std::any_of(ensembles.begin(), ensembles.end(),
                        [index](const DmbEnsemble& e) { return e.frequencyIndex == index; }))
            return Fail("ensemble " + std::to_string(index) + " twice in its region");
        ensembles.push_back({index, {}});
        return true;
    }

    bool Service(DmbServiceKind kind, std::string_view rest)
    {
        if (m_out->regions.empty() || m_out->regions.back().ensembles.empty())
            return Fail("a service outside an ensemble");
        DmbRegion& region = m_out->regions.back();
        std::size_t count = 0;
        for (const DmbEnsemble& e : region.ensembles)
            count += e.services.size();
        // The limit counts the services of every ensemble in the region, not only the current one.
        if (count >= DmbBroadcasts::kMaxServicesPerRegion)
            return Fail("too many services in the region");

        // The line splits at the first bar into sub channel, level and name before it, and the
        // optional parts from it on: "3 80 News | media a.ts" gives head "3 80 News " and parts "|
        // media a.ts".
        const std::size_t bar = std::min(rest.find('|'), rest.size());
        std::string_view head = rest.substr(0, bar);
        std::string_view parts = rest.substr(bar);
        DmbService service;
        service.kind = kind;
        if (!DmbBroadcastsNumber(TakeWord(&head), 0, DmbBroadcasts::kMaxSubChannel, &service.subChannel))
            return Fail("a sub channel 0-255");
        if (!DmbBroadcastsNumber(TakeWord(&head), 0, DmbBroadcasts::kMaxLevel, &service.level))
            return Fail("a level 0-100");
        const std::string_view name = Trim(head);
        std::string bytes;
        // The length counts code-page bytes, not UTF-8 bytes, and a character the code page lacks
        // fails.
        if (name.empty() || !Clean(name) || !DmbCodePageBytes(name, &bytes) || bytes.size() > DmbBroadcasts::kNameBytes)
            return Fail("a name of 1-16 bytes in the unit's code page");
        service.name = std::string(name);
        // Names must be unique across the whole region, while a sub channel need only be unique
        // per kind within one ensemble.
        for (const DmbEnsemble& e : region.ensembles)
            for (const DmbService& s : e.services)
                if (s.name == service.name)
                    return Fail("service " + service.name + " twice in its region");
        for (const DmbService& s : region.ensembles.back().services)
            if (s.kind == kind && s.subChannel == service.subChannel)
                return Fail("two services on one sub channel");
        while (!parts.empty()) {
            parts.remove_prefix(1); // the bar
            const std::size_t next = std::min(parts.find('|'), parts.size());
            std::string_view part = parts.substr(0, next);
            parts = parts.substr(next);
            const std::string_view what = TakeWord(&part);
            const std::string_view value = Trim(part);
            if (value.empty() || !Clean(value))
                return Fail("a part without its text");
            // A second media part falls through to the error, as does any label on a tv service;
            // radio labels may repeat.
            if (what == "media" && service.media.empty()) {
                service.media = std::string(value);
            } else if (what == "label" && kind == DmbServiceKind::Radio) {
                // The label limit counts UTF-16 units.
                if (platform::FromUtf8(value).size() > DmbBroadcasts::kMaxLabelChars)
                    return Fail("a label of at most 128 characters");
                service.labels.emplace_back(value);
            } else {
                return Fail("| media PATH once, or | label TEXT of a radio service");
            }
        }
        region.ensembles.back().services.push_back(std::move(service));
        return true;
    }

    DmbBroadcasts* m_out;
    std::string* m_error;
    std::size_t m_number = 0;
};

} // namespace

bool DmbCodePageBytes(std::string_view utf8, std::string* bytes)
{
    bytes->clear();
    const std::u16string wide = platform::FromUtf8(utf8);
    // Empty input gives true with no bytes, since asking WideCharToMultiByte to convert zero
    // characters fails.
    if (wide.empty())
        return true;
    const int count = static_cast<int>(wide.size());
    BOOL usedDefault = FALSE;
    // The first call only measures; usedDefault reports a character the ANSI code page lacks,
    // which would otherwise be replaced silently.
    const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), count, nullptr, 0, nullptr, &usedDefault);
    if (size <= 0 || usedDefault)
        return false;
    bytes->resize(static_cast<std::size_t>(size));
    return WideCharToMultiByte(CP_ACP, 0, wide.data(), count, bytes->data(), size, nullptr, &usedDefault) == size
        && !usedDefault;
}

bool DmbBroadcasts::Parse(std::string_view text, DmbBroadcasts* broadcasts, std::string* error)
{
    DmbBroadcasts read;
    CReader reader(&read, error);
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        if (!reader.Line(++number, text.substr(0, end)))
            return false;
        // This drops the line and its '\n'. A last line without one ends the loop, and a final
        // '\n' leaves no empty line after it.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    if (!reader.End())
        return false;
    *broadcasts = std::move(read);
    return true;
}

std::string DmbBroadcasts::Format() const
{
    std::string text;
    if (!at.empty())
        text += "at " + at + "\n";
    for (const DmbRegion& region : regions) {
        text += "region " + region.name + "\n";
        for (const DmbEnsemble& ensemble : region.ensembles) {
            text += "ensemble " + std::to_string(ensemble.frequencyIndex) + "\n";
            for (const DmbService& s : ensemble.services) {
                text += s.kind == DmbServiceKind::Television ? "tv " : "radio ";
                text += std::to_string(s.subChannel) + " " + std::to_string(s.level) + " " + s.name;
                if (!s.media.empty())
                    text += " | media " + s.media;
                for (const std::string& label : s.labels)
                    text += " | label " + label;
                text += "\n";
            }
        }
    }
    return text;
}

const char* DmbBroadcasts::Fault(std::string_view text)
{
    if (text.empty())
        return "empty";
    if (text.back() != '\n')
        return "cut short";
    DmbBroadcasts read;
    std::string error;
    if (!Parse(text, &read, &error))
        return "a line the module cannot read";
    // Text that is valid but spaced differently from Format's output is refused, since Format
    // writes a single form.
    return read.Format() == text ? nullptr : "a line the module does not write";
}

const DmbRegion* DmbBroadcasts::Here() const
{
    // The cast lets the const Here share FindRegion, which does not modify the object.
    return const_cast<DmbBroadcasts*>(this)->FindRegion(at);
}

DmbRegion* DmbBroadcasts::FindRegion(std::string_view name)
{
    for (DmbRegion& region : regions)
        if (region.name == name)
            return &region;
    return nullptr;
}

const DmbService* DmbBroadcasts::Find(int frequencyIndex, int kind, int subChannel) const
{
    const DmbRegion* region = Here();
    if (!region)
        return nullptr;
    for (const DmbEnsemble& ensemble : region->ensembles) {
        if (ensemble.frequencyIndex != frequencyIndex)
            continue;
        for (const DmbService& s : ensemble.services)
            if (static_cast<int>(s.kind) == kind && s.subChannel == subChannel)
                return &s;
    }
    return nullptr;
}

} // namespace sim

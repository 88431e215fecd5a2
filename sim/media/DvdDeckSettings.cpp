/*
 * Stores the deck's setup values in one map keyed by command and selector, with kNoSelector (-1)
 * standing for a command that takes none. Get and Answer differ only in what a missing value
 * gives: -1 or 0. Reset keeps only the language entries, which Languages hands out by selector and
 * Text leaves out.
 */
#include "sim/media/DvdDeckSettings.h"

#include "sim/media/DvdDeckState.h"

namespace sim {

namespace {

std::string DvdDeckSettingsHex(BYTE value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Two uppercase hex digits, e.g. 0xC1 gives "C1".
    return {kDigits[value >> 4], kDigits[value & 0xF]};
}

bool IsLanguage(const std::pair<BYTE, int>& key)
{
    return key.first == static_cast<BYTE>(DvdDeckSetting::Language) && IsDvdLanguageSelector(key.second);
}

} // namespace

int CDvdDeckSettings::Get(BYTE command, int selector) const
{
    const auto kept = m_values.find({command, selector});
    return kept == m_values.end() ? -1 : kept->second;
}

BYTE CDvdDeckSettings::Answer(BYTE command, int selector) const
{
    const auto kept = m_values.find({command, selector});
    return kept == m_values.end() ? BYTE{0} : kept->second;
}

void CDvdDeckSettings::Set(BYTE command, int selector, BYTE value)
{
    m_values[{command, selector}] = value;
}

void CDvdDeckSettings::Forget(BYTE command, int selector)
{
    m_values.erase({command, selector});
}

void CDvdDeckSettings::Reset()
{
    // A language entry needs the Language command and one of its language selectors; any other
    // selector under that command is dropped.
    std::erase_if(m_values, [](const auto& kept) { return !IsLanguage(kept.first); });
}

std::map<BYTE, BYTE> CDvdDeckSettings::Languages() const
{
    std::map<BYTE, BYTE> languages;
    for (const auto& [key, value] : m_values)
        if (IsLanguage(key))
            languages[static_cast<BYTE>(key.second)] = value;
    return languages;
}

std::string CDvdDeckSettings::Text() const
{
    std::string text;
    for (const auto& [key, value] : m_values) {
        if (IsLanguage(key))
            continue; // told as the languages
        // Map order is by command, then selector, so a command's -1 entry comes before its
        // selector 0, e.g. "40=2 C1/0=1".
        text += (text.empty() ? "" : " ") + DvdDeckSettingsHex(key.first);
        if (key.second != kNoSelector)
            text += "/" + std::to_string(key.second);
        text += "=" + std::to_string(value);
    }
    return text.empty() ? "none" : text;
}

bool CDvdDeckSettings::IsLanguageFrame(const DvdHostFrame& frame)
{
    // The first parameter must be a language selector, and only the Query and Setup groups count.
    return frame.command == static_cast<BYTE>(DvdDeckSetting::Language) && !frame.parameters.empty()
        && IsDvdLanguageSelector(frame.parameters[0])
        && (frame.group == static_cast<BYTE>(DvdFrameGroup::Query)
            || frame.group == static_cast<BYTE>(DvdFrameGroup::Setup));
}

} // namespace sim

/*
 * Turns a stored setting record into an ordered list of driver requests for the display, the audio
 * processor and the micom, written into the caller's array. BuildSettingPush reads words from the
 * payload with SettingWord, range-checks or clamps each one, and hands it to a local Builder that
 * fills CSettingRequest entries one after another and counts them. The order is display settings
 * and brightness, balance/fader, effect, the micom byte, the optional button type and gain, then
 * either the seven EQ bands or the SRS values, chosen by the record's SRS switch. The returned
 * count says how many entries of out are filled.
 */
#include "Source/shell/SettingPush.h"

#include "Source/models/SettingModel.h"
#include "platform/gfx/DisplayDriver.h"
#include "platform/io/AudioDriver.h"
#include "platform/io/MicomDriver.h"

#include <algorithm>
#include <cstring>

namespace {

// The SRS values 1-5 and their requests; value 6 has its own range.
constexpr AudioIoctl kSrsRequests[kSettingSrsValues - 1] = {
    AudioIoctl::SrsValue1, AudioIoctl::SrsValue2, AudioIoctl::SrsValue3, AudioIoctl::SrsValue4, AudioIoctl::SrsValue5,
};
constexpr const WCHAR* kSrsNames[kSettingSrsValues - 1] = {
    u"IOCTL_AUDIO_SRS_VALUE1", u"IOCTL_AUDIO_SRS_VALUE2", u"IOCTL_AUDIO_SRS_VALUE3",
    u"IOCTL_AUDIO_SRS_VALUE4", u"IOCTL_AUDIO_SRS_VALUE5",
};

// Clamps before narrowing, so -3 sends 0 and a value above high sends high instead of wrapping in
// the byte cast.
BYTE SettingPushClamp(int value, int high)
{
    return static_cast<BYTE>(std::clamp(value, 0, high));
}

class Builder {
public:
    explicit Builder(CSettingRequest* out) : m_out(out) {}
    void Add(SettingTarget target, DWORD code, const WCHAR* name, const BYTE* bytes, DWORD size)
    {
        // Requests past kMaxSettingRequests are dropped without notice and Count stays at the cap,
        // so out must have room for kMaxSettingRequests entries.
        if (m_count >= kMaxSettingRequests)
            return;
        CSettingRequest& request = m_out[m_count++];
        request.target = target;
        request.code = code;
        request.name = name;
        request.size = size;
        // Zeroing the whole buffer first leaves every byte past size at 0, so a 1-byte request
        // never carries bytes from an earlier use of the entry.
        std::memset(request.bytes, 0, sizeof(request.bytes));
        std::memcpy(request.bytes, bytes, size);
    }
    void Audio(AudioIoctl code, const WCHAR* name, BYTE a)
    {
        // The parameter's address is only read by the memcpy inside Add, before this call returns.
        Add(SettingTarget::Audio, static_cast<DWORD>(code), name, &a, 1);
    }
    void Audio(AudioIoctl code, const WCHAR* name, BYTE a, BYTE b)
    {
        const BYTE bytes[2] = {a, b};
        Add(SettingTarget::Audio, static_cast<DWORD>(code), name, bytes, 2);
    }
    int Count() const { return m_count; }

private:
    CSettingRequest* m_out;
    int m_count = 0;
};

// The seven band values of the record's EQ: the mode's preset, or in the
// user mode the chosen user set; flat when the mode or the set is out of
// range.
void EqBands(const BYTE* payload, int* bands)
{
    // A mode outside 0..kEqUserMode is treated as mode 0, so a damaged record still gets a preset.
    int mode = SettingWord(payload, SETTING_EQMODE);
    if (mode < 0 || mode > kEqUserMode)
        mode = 0;
    // When SettingEqPreset gives a table for the mode it is used as it is; a null result sends the
    // bands to the user sets below.
    if (const int* preset = SettingEqPreset(mode)) {
        std::copy(preset, preset + kSettingEqBands, bands);
        return;
    }
    const int set = SettingWord(payload, SETTING_USERPRESET);
    if (set < 0 || set >= kSettingUserEqSets) {
        // A user set number outside 0..kSettingUserEqSets-1 falls back to preset 0, the same as a
        // bad mode.
        std::copy(SettingEqPreset(0), SettingEqPreset(0) + kSettingEqBands, bands);
        return;
    }
    for (int band = 0; band < kSettingEqBands; ++band)
        bands[band] = SettingWord(payload, SETTING_USEREQ + static_cast<DWORD>(set * 28 + band * 4));
}

} // namespace

const int* EqPreset(int mode)
{
    return SettingEqPreset(mode);
}

int BuildSettingPush(const BYTE* payload, DWORD size, BOOL night, CSettingRequest* out)
{
    // A null or short payload gives 0 requests and leaves out untouched.
    if (!payload || size < kSettingPayloadSize)
        return 0;
    Builder push(out);

    // Display: the driver's settings, then the brightness of day or night.
    push.Add(SettingTarget::Display, static_cast<DWORD>(DisplayEscape::Settings), u"DISPLAY_SETTINGS",
             payload + SETTING_DISPLAY, kDisplaySettingsSize);
    // The night flag picks the second brightness word, the day the first.
    const int brightness = SettingWord(payload, night ? SETTING_CONTRAST1 : SETTING_CONTRAST0);
    BYTE word[4];
    // The word goes out low byte first: a brightness of 300 (0x12C) is sent as 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        word[i] = static_cast<BYTE>(static_cast<DWORD>(brightness) >> (8 * i));
    push.Add(SettingTarget::Display, static_cast<DWORD>(DisplayEscape::Brightness), u"DISPLAY_BRIGHTNESS", word, 4);

    // Balance and fader: the low byte of each level.
    push.Audio(AudioIoctl::BalanceFader, u"IOCTL_AUDIO_BALANCE_FADER",
               static_cast<BYTE>(SettingWord(payload, SETTING_LEVEL0)),
               static_cast<BYTE>(SettingWord(payload, SETTING_LEVEL1)));

    const int effect = SettingWord(payload, SETTING_EFFECT);
    // An effect outside 0..kEffectMax is sent as 0 and is not clamped to the nearest end.
    push.Audio(AudioIoctl::Effect, u"IOCTL_AUDIO_EFFECT",
               static_cast<BYTE>(effect >= 0 && effect <= kEffectMax ? effect : 0));

    // The micom request carries the record's raw byte, with no check.
    const BYTE micom = payload[SETTING_MICOMBYTE];
    push.Add(SettingTarget::Micom, static_cast<DWORD>(MicomIoctl::Setting), u"IOCTL_DEVICE_NECMICOM_SETTING", &micom,
             1);

    const int type = SettingWord(payload, SETTING_BUTTONTYPE);
    // A stored type of -1 sends no button-type request at all, so the count shrinks by one.
    if (type != -1)
        push.Audio(AudioIoctl::ButtonType, u"IOCTL_AUDIO_BUTTON_TYPE", static_cast<BYTE>(type));
    const int gain = SettingWord(payload, SETTING_BUTTONGAIN);
    if (gain != 0) {
        // The stored gain counts from 1; the processor's from 0. A gain
        // outside the processor's range (any stored word) sends 0.
        const BOOL inRange = gain >= 1 && gain <= kButtonGainMax + 1;
        // For example, a stored gain of 1 sends 0 and kButtonGainMax + 1 sends kButtonGainMax; a
        // stored gain of 0 sends nothing.
        push.Audio(AudioIoctl::ButtonGain, u"IOCTL_AUDIO_BUTTON_GAIN", static_cast<BYTE>(inRange ? gain - 1 : 0));
    }

    // The switch is two bytes wide, and either byte being non-zero turns SRS on.
    const BOOL srsOn = (payload[SETTING_SRSON] | payload[SETTING_SRSON + 1]) != 0;
    if (!srsOn) {
        push.Audio(AudioIoctl::SrsOnOff, u"IOCTL_AUDIO_SRS_ONOFF", 0);
        int bands[kSettingEqBands];
        EqBands(payload, bands);
        // Bands go out numbered from 1, each value clamped to 0..kEqMax; with SRS off the SRS
        // values are never sent.
        for (int band = 0; band < kSettingEqBands; ++band)
            push.Audio(AudioIoctl::EqBand, u"IOCTL_AV_EQ_SET", static_cast<BYTE>(band + 1),
                       SettingPushClamp(bands[band], kEqMax));
    } else {
        push.Audio(AudioIoctl::SrsOnOff, u"IOCTL_AUDIO_SRS_ONOFF", 1);
        // SRS values 1 to 5 are consecutive 4-byte words clamped to kEqMax; the sixth follows them
        // and has its own limit, kSrs6Max.
        for (int i = 0; i < kSettingSrsValues - 1; ++i)
            push.Audio(kSrsRequests[i], kSrsNames[i],
                       SettingPushClamp(SettingWord(payload, SETTING_SRS + static_cast<DWORD>(4 * i)), kEqMax));
        push.Audio(AudioIoctl::SrsValue6, u"IOCTL_AUDIO_SRS_VALUE6",
                   SettingPushClamp(SettingWord(payload, SETTING_SRS + 4 * (kSettingSrsValues - 1)), kSrs6Max));
    }
    return push.Count();
}

// The setting model (model id 8999): the owner of the unit's settings record
// "Wren_Setting.reg" under "\NAND\DATA\" (781 bytes of payload behind the
// record header), which every screen reads through GetSettingStatus. The
// payload is packed and little-endian: several 32-bit fields start at odd
// offsets, so they are read and written byte by byte (SettingWord,
// PutSettingWord).
//
// Besides the record the model applies an EQ preset to the audio processor
// band by band, answers where the 3D menu's background picture is (the path
// field is read only up to its own end: a field without a terminator never
// reads past it), tells whether the first SD card holds the screen saver's
// picture folder, and announces that the 3D menu has loaded.
// User-interface thread only.
#pragma once

#include "Source/models/LastStatusFile.h"
#include "Source/models/Model.h"

// Byte offsets of the fields of the setting record's payload.
enum : DWORD {
    SETTING_GATEBG = 0,          // 260 UTF-16 characters: the 3D menu's background picture
    SETTING_EQMODE = 520,        // EQ mode: 0-4 the fixed presets, 5 the user's values
    SETTING_USERPRESET = 524,    // which user value set (0-3) mode 5 uses
    SETTING_USEREQ = 528,        // four sets of seven bands, 32-bit each (set x 28 + band x 4)
    SETTING_SRS = 640,           // six SRS values, 32-bit each
    SETTING_SRSON = 664,         // non-zero: SRS on
    SETTING_OPTION1 = 668,       // option flag selected by 1
    SETTING_OPTION0 = 672,       // option flag selected by 0
    SETTING_MICOMBYTE = 676,     // one byte the micom keeps
    SETTING_BUTTONGAIN = 677,    // button sound gain, 0 = not set
    SETTING_BUTTONTYPE = 681,    // button sound type, -1 = not set
    SETTING_DISPLAY = 685,       // the display driver's twelve bytes
    SETTING_CONTRAST0 = 697,     // display value for day
    SETTING_CONTRAST1 = 701,     // display value for night
    SETTING_SAVERTYPE = 705,     // screen-saver type (1 pictures)
    SETTING_SAVERDELAY = 709,    // screen-saver delay in seconds
    SETTING_LEVEL1 = 713,        // audio level selected by 1: the fader
    SETTING_LEVEL0 = 717,        // audio level selected by 0: the balance
    SETTING_REMOTEWORD = 721,    // learned remote-control data (first word)
    SETTING_INTROMICOM = 725,    // the intro's micom word
    SETTING_REMOTELEARNED = 729, // learned remote-control data (ten words)
    SETTING_EFFECT = 769,        // sound effect 0-3
    SETTING_GUIDANCE = 773,      // the navigation link acts on the program's reports when non-zero
    SETTING_NAVIEXECUTE = 777,   // start the navigation program at power-on
};

inline constexpr DWORD kSettingPayloadSize = 781;
inline constexpr DWORD kSettingRecordSize = 797;
inline constexpr int kSettingRemoteLearnedWords = 10;
inline constexpr int kSettingSrsValues = 6;
inline constexpr int kSettingUserEqSets = 4;
inline constexpr int kSettingEqBands = 7;
inline constexpr int kSettingGatePathChars = 260; // with the terminator
inline constexpr int kEqFixedPresets = 5;         // presets 0-4
inline constexpr int kEqUserPreset = 5;           // the chosen user value set
inline constexpr int kEqLevelMax = 20;            // a band level 0-20, 10 flat
inline constexpr const WCHAR* kScreenSaverFolder = u"\\ScreenSaver\\";
inline constexpr const WCHAR* kSettingRecordName = u"Wren_Setting.reg";
inline constexpr const WCHAR* kDefaultGateBackground = u"\\NAND\\Wren\\Images\\3Dgate\\type07.bmp";

// A 32-bit little-endian field of the payload at any offset.
int SettingWord(const BYTE* payload, DWORD offset);
void PutSettingWord(BYTE* payload, DWORD offset, int value);
// Writes every byte of the payload with its default.
void DefaultSettingStatus(BYTE* payload);
// The seven band levels of a fixed EQ preset (0-4); null for another.
const int* SettingEqPreset(int preset);
// The byte offset of a user value set's band.
inline constexpr DWORD SettingUserBandOffset(int set, int band)
{
    return SETTING_USEREQ + static_cast<DWORD>(set * 28 + band * 4);
}

class CSettingModel : public IxModel {
public:
    // Loads the record (defaults when it is missing or damaged).
    CSettingModel();
    ~CSettingModel() override;

    BYTE* GetStatus() const { return m_record.GetPayload(); }
    // Writes the record file.
    BOOL SaveLastStatus() { return m_record.Save(); }
    // Every field back to its default (the file is written at the next save).
    void ResetToDefaults();

    // Presets 0-4 send their fixed levels, 5 the user value set named in the
    // record, band 0 first (a failed band does not stop the others); any
    // other preset sends nothing. The preset is stored in every case.
    // Answers 1.
    int ApplyEqPreset(int preset);
    // One band (0-6) of the audio processor's EQ; 1 when the processor took
    // it, else 0 (logged).
    static int SetEqBand(int band, int level);
    // The 3D menu's background picture: the path field when it names an
    // existing file, else the default path, which is written into the field.
    IxString GetGateBackgroundPath();
    // 1 when the first SD card has no "\ScreenSaver\" folder (or is absent).
    static int IsScreenSaverFolderMissing();
    // The 3D menu's pictures are loaded: logs it and posts the load-complete
    // action for the shell.
    void InvokeLoadComplete();

private:
    class CRecord : public LastStatusFile {
    public:
        CRecord() : LastStatusFile(kSettingRecordSize) {}

    protected:
        void DefaultPayload(BYTE* payload, DWORD size) override;
    };

    CRecord m_record;
};

// The setting model of the model center, made at the first get (null on
// failure). The caller holds one reference and releases it when done.
CSettingModel* GetSettingModel();
// The setting model when it exists, else null (nothing is created).
CSettingModel* FindSettingModel();
// The payload of the setting record; null without the setting model.
BYTE* GetSettingStatus();
// The display value for day (0) or night (1); 0 without the setting model.
int SettingGetContrastValue(int which);
// Stores the display value for day (which 0) or night.
void SettingSetContrastValue(int value, int which);
// The option flags: at 668 (which non-zero) or 672 (which 0).
void SettingSetOptionFlag(int which);
void SettingClearOptionFlag(int which);
int SettingGetOptionFlag(int which);
// The three colour values of the display's colour page.
void SettingSetRGB(int red, int green, int blue);
// Stores the fader (first, at 713) and the balance (second, at 717).
void SettingSetLevelPair(int first, int second);
// The audio level selected by which (1 the fader at 713, else the balance
// at 717); 0 without the setting model.
int SettingGetLevel(int which);
// Writes the 3D menu's background path into the record (cut to fit, always
// terminated); FALSE without the setting model or a path.
BOOL SettingSetGateBackgroundPath(LPCWSTR path);

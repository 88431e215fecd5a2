/*
 * Implements a one-button equaliser preset selector. Each press shows the next preset picture, and
 * an action can also set a preset directly. The index is read from the settings model on creation,
 * with the SRS flag winning over the EQ mode word. Select clamps the index, applies it and saves
 * the settings. Apply writes the SRS flag, switches SRS through the audio driver, and applies
 * ordinary presets through the settings model.
 */
#include "Source/ui/EqPresetPanel.h"

#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/UnitLink.h"
#include "Source/models/SettingModel.h"
#include "Source/ui/AudioWidgetCodes.h"
#include "platform/base/Debug.h"
#include "platform/base/Error.h"
#include "platform/io/AudioDriver.h"

namespace {

constexpr int kFramesPerImage = 2; // normal, pressed
constexpr BYTE kSrsOff = 0;
constexpr BYTE kSrsOn = 1;

} // namespace

const WCHAR* const CEqPresetPanel::kDefaultImages[] = {
    u"\\NAND\\Wren\\Images\\DVD\\DVD_EQ_Flat_all.BMP",    u"\\NAND\\Wren\\Images\\DVD\\DVD_EQ_pop_all.BMP",
    u"\\NAND\\Wren\\Images\\DVD\\DVD_EQ_rock_all.BMP",    u"\\NAND\\Wren\\Images\\DVD\\DVD_EQ_jazz_all.BMP",
    u"\\NAND\\Wren\\Images\\DVD\\DVD_EQ_classic_all.BMP", u"\\NAND\\Wren\\Images\\DVD\\DVD_EQ_user_all.BMP",
    u"\\NAND\\Wren\\Images\\DVD\\DVD_EQ_srs_all.BMP",
};

CEqPresetPanel::CEqPresetPanel(int initialIndex) : m_nIndex(initialIndex), m_listen{{EQPRESET_BUTTON, 0}} {}

CEqPresetPanel::CEqPresetPanel(int initialIndex, const IxArray<IxImage*>& images) : CEqPresetPanel(initialIndex)
{
    // Null pictures are skipped; each one kept is shared, with a reference of its own.
    for (int i = 0; i < images.Count(); ++i) {
        if (images[i])
            m_images.push_back(IxRef<IxImage>::Share(images[i]));
    }
}

void CEqPresetPanel::SetSettingModel(CSettingModel* model)
{
    m_pSetting = IxRef<CSettingModel>::Share(model);
}

int CEqPresetPanel::OnCreate(const IxElementParams* params)
{
    const int r = IxView::OnCreate(params);
    // A model supplied through SetSettingModel is used as it is; otherwise the global one is
    // adopted.
    if (!m_pSetting)
        m_pSetting = IxRef<CSettingModel>::Adopt(GetSettingModel());
    // Supplied pictures replace the defaults. The defaults are loaded only when none were given.
    if (m_images.empty()) {
        for (const WCHAR* path : kDefaultImages)
            m_images.push_back(IxRef<IxImage>::Adopt(new IxBitmapImage(path, kFramesPerImage, IXLM_NOW)));
    }
    if (m_pSetting) {
        const BYTE* status = m_pSetting->GetStatus();
        // The SRS flag picks the SRS preset whatever the stored EQ mode is.
        m_nIndex = SettingWord(status, SETTING_SRSON) ? kEqPresetSrs : SettingWord(status, SETTING_EQMODE);
    }
    // An index that is out of range, whether from settings or the constructor, falls back to the
    // first preset.
    if (m_nIndex < 0 || m_nIndex >= GetCount())
        m_nIndex = 0;
    auto* button = new IxMultiImage;
    button->SetId(EQPRESET_BUTTON);
    button->SetRectNow(RECT{0, 0, Width(), Height()});
    for (const IxRef<IxImage>& image : m_images)
        button->AddImage(IxRef<IxImage>(image).Detach()); // the button keeps a reference of its own
    button->ShowIndex(m_nIndex, FALSE);
    AddChild(button);
    return r;
}

LRESULT CEqPresetPanel::OnEvent(int code, LPARAM param)
{
    m_listen.Follow(this, code);
    // Saves the setting status whenever the panel goes away.
    if (code == IXEV_DETACHED && m_pSetting)
        m_pSetting->SaveLastStatus();
    return IxView::OnEvent(code, param);
}

int CEqPresetPanel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (code == EQPRESET_BUTTON && kind == AEV_DEFAULT) {
        // Steps to the next preset. Select wraps it: with a count of 7, index 6 plus 1 gives 7,
        // which is out of range and becomes 0.
        Select(m_nIndex + 1);
        return 1;
    }
    if (code == EQPRESET_BUTTON && kind == kEqPresetSetKind) {
        // A set-kind action carries the wanted index in param. An invalid index also becomes 0.
        Select(static_cast<int>(param));
        return 1;
    }
    return IxView::ActionIsInvoked(code, kind, param);
}

void CEqPresetPanel::Select(int index)
{
    m_nIndex = index >= 0 && index < GetCount() ? index : 0;
    // The preset is applied before the button changes and the status is saved.
    Apply();
    if (auto* button = dynamic_cast<IxMultiImage*>(FindElement(IXFIND_ID, EQPRESET_BUTTON, nullptr, this, this)))
        button->ShowIndex(m_nIndex, TRUE);
    if (m_pSetting)
        m_pSetting->SaveLastStatus();
}

void CEqPresetPanel::Apply()
{
    const bool srs = m_nIndex == kEqPresetSrs;
    if (m_pSetting)
        PutSettingWord(m_pSetting->GetStatus(), SETTING_SRSON, srs ? 1 : 0);
    // Switches SRS in the audio driver for every preset, so leaving SRS turns it off. A failed
    // ioctl is only logged, with the last error code.
    if (!GetUnitLink().m_hAudio.IoctlByte(static_cast<DWORD>(AudioIoctl::SrsOnOff), srs ? kSrsOn : kSrsOff)) {
        NKDbgPrintfW(u"ERROR: %s line %d: ", u"EqPresetPanel.cpp", __LINE__);
        NKDbgPrintfW(u"TAMRO ASP: DeviceIoControl %d\r\n", static_cast<int>(GetLastError()));
    }
    // The SRS preset changes no EQ mode; every other index is applied as an EQ preset.
    if (!srs && m_pSetting)
        m_pSetting->ApplyEqPreset(m_nIndex);
}

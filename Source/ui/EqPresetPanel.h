// The equaliser preset button of the media screens: each press steps
// through Flat, pop, rock, jazz, classic, user and SRS (indexes 0-6),
// applies the choice to the audio processor (an EQ preset with SRS off, or
// SRS on) and stores it in the setting record. The button is the one
// multi-image child EQPRESET_BUTTON over the whole panel, showing the
// picture of the current index. An action EQPRESET_BUTTON of kind
// kEqPresetSetKind sets the index to its parameter. User-interface thread
// only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Containers.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "platform/base/Types.h"

#include <vector>

class CSettingModel;
class IxImage;

class CEqPresetPanel : public IxView {
public:
    // With the seven default pictures.
    explicit CEqPresetPanel(int initialIndex);
    // With the given pictures instead (each gets a reference of the panel).
    CEqPresetPanel(int initialIndex, const IxArray<IxImage*>& images);

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // Applies, shows and stores the index (past the list: 0).
    void Select(int index);
    int GetIndex() const { return m_nIndex; }
    int GetCount() const { return static_cast<int>(m_images.size()); }
    void SetSettingModel(CSettingModel* model);

    // The default pictures, in index order.
    static const WCHAR* const kDefaultImages[];

private:
    void Apply();

    int m_nIndex;
    std::vector<IxRef<IxImage>> m_images;
    IxRef<CSettingModel> m_pSetting;
    IxListenScope m_listen; // the button, from attach to detach
};

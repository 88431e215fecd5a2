// The list of a tuner model's stations: in frequency mode one row per
// frequency of the current band, from its first to its last value by its
// step (the channel name where the band has names, else the frequency in
// the band's units); in channel-list mode one row per entry of the model's
// found list. The row of the band's current frequency is the selected one
// and the list follows the model's notifications while attached. Query 2
// answers an item's value (its frequency). User-interface thread only.
#pragma once

#include "Lib_cpp/controls/ListView.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "platform/base/Types.h"

#include <vector>

class IxImage;
class RadioModel;

class CPresetListCtrl : public IxDataListView {
public:
    // rows rows of rowWidth x rowHeight on a paged list; fonts: the normal
    // and the selected row's font. The model (may be null) is held until the
    // list goes.
    CPresetListCtrl(RadioModel* model, int rows, int rowWidth, int rowHeight, int font, int selectedFont);
    ~CPresetListCtrl() override;

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    int Query(int code, LPARAM* out) override;
    void BindItem(IxElement* element, int index) override;

    // Rebuild the items at the next notification.
    void SetUpdatePending() { m_bUpdatePending = TRUE; }
    // Lists the model's found list instead of the band's frequencies.
    void ClearFrequencyMode();
    BOOL IsFrequencyMode() const { return m_bFrequencyMode; }
    // The rows' background (the caller's reference passes); the selected
    // row differs by its font.
    void SetRowImage(IxImage* plain);

    // The value of item index: IXLI_CURRENTITEM and IXLI_SELECTEDITEM the two
    // remembered items, another negative index the last item; -1 when out of
    // range.
    int ItemValue(int index) const;
    int ItemCount() const { return static_cast<int>(m_texts.size()); }
    const IxString& ItemText(int index) const { return m_texts[static_cast<std::size_t>(index)]; }
    // The item of the band's current frequency (-1 none).
    int CurrentItem() const;
    // Builds the texts again and lays the list out.
    void Rebuild();
    // Selects the row of the band's current frequency.
    void FollowCurrent();

private:
    void Attach();

    IxRef<RadioModel> m_pModel;
    std::vector<IxString> m_texts;
    BOOL m_bFrequencyMode = TRUE;
    BOOL m_bUpdatePending = FALSE;
    IxListenScope m_listen; // the model, from attach to detach
    IxRef<IxImage> m_pPlain;
};

/*
 * Builds the channel bar at the side of the DMB and DAB screens, together with its channel list.
 * CBroadcastBarList derives its rows from the model's band plan: row i is the frequency first +
 * step * i, from first up to last. The list listens to the model only between attach and detach,
 * moves its current row on tune and scan-end notices, and tunes the model when a row is selected.
 * CBroadcastChannelBar's OnCreate lays out the background, a label, the equaliser selector, a list
 * sized to the bar's height and the two step buttons.
 */
#include "Source/screens/broadcast/BroadcastChannelBar.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/RadioModel.h"
#include "Source/screens/broadcast/BroadcastCodes.h"
#include "Source/screens/broadcast/BroadcastParts.h"
#include "Source/ui/EqPresetPanel.h"

#include <algorithm>
#include <new>

namespace {

constexpr const WCHAR* kEqPictures[] = {
    u"\\NAND\\Wren\\Images\\DMB_DAB\\broadcast_eq_flat_all.bmp",
    u"\\NAND\\Wren\\Images\\DMB_DAB\\broadcast_eq_pop_all.bmp",
    u"\\NAND\\Wren\\Images\\DMB_DAB\\broadcast_eq_rock_all.bmp",
    u"\\NAND\\Wren\\Images\\DMB_DAB\\broadcast_eq_jazz_all.bmp",
    u"\\NAND\\Wren\\Images\\DMB_DAB\\broadcast_eq_classic_all.bmp",
    u"\\NAND\\Wren\\Images\\DMB_DAB\\broadcast_eq_user_all.bmp",
    u"\\NAND\\Wren\\Images\\DMB_DAB\\broadcast_eq_srs_all.bmp",
};

} // namespace

// ---------------------------------------------------------------------------
// CBroadcastBarList

CBroadcastBarList::CBroadcastBarList(RadioModel* model, int rows)
    : CBroadcastRowList(rows, TRUE), m_pModel(IxRef<RadioModel>::Share(model))
{
    // Without a model the list subscribes to nothing, and OnEvent never starts listening.
    if (m_pModel)
        m_listen.Subscribe(m_pModel->GetModelId());
}

CBroadcastBarList::~CBroadcastBarList() = default;

// Called only when m_pModel is set, from OnEvent and ActionIsInvoked. Example: with first 100,
// step 10 and current 120, the row is (120 - 100) / 10 = 2; a current value outside the plan gives
// row 0.
void CBroadcastBarList::FollowCurrent()
{
    const RadioBand* band = m_pModel->GetBand();
    SetCurrent(band && band->InPlan(band->current) ? (band->current - band->first) / band->step : 0);
}

LRESULT CBroadcastBarList::OnEvent(int code, LPARAM param)
{
    // The current row is set before listening starts, so the list shows the tuned channel as soon
    // as it is attached.
    if (code == IXEV_ATTACHED && m_pModel) {
        FollowCurrent();
        m_listen.Listen(this, TRUE);
    } else if (code == IXEV_DETACHED) {
        m_listen.Listen(this, FALSE);
    }
    return CBroadcastRowList::OnEvent(code, param);
}

int CBroadcastBarList::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (m_pModel && code == m_pModel->GetModelId()) {
        // RN_SCANEND, the code after it and the two tune notices each move the current row; other
        // model notices change nothing here.
        if (kind == RN_SCANEND || kind == RN_SCANEND + 1 || kind == RN_FREQUENCY || kind == RN_TUNED)
            FollowCurrent();
        // The model's notices go on to the screen.
        return 0;
    }
    return CBroadcastRowList::ActionIsInvoked(code, kind, param);
}

int CBroadcastBarList::RowCount() const
{
    const RadioBand* band = m_pModel ? m_pModel->GetBand() : nullptr;
    // Example: first 100, last 130 and step 10 give (130 - 100) / 10 + 1 = 4 rows; with no band or
    // no plan there are none.
    return band && band->HasPlan() ? (band->last - band->first) / band->step + 1 : 0;
}

void CBroadcastBarList::FillRow(CBroadcastRow* row, int index)
{
    // The bar places this list only when it has a model, so the model is used here without a
    // check.
    const RadioBand* band = m_pModel->GetBand();
    row->SetText(BcChannelName(m_pModel, band->first + band->step * index));
}

void CBroadcastBarList::SelectRow(int index)
{
    const int frequency = RowValue(index);
    if (frequency >= 0)
        m_pModel->TuneTo(frequency);
}

int CBroadcastBarList::RowValue(int index) const
{
    const RadioBand* band = m_pModel ? m_pModel->GetBand() : nullptr;
    // In the example plan above, row 2 gives 100 + 10 * 2 = 120; any index outside 0..RowCount()-1
    // gives -1, which SelectRow ignores.
    return band && index >= 0 && index < RowCount() ? band->first + band->step * index : -1;
}

// ---------------------------------------------------------------------------
// CBroadcastChannelBar

CBroadcastChannelBar::CBroadcastChannelBar(BOOL dab, RadioModel* model)
    : CBroadcastListPanel(model), m_bDab(dab), m_pModel(IxRef<RadioModel>::Share(model))
{
}

CBroadcastChannelBar::~CBroadcastChannelBar() {}

int CBroadcastChannelBar::OnCreate(const IxElementParams* params)
{
    const int result = CBroadcastListPanel::OnCreate(params);
    SetBackground(BcPicture(m_bDab ? u"\\NAND\\Wren\\Images\\DMB_DAB\\dab_channel_bg.bmp"
                                   : u"\\NAND\\Wren\\Images\\DMB_DAB\\dmb_channel_bg.bmp",
                            1));
    BcAddLabel(this, MSC_TRACKNUMBER, BcBox(10, 21, 114, 18), IXF_VCENTER, bcfont::FONT_SMALL, u"");
    // Has room for eight; the seven equaliser pictures fill it in kEqPictures' order.
    IxArray<IxImage*> pictures{8};
    for (const WCHAR* path : kEqPictures)
        pictures.Add(BcPicture(path, 2));
    BcPlace(this, new (std::nothrow) CEqPresetPanel(0, pictures), 0, BcBox(130, 11, 121, 37));
    // Once the panel has been built from the pictures, the references taken here are released; a
    // null picture is skipped.
    for (int i = 0; i < pictures.Count(); ++i)
        if (pictures[i])
            pictures[i]->Release();
    // The step buttons sit at the bar's foot; the rows fill what is left
    // above them (seven in the full bar, fewer in the DAB info page's).
    constexpr int kListTop = 63;
    constexpr int kButtonsTop = 320;
    constexpr int kButtonHeight = 58;
    // Example: a bar at least 378 high keeps the buttons at 320; a bar 300 high puts them at 300 -
    // 58 - 13 = 229.
    const int buttonsTop = kButtonsTop + kButtonHeight <= Height() ? kButtonsTop : Height() - kButtonHeight - 13;
    // The 15 leaves a gap under the rows. With buttons at 320 the rows get (320 - 63 - 15) / 34 =
    // 7; at 229 they get 151 / 34 = 4; never fewer than 1.
    const int rows = std::max(1, (buttonsTop - kListTop - 15) / CBroadcastBarList::kRowHeight);
    // Without a model no list is placed, and GetList() stays null.
    if (m_pModel)
        m_pList = BcPlace(this, new (std::nothrow) CBroadcastBarList(m_pModel, rows), BCC_CHANNELS,
                          BcBox(14, kListTop, 234, rows * CBroadcastBarList::kRowHeight));
    BcAddButton(this, MSC_PREVIOUS, BcBox(14, buttonsTop, 79, kButtonHeight),
                BcPicture(u"\\NAND\\Wren\\Images\\DMB_DAB\\broad_ch_up_all.bmp", 2));
    BcAddButton(this, MSC_NEXT, BcBox(169, buttonsTop, 79, kButtonHeight),
                BcPicture(u"\\NAND\\Wren\\Images\\DMB_DAB\\broad_ch_down_all.bmp", 2));
    return result;
}

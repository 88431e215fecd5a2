/*
 * Builds the full-page channel lists for AM and FM radio and for DMB and DAB, along with the list
 * frame helpers and the title text. CBroadcastChannelList turns the model's band plan into rows
 * and marks the tuned channel and the presets. CBroadcastChannelPage places the frame and the list
 * in OnCreate and redraws the title and preset position from the model in Refresh. Its
 * ActionIsInvoked routes model notices first, then broadcast keys, then button clicks. The region
 * list is pushed as a layer with the id BCC_REGIONPAGE; it is popped when a band is chosen or the
 * page is detached.
 */
#include "Source/screens/broadcast/BroadcastChannelPage.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/RadioModel.h"
#include "Source/screens/broadcast/BroadcastCodes.h"
#include "Source/screens/broadcast/BroadcastParts.h"
#include "Source/screens/broadcast/RegionListPage.h"
#include "Source/screens/broadcast/RegionTables.h"
#include "Source/ui/StatusIndicators.h"

#include <new>
#include <string>

namespace {

constexpr const WCHAR* kBandTitles[2][3] = {
    {u"\\NAND\\Wren\\Images\\Radio\\radio_title_am1.bmp", u"\\NAND\\Wren\\Images\\Radio\\radio_title_am2.bmp",
     u"\\NAND\\Wren\\Images\\Radio\\radio_title_am3.bmp"},
    {u"\\NAND\\Wren\\Images\\Radio\\radio_title_fm1.bmp", u"\\NAND\\Wren\\Images\\Radio\\radio_title_fm2.bmp",
     u"\\NAND\\Wren\\Images\\Radio\\radio_title_fm3.bmp"},
};
constexpr const WCHAR* kBandButtons[] = {
    u"\\NAND\\Wren\\Images\\Radio\\p1_all.bmp",
    u"\\NAND\\Wren\\Images\\Radio\\p2_all.bmp",
    u"\\NAND\\Wren\\Images\\Radio\\p3_all.bmp",
};
constexpr const WCHAR* kPaging[] = {
    u"\\NAND\\Wren\\Images\\Multi media\\video_page_up_all.bmp",
    u"\\NAND\\Wren\\Images\\Multi media\\video_up_all.bmp",
    u"\\NAND\\Wren\\Images\\Multi media\\video_down_all.bmp",
    u"\\NAND\\Wren\\Images\\Multi media\\video_page_down_all.bmp",
};
// Paired with kPaging by index: first page, previous, next and last.
constexpr int kPagingIds[] = {BCC_FIRSTPAGE, BCC_PREVPAGE, BCC_NEXTPAGE, BCC_LASTPAGE};
// The page's buttons the page subscribes to: the four paging buttons, the three band buttons and
// area search.
constexpr int kBroadcastChannelHeard[] = {BCC_FIRSTPAGE, BCC_PREVPAGE,  BCC_NEXTPAGE,  BCC_LASTPAGE,
                                          BCC_BAND1,     BCC_BAND1 + 1, BCC_BAND1 + 2, BCC_AREASEARCH};
constexpr int kBandCount = 3;
// Four spaces that separate a frequency text from its station name.
constexpr const WCHAR* kNameGap = u"    ";
// The keys a DMB or DAB channel page takes while it shows.
constexpr int kBroadcastKeys[]
    = {BCK_SEEKUP,   BCK_SEEKDOWN, BCK_FREQUP,    BCK_FREQDOWN,   BCK_LISTPAGEUP, BCK_LISTPAGEDOWN,
       BCK_LISTPREV, BCK_LISTNEXT, BCK_LISTENTER, BCK_NEXTPRESET, BCK_PREVPRESET, BCK_SCAN};

// The top of a list page: the indicator bar, the title picture, back and
// the right column's background.
void AddListHead(IxView* view)
{
    BcPlace(view, new (std::nothrow) CIndicatorBar, 0, BcBox(0, 0, CIndicatorBar::kWidth, CIndicatorBar::kHeight));
    BcAddPicture(view, BCC_TITLE, BcBox(0, 6, 183, 62), nullptr);
    BcAddButton(view, MSC_VIDEOCONTROLS, BcBox(669, 11, 125, 54),
                BcPicture(u"\\NAND\\Wren\\Images\\Multi media\\back_all.bmp", 2));
    // The right column's background lies under the switch, band and area buttons that the frames
    // place at x 661.
    BcAddPicture(view, 0, BcBox(661, 75, 139, 405),
                 BcPicture(u"\\NAND\\Wren\\Images\\Basic\\right_btn_basic_1.bmp", 1));
}

// The list's background, its two labels and the paging buttons.
void AddListBody(IxView* view, int titleId, int positionId)
{
    BcAddPicture(view, 0, BcBox(0, 75, 661, 405),
                 BcPicture(u"\\NAND\\Wren\\Images\\Multi media\\video_play list_bg.bmp", 1));
    BcAddLabel(view, titleId, BcBox(38, 110, 450, 24), IXF_VCENTER, bcfont::FONT_LISTTITLE, u"");
    BcAddLabel(view, positionId, BcBox(531, 111, 100, 24), IXF_VCENTER | IXF_HEND, bcfont::FONT_LISTTITLE, u"");
    // The four buttons stack at y 154, 229, 304 and 379 and end at 454, the foot of the 300-high
    // list the channel page places at y 154.
    for (int i = 0; i < 4; ++i)
        BcAddButton(view, kPagingIds[i], BcBox(17, 154 + 75 * i, 66, 75), BcPicture(kPaging[i], 2));
}

} // namespace

void BcAddListFrame(IxView* view, BOOL fm, BOOL regionPage)
{
    AddListHead(view);
    // On a region page the AM/FM switch takes y 75 to 141, so the band buttons start below it at
    // 141, 209 and 277, with area search at 345; otherwise they sit at 75, 143 and 211, with area
    // search at 279.
    const int first = regionPage ? 141 : 75;
    if (regionPage)
        BcAddButton(
            view, fm ? FID_AM : FID_FM, BcBox(661, 75, 139, 66),
            BcPicture(fm ? u"\\NAND\\Wren\\Images\\Radio\\am1_all.bmp" : u"\\NAND\\Wren\\Images\\Radio\\fm1_all.bmp",
                      2));
    for (int i = 0; i < kBandCount; ++i)
        BcAddButton(view, BCC_BAND1 + i, BcBox(661, first + 68 * i, 139, 68), BcPicture(kBandButtons[i], 2));
    BcAddButton(view, BCC_AREASEARCH, BcBox(661, first + 68 * kBandCount, 139, 68),
                BcPicture(u"\\NAND\\Wren\\Images\\Radio\\areaSearch_all.bmp", 2));
    AddListBody(view, BCC_TITLETEXT, BCC_PRESETPOS);
}

void BcAddBroadcastListFrame(IxView* view, BOOL dab)
{
    AddListHead(view);
    // A DAB page gets the DMB switch button and a DMB page gets the DAB one.
    BcAddButton(view, dab ? FID_DMB : FID_DAB, BcBox(661, 75, 139, 66),
                BcBroadcastPicture(dab ? u"right_dmb_btn_all.bmp" : u"right_dab_btn_all.bmp", 2));
    // The two labels carry the ids of the model's texts; the page leaves
    // them empty.
    AddListBody(view, MSC_INFO2, MSC_TRACKNUMBER);
}

void BcShowBandTitle(IxView* view, BOOL fm, int band)
{
    // A band index outside 0..2 leaves the title picture as it is.
    if (band < 0 || band >= kBandCount)
        return;
    IxImage* picture = BcPicture(kBandTitles[fm ? 1 : 0][band], 1);
    // The title takes the picture's reference.
    if (!SetChildProperty(view, BCC_TITLE, IXP_IMAGENOW, reinterpret_cast<LPARAM>(picture)) && picture)
        picture->Release();
}

IxString BcTitleText(BOOL fm, int frequency, const WCHAR* area, BOOL regionPage)
{
    // Example: FM 10150 prints 10150 / 100 = 101 and (10150 % 100) / 10 = 5, giving 101.5, so the
    // last digit is dropped; AM prints the value unchanged.
    IxString head = fm
        ? FormatText(regionPage ? "  %d.%d Mhz     " : "  %d.%d MHz     ", frequency / 100, (frequency % 100) / 10)
        : FormatText("  %d kHz     ", frequency);
    std::u16string text(head.Text());
    // A null area adds nothing after the trailing spaces.
    if (area)
        text += area;
    return IxString(text.c_str());
}

// ---------------------------------------------------------------------------
// CBroadcastChannelList

CBroadcastChannelList::CBroadcastChannelList(BcSource source, RadioModel* model)
    : m_source(source), m_bFm(source == BcSource::Fm), m_pModel(IxRef<RadioModel>::Share(model))
{
    if (source == BcSource::Dmb)
        SetRowIcon(u"\\NAND\\Wren\\Images\\DMB_DAB\\dmb_small_icon.bmp");
    else if (source == BcSource::Dab)
        SetRowIcon(u"\\NAND\\Wren\\Images\\DMB_DAB\\dab_small_icon.bmp");
}

CBroadcastChannelList::~CBroadcastChannelList() {}

int CBroadcastChannelList::RowCount() const
{
    const RadioBand* band = m_pModel ? m_pModel->GetBand() : nullptr;
    // Same plan arithmetic as the bar's list: (last - first) / step + 1 rows, and none without a
    // band or a plan.
    return band && band->HasPlan() ? (band->last - band->first) / band->step + 1 : 0;
}

int CBroadcastChannelList::FrequencyOf(int index) const
{
    const RadioBand* band = m_pModel ? m_pModel->GetBand() : nullptr;
    // Returns -1 for an index outside the rows, and SelectRow ignores that value.
    return band && index >= 0 && index < RowCount() ? band->first + band->step * index : -1;
}

void CBroadcastChannelList::FillRow(CBroadcastRow* row, int index)
{
    // The page creates this list only when it has a model, so m_pModel is used below without a
    // check.
    const int frequency = FrequencyOf(index);
    row->ShowIcon(TRUE);
    if (IsBroadcast()) {
        row->SetText(BcChannelName(m_pModel, frequency));
        // The channel on the air has its check mark.
        const RadioBand* band = m_pModel->GetBand();
        if (band && frequency == band->current)
            row->SetMarks(1, FALSE, FALSE);
        return;
    }
    // A radio row reads the frequency and its unit, then kNameGap and the station name when the
    // model has a non-empty name.
    std::u16string text(BcFrequencyText(m_bFm, frequency).Text());
    text += m_bFm ? u"MHz" : u"kHz";
    IxString name;
    if (m_pModel->GetStationName(frequency, name) && !name.IsEmpty()) {
        text += kNameGap;
        text += name.Text();
    }
    row->SetText(IxString(text.c_str()));
    const std::vector<int>* presets = m_pModel->GetPresets();
    BOOL preset = FALSE;
    // A linear scan of the presets: the frequency counts as a preset if any entry equals it.
    for (std::size_t k = 0; presets && k < presets->size(); ++k)
        preset = preset || (*presets)[k] == frequency;
    // There are three mark states: not a preset, a preset tuned now, and a preset not tuned now.
    if (!preset)
        row->SetMarks(-1, FALSE, FALSE);
    else if (frequency == m_pModel->GetFrequency())
        row->SetMarks(1, FALSE, TRUE);
    else
        row->SetMarks(-1, TRUE, TRUE);
}

void CBroadcastChannelList::SelectRow(int index)
{
    const int frequency = FrequencyOf(index);
    if (frequency >= 0)
        m_pModel->TuneTo(frequency);
}

void CBroadcastChannelList::FollowCurrent()
{
    const RadioBand* band = m_pModel ? m_pModel->GetBand() : nullptr;
    SetCurrent(band && band->InPlan(band->current) ? (band->current - band->first) / band->step : 0);
}

// ---------------------------------------------------------------------------
// CBroadcastChannelPage

CBroadcastChannelPage::CBroadcastChannelPage(BOOL fm, RadioModel* model)
    : CBroadcastChannelPage(fm ? BcSource::Fm : BcSource::Am, model)
{
}

CBroadcastChannelPage::CBroadcastChannelPage(BcSource source, RadioModel* model)
    : CBroadcastListPanel(model), m_source(source), m_bFm(source == BcSource::Fm),
      m_pModel(IxRef<RadioModel>::Share(model))
{
    // A page without a model subscribes to nothing, builds no list and answers 0 to every action.
    if (!m_pModel)
        return;
    m_listen.Subscribe(kBroadcastChannelHeard);
    // Only DMB and DAB pages take the broadcast keys, and OnBroadcastKey handles them.
    if (IsBroadcast())
        m_listen.Subscribe(kBroadcastKeys);
    m_listen.Subscribe(m_pModel->GetModelId());
}

CBroadcastChannelPage::~CBroadcastChannelPage() = default;

int CBroadcastChannelPage::OnCreate(const IxElementParams* params)
{
    const int result = CBroadcastListPanel::OnCreate(params);
    if (IsBroadcast())
        BcAddBroadcastListFrame(this, m_source == BcSource::Dab);
    else
        BcAddListFrame(this, m_bFm, FALSE);
    if (m_pModel)
        m_pList = BcPlace(this, new (std::nothrow) CBroadcastChannelList(m_source, m_pModel), BCC_CHANNELS,
                          BcBox(84, 154, 552, 300));
    return result;
}

LRESULT CBroadcastChannelPage::OnEvent(int code, LPARAM param)
{
    // Every event reaches the listen scope before the page's own handling.
    m_listen.Follow(this, code);
    // On attach, the list moves to the tuned channel and the title and preset position are brought
    // up to date with the model.
    if (code == IXEV_ATTACHED) {
        if (m_pList)
            m_pList->FollowCurrent();
        Refresh();
    } else if (code == IXEV_DETACHED) {
        // A region list left open is popped on detach, so the page is shown again without it.
        if (IsLayerShown(BCC_REGIONPAGE))
            PopLayer(BCC_REGIONPAGE);
    }
    return CBroadcastListPanel::OnEvent(code, param);
}

void CBroadcastChannelPage::Refresh()
{
    if (!m_pModel)
        return;
    if (IsBroadcast()) {
        IxImage* picture = BcBroadcastPicture(m_source == BcSource::Dab ? u"dab_title_bg.bmp" : u"dmb_title_bg.bmp", 1);
        // The title takes the picture's reference.
        if (!SetChildProperty(this, BCC_TITLE, IXP_IMAGENOW, reinterpret_cast<LPARAM>(picture)) && picture)
            picture->Release();
        return;
    }
    // A radio page shows the band picture, the frequency text with its city area and the preset
    // position.
    BcShowBandTitle(this, m_bFm, m_pModel->GetBandIndex());
    // A region of no city area keeps the title as it stands.
    if (const CRegionRecord* area = FindCityArea(m_pModel->GetRegion()))
        SetChildText(this, BCC_TITLETEXT, BcTitleText(m_bFm, m_pModel->GetFrequency(), area->name, FALSE), TRUE);
    const std::vector<int>* presets = m_pModel->GetPresets();
    const int count = presets ? static_cast<int>(presets->size()) : 0;
    int position = 0;
    // The loop stops at the first match, so the position is 1-based. Example: presets {a, b, c}
    // with b tuned show 2/3, a frequency not among them shows 0/3, and no presets show 0/0.
    for (int k = 0; k < count && position == 0; ++k)
        if ((*presets)[static_cast<std::size_t>(k)] == m_pModel->GetFrequency())
            position = k + 1;
    SetChildText(this, BCC_PRESETPOS, FormatText("%d/%d", position, count), TRUE);
}

int CBroadcastChannelPage::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (!m_pModel)
        return 0;
    // Model notices are handled before any key or button and always return 0.
    if (code == m_pModel->GetModelId()) {
        if (IsBroadcast()) {
            // A tune or a scan's end: the list reads the band again and
            // follows its channel.
            if (m_pList && (kind == RN_FREQUENCY || kind == RN_TUNED || kind == RN_SCANEND || kind == RN_SCANEND + 1))
                m_pList->FollowCurrent();
            return 0;
        }
        // A band change moves the current row; tune and preset notices make the list refill its
        // rows, so their text and marks are drawn again.
        if (kind == RN_BAND && m_pList)
            m_pList->FollowCurrent();
        else if (m_pList && (kind == RN_FREQUENCY || kind == RN_TUNED || kind == RN_PRESET || kind == RN_PRESETSTORED))
            m_pList->Refill();
        Refresh();
        return 0;
    }
    // Broadcast keys are handled before the click filter, because their phases, such as short end
    // and hold repeat, are not clicks.
    if (IsBroadcast() && OnBroadcastKey(code, kind))
        return 1;
    // The buttons act on their click alone: the press-tracking notices of
    // a tap (pressed, released) are no presses of them.
    if (kind != AEV_CLICK)
        return CBroadcastListPanel::ActionIsInvoked(code, kind, param);
    // When Page() accepts the code, the action ends here; other codes go on to the band and area
    // buttons.
    if (m_pList && m_pList->Page(code))
        return 1;
    if (code >= BCC_BAND1 && code < BCC_BAND1 + kBandCount) {
        // Choosing a band first closes an open region list.
        if (IsLayerShown(BCC_REGIONPAGE))
            PopLayer(BCC_REGIONPAGE);
        m_pModel->SelectBand(code - BCC_BAND1);
        return 1;
    }
    if (code == BCC_AREASEARCH) {
        OpenRegionList();
        return 1;
    }
    return CBroadcastListPanel::ActionIsInvoked(code, kind, param);
}

void CBroadcastChannelPage::OpenRegionList()
{
    // At most one region list is open at a time.
    if (IsLayerShown(BCC_REGIONPAGE))
        return;
    auto* page = new (std::nothrow) CRegionListPage(m_bFm, m_pModel);
    if (!page)
        return;
    IxElementParams params{};
    params.Clear();
    // The layer covers the whole page and carries the id BCC_REGIONPAGE, which IsLayerShown and
    // PopLayer look up.
    params.Set(0, 0, Width(), Height(), BCC_REGIONPAGE, 0);
    page->Create(&params);
    PushLayer(nullptr, page, -1, TRUE);
}

BOOL CBroadcastChannelPage::OnBroadcastKey(int code, int kind)
{
    if (code == BCK_SCAN) {
        // The scan key acts only when its hold starts; its other phases return FALSE and go on to
        // the remaining handling.
        if (kind != AEV_HOLDSTART)
            return FALSE;
        // Back to the picture, which has the key again and scans.
        PushGlobalAction(MSC_VIDEOCONTROLS, AEV_DEFAULT, 0);
        // Order matters: the back action is pushed first, so the scan hold reaches the screen it
        // returns to.
        PushGlobalAction(BCK_SCAN, AEV_HOLDSTART, 0);
        return TRUE;
    }
    BOOL known = FALSE;
    // Codes not in kBroadcastKeys return FALSE and go on to the click and button handling.
    for (int key : kBroadcastKeys)
        known = known || key == code;
    if (!known)
        return FALSE;
    // The list acts at the end of a short press and at each repeat step of
    // a held key (enter: at the end of a press, short or long); the other
    // phases of its keys are the page's too, and do nothing.
    if (code == BCK_LISTENTER) {
        if (kind == AEV_SHORTEND || kind == AEV_LONGEND)
            PushGlobalAction(BCA_LISTSELECT, AEV_DEFAULT, 0);
        return TRUE;
    }
    if (kind != AEV_SHORTEND && kind != AEV_HOLDREPEAT)
        return TRUE;
    // The seek keys, the left arrow and the preset steps page (up: the
    // page before); the frequency keys and the row keys move the row.
    if (code == BCK_SEEKUP || code == FID_EXT_LEFT || code == BCK_NEXTPRESET) {
        if (m_pList)
            m_pList->Page(BCC_PREVPAGE);
    } else if (code == BCK_SEEKDOWN || code == FID_EXT_RIGHT || code == BCK_PREVPRESET) {
        if (m_pList)
            m_pList->Page(BCC_NEXTPAGE);
    } else if (code == BCK_FREQUP || code == FID_EXT_ROWUP) {
        // Row moves are sent as global list actions rather than as calls on the list.
        PushGlobalAction(BCA_LISTPREV, AEV_DEFAULT, 0);
    } else if (code == BCK_FREQDOWN || code == FID_EXT_ROWDOWN) {
        PushGlobalAction(BCA_LISTNEXT, AEV_DEFAULT, 0);
    }
    return TRUE;
}

/*
 * Builds the reading panel's children and answers for its message line. A message is shown by
 * writing an IpodMessage's text into that line and showing the panel. The panel later tells which
 * message it shows by comparing the line's current text with each message's text, case aside. That
 * comparison also decides whether the mode button's press is kept: the constructor subscribes to
 * the button, OnEvent lets the listen scope follow attach and detach, and ActionIsInvoked answers
 * the button from the shown message.
 */
#include "Source/screens/media/IpodReadingPanel.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/Utility.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/ui/StatusIndicators.h"

#include <new>

namespace {

using namespace mediafont;

constexpr WCHAR kIpodReadingTitle[] = u"\\NAND\\Wren\\Images\\ipod\\ipod_main_title_bg.bmp";
constexpr WCHAR kIpodReadingBackground[] = u"\\NAND\\Wren\\Images\\ipod\\ipod_reading_sub_bg.bmp";

// The texts in the order of IpodMessage.
constexpr const WCHAR* kMessages[] = {
    u"iPod이 연결되어 있지 않습니다.",
    u"iPod과 연결상태가 좋지 않아 정보를 읽을 수 없습니다. 다시 연결해 주세요.",
    u"재생 가능한 파일을 찾을수 없습니다.",
    u"iPod 연결을 확인하고 있습니다.",
    u"iPod를 읽고 있습니다.",
    u"iPod 모드를 변경하고 있습니다.",
};

// Equal only when the lengths match and every character matches case aside, so an empty line
// matches no message.
BOOL SameText(const IxString& text, IpodMessage message)
{
    const WCHAR* wanted = IpodMessageText(message);
    int length = 0;
    while (wanted[length])
        ++length;
    return text.Length() == length && IxCompareNoCase(text.Text(), wanted, length) == 0;
}

} // namespace

// Indexes kMessages by the enum's value, so the texts there must stay in IpodMessage's order.
const WCHAR* IpodMessageText(IpodMessage message)
{
    return kMessages[static_cast<int>(message)];
}

CiPodReadingPanel::CiPodReadingPanel()
{
    m_listen.Subscribe(MUS_TITLEMODE);
}

int CiPodReadingPanel::OnCreate(const IxElementParams* params)
{
    const int result = IxView::OnCreate(params);
    if (auto* bar = new (std::nothrow) CIndicatorBar)
        PlaceMediaElement(this, bar, 0, MediaBox(0, 0, 800, 75));
    AddMediaPicture(this, 0, MediaBox(0, 6, 183, 62), MediaPicture(kIpodReadingTitle, 1));
    AddMediaButton(this, MUS_TITLEMODE, MediaBox(669, 11, 125, 54),
                   MediaPicture(MultiMediaPath(u"title_mode_all.bmp").Text(), 2));
    AddMediaPicture(this, 0, MediaBox(0, 75, 800, 405), MediaPicture(kIpodReadingBackground, 1));
    AddMediaText(this, IPR_MESSAGE, MediaBox(0, 415, 800, 65), FONT_MESSAGE, IXF_VCENTER | IXF_HCENTER);
    return result;
}

LRESULT CiPodReadingPanel::OnEvent(int code, LPARAM param)
{
    m_listen.Follow(this, code);
    return IxView::OnEvent(code, param);
}

int CiPodReadingPanel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Answers 1 to keep the press while it is held back and 0 otherwise; this code never reaches
    // the view's own handling.
    if (code == MUS_TITLEMODE)
        return HoldsModeButton() ? 1 : 0;
    return IxView::ActionIsInvoked(code, kind, param);
}

BOOL CiPodReadingPanel::HoldsModeButton()
{
    if (HasFlag(IXF_HIDDEN))
        return FALSE;
    return Shows(IpodMessage::Checking) || Shows(IpodMessage::ChangingMode);
}

BOOL CiPodReadingPanel::Shows(IpodMessage message)
{
    return !HasFlag(IXF_HIDDEN) && SameText(GetMessage(), message);
}

void CiPodReadingPanel::ShowMessage(IpodMessage message, int fontSlot)
{
    SetMessageFont(fontSlot);
    SetChildText(this, IPR_MESSAGE, IxString(IpodMessageText(message)), TRUE);
    Show(TRUE, TRUE);
}

void CiPodReadingPanel::SetMessageFont(int fontSlot)
{
    SetChildProperty(this, IPR_MESSAGE, IXP_FONT, MediaFont(fontSlot));
}

void CiPodReadingPanel::Hide()
{
    Show(FALSE, TRUE);
}

IxString CiPodReadingPanel::GetMessage()
{
    IxString text;
    // The line's text comes back through the query into this local string; an empty one makes
    // Shows false for every message.
    QueryChild(this, IPR_MESSAGE, IXQ_SHARETEXT, reinterpret_cast<LPARAM*>(&text));
    return text;
}

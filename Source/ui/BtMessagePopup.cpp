/*
 * Builds the numbered Bluetooth message popups from a table indexed by number minus one. The
 * background depends on whether the message is a question, the title's place depends on whether a
 * body follows, the body has at most three lines, and the OK and Cancel buttons are placed by
 * number. The static lookups hold each number's rules, and OnCreate combines them; when the popup
 * core's auto-close timer runs out, the popup answers as if OK were pressed.
 */
#include "Source/ui/BtMessagePopup.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/ui/BluetoothCodes.h"
#include "Source/ui/PopupParts.h"

const WCHAR CBTMessagePopup::kInformationImage[] = u"\\NAND\\Wren\\Images\\Bluetooth\\biginfo_popup.bmp";
const WCHAR CBTMessagePopup::kQuestionImage[] = u"\\NAND\\Wren\\Images\\Bluetooth\\question_popup.bmp";
const WCHAR CBTMessagePopup::kOkImage[] = u"\\NAND\\Wren\\Images\\Bluetooth\\popup_ok_btn_all.bmp";
const WCHAR CBTMessagePopup::kCancelImage[] = u"\\NAND\\Wren\\Images\\Bluetooth\\popup_cancel_btn_all.bmp";

namespace {

struct Message {
    LPCWSTR title;
    LPCWSTR body;
};

// Numbers 7 and 8 have an empty title and a body. Other entries use a null body for a title alone.
const Message kBtMessagePopupMessages[CBTMessagePopup::kLastMessage] = {
    {u"블루투스 기기를 검색하고 있습니다.",
     u"휴대폰에서 블루투스 기기 검색을 시도하여 VORTEL라는 이름의\r\n단말 장치가 검색되면 VORTEL를 선택하여 연결을 "
     u"시도하여 주십시요.\r\n핀코드 입력창이 뜨면 7316입력 또는 수락 버튼을 눌러 주십시요."},
    {u"최대 8개의 휴대폰만 등록 가능 합니다.", nullptr},
    {u"블루투스 기기를 등록합니다.", nullptr},
    {u"블루투스 기기가 등록되었습니다.", nullptr},
    {u"블루투스 기기를 연결 중 입니다.", nullptr},
    {u"블루투스 기기가 연결되었습니다.", nullptr},
    {u"", u"블루투스 기기 연결을 실패했습니다. 블루투스 기기를\r\n확인하신 후 다시 연결해 주시기 바랍니다."},
    {u"", u"블루투스 MP3만 연결되었습니다. 통화는 휴대폰을\r\n이용해 주십시요."},
    {u"등록된 기기를 삭제 하시겠습니까?", nullptr},
    {u"연결된 블루투스 기기는 삭제 할 수 없습니다.", nullptr},
    {u"블루투스 기기의 오디오와 연결 중 입니다.", nullptr},
    {u"iPhone, iPod 사용 주의사항",
     u"iPhone, iPod에서 외부기기 연결과 블루투스 오디오를 동시에\r\n지원하지 않습니다. 진행 중인 블루투스 오디오 "
     u"연결을 중단합니다."},
    {u"블루투스 기기의 전화번호부 기능을 확인 중 입니다.", nullptr},
    {u"전화번호부 기능을 사용 할 수 없습니다.",
     u"연결된 핸드폰에서 전화번호부 기능에 대한 응답이 없어 사용 할 수\r\n없습니다. 전화번호부 기능을 "
     u"사용하시려면 장치연결에서\r\n연결끊기를 하신 후 다시 연결하여 전화번호부 기능을 재 시도 하십시요."},
    {u"전화 번호부를 다운로드 할 수 없습니다.",
     u"내비 SD 카드에 전화번호 데이터를 저장해야 합니다. 내비 SD카드가\r\n장착되어 있지 않은 상태에서 전화 번호부를 "
     u"다운로드 할 수 없습니다."},
    {u"계속 진행 하시겠습니까?",
     u"AVN 기기에 저장되어 있는 전화번호를 삭제한 다음에 휴대폰으로부터\r\n전화번호부를 다운로드 합니다."},
    {u"연결된 휴대폰에서 전화번호부 기능을 지원하지 않습니다.", nullptr},
    {u"선택된 기기가 없습니다.", nullptr},
    {u"통화중에는 MODE를 변경할 수 없습니다.", nullptr},
    {u"통화중에는 오디오를 사용하실 수 없습니다.", nullptr},
    {u"통화중에는 전화번호부 기능을 사용하실 수 없습니다.", nullptr},
};

// Places inside the popup (it stands at kMessageBox).
constexpr int kBtMessagePopupTitleHeight = 30;
// A title above a body stands high and narrower. A title alone sits lower, at y 118, across nearly
// the full width.
constexpr RECT kTitleWithBody{69, 52, 69 + 386, 52 + kBtMessagePopupTitleHeight};
constexpr RECT kTitleAlone{20, 118, 20 + 485, 118 + kBtMessagePopupTitleHeight};
constexpr int kBodyX = 23;
constexpr int kBodyWidth = 478;
constexpr int kLineHeight = 30;
constexpr int kBodyTop = 119;
// The body lines start at 119, 149 and 179 normally, or at 109, 139 and 169 for messages 1 and 14.
constexpr int kBodyTopHigh = 109; // the three-line bodies
constexpr int kButtonLeft = 10;
constexpr int kButtonMiddle = 140;
constexpr int kButtonRight = 270;
constexpr int kMaxBodyLines = 3;

constexpr DWORD kBtMessagePopupTextFlags = IXF_HCENTER | IXF_VCENTER;
constexpr DWORD kBtMessagePopupButtonFlags = IXF_HCENTER | IXF_VCENTER | IXF_DIRECTNOTIFY | IXF_HITCLIENT;
constexpr WCHAR kBtMessagePopupOkCaption[] = u"확인";
constexpr WCHAR kBtMessagePopupCancelCaption[] = u"취소";

// The messages with two buttons side by side, and the body fonts.
BOOL IsPair(int number)
{
    // Messages 9 and 16 put OK at x 10 and Cancel at x 270; every other button sits alone at x
    // 140.
    return number == 9 || number == 16;
}

BOOL BodyInTitleFont(int number)
{
    return number == 7 || number == 8;
}

BOOL BodyStandsHigh(int number)
{
    return number == 1 || number == 14;
}

} // namespace

CBTMessagePopup::CBTMessagePopup(int number, int periodMs)
    : CPopupCore(periodMs, PopupNotices::NotClosed), m_nNumber(number)
{
    m_dwFlags |= IXF_HITCLIENT;
}

LPCWSTR CBTMessagePopup::TitleOf(int number)
{
    return number >= kFirstMessage && number <= kLastMessage ? kBtMessagePopupMessages[number - 1].title : nullptr;
}

LPCWSTR CBTMessagePopup::BodyOf(int number)
{
    return number >= kFirstMessage && number <= kLastMessage ? kBtMessagePopupMessages[number - 1].body : nullptr;
}

BOOL CBTMessagePopup::IsQuestion(int number)
{
    return IsPair(number);
}

BOOL CBTMessagePopup::HasOkButton(int number)
{
    // Messages 1 and 3 have only Cancel; 13 has neither button. 9 and 16 have both, and every
    // other known number has only OK. An unknown number gets no button at all, since neither test
    // passes for it.
    return number >= kFirstMessage && number <= kLastMessage && number != 1 && number != 3 && number != 13;
}

BOOL CBTMessagePopup::HasCancelButton(int number)
{
    return number == 1 || number == 3 || IsPair(number);
}

int CBTMessagePopup::OnCreate(const IxElementParams*)
{
    // An unknown number gets the plain fill, with no picture.
    const LPCWSTR picture = !IsKnown() ? nullptr : IsQuestion(m_nNumber) ? kQuestionImage : kInformationImage;
    IxImage* image = picture && PopupPictureExists(picture) ? new IxBitmapImage(picture, IXLM_NOW) : nullptr;
    SetBackground(new CPopupBackdrop(kPopupFill, image));

    const LPCWSTR body = BodyOf(m_nNumber);
    const LPCWSTR title = TitleOf(m_nNumber);
    // The title row exists even with a null title, holding empty text.
    AddPopupRow(this, BTM_TITLE, body ? kTitleWithBody : kTitleAlone, kBtMessagePopupTextFlags, PopupFont(BTF_TITLE),
                title ? title : u"");
    if (body)
        AddBody(body);

    const int top = CMessagePopup::kButtonY;
    const int bottom = top + CMessagePopup::kButtonHeight;
    const int width = CMessagePopup::kButtonWidth;
    if (HasOkButton(m_nNumber)) {
        const int x = IsPair(m_nNumber) ? kButtonLeft : kButtonMiddle;
        AddPopupButton(this, BTN_POPUP_OK, RECT{x, top, x + width, bottom}, kBtMessagePopupButtonFlags, kOkImage, 2,
                       kBtMessagePopupOkCaption);
    }
    if (HasCancelButton(m_nNumber)) {
        const int x = IsPair(m_nNumber) ? kButtonRight : kButtonMiddle;
        AddPopupButton(this, BTN_POPUP_CANCEL, RECT{x, top, x + width, bottom}, kBtMessagePopupButtonFlags,
                       kCancelImage, 2, kBtMessagePopupCancelCaption);
    }
    return 1;
}

void CBTMessagePopup::AddBody(LPCWSTR body)
{
    IxStringArray lines;
    // Lines past the third are dropped, and the rows take consecutive ids from BTM_BODY1.
    const int count = SplitPopupLines(body, &lines);
    const int top = BodyStandsHigh(m_nNumber) ? kBodyTopHigh : kBodyTop;
    // Messages 7 and 8 have no title text, so their body uses the title font.
    const int font = PopupFont(BodyInTitleFont(m_nNumber) ? BTF_TITLE : BTF_BODY);
    for (int i = 0; i < count && i < kMaxBodyLines; ++i) {
        const int y = top + kLineHeight * i;
        AddPopupRow(this, BTM_BODY1 + i, RECT{kBodyX, y, kBodyX + kBodyWidth, y + kLineHeight},
                    kBtMessagePopupTextFlags, font, lines.TextAt(i));
    }
}

LRESULT CBTMessagePopup::OnEvent(int code, LPARAM param)
{
    // The auto-close period ends as if OK were pressed.
    if (code == IXEV_TIMER && static_cast<UINT_PTR>(param) == TimerId()) {
        Answer(PopupEnd::Ok);
        return 1;
    }
    return CPopupCore::OnEvent(code, param);
}

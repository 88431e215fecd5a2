/*
 * Builds the pieces the media screens place on their views: pictures from the media folder with
 * magenta keyed out, picture and icon elements, state buttons that may sit in a press wrapper for
 * hold and repeat, text and marquee rows, the storage-message lines and the storage chooser layer.
 * CMusicTagPanel turns a music file into album art. Setting its source deletes the panel's picture
 * file and asks the tag reader to write the file's attached picture there. It then decodes that
 * picture at the panel's size and falls back to the default picture at any failure. Some helpers
 * only forward to the popup and picture parts.
 */
#include "Source/screens/media/MediaParts.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/PressWrapper.h"
#include "Lib_cpp/controls/StateButton.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/core/Containers.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/image/Image.h"
#include "Source/devices/media/TagReader.h"
#include "Source/models/MediaModel.h"
#include "Source/screens/media/MediaScreenCodes.h"
#include "Source/ui/MediaDial.h"
#include "Source/ui/MediaSourceBar.h"
#include "Source/ui/MediaViewCodes.h"
#include "Source/ui/PictureParts.h"
#include "Source/ui/PopupParts.h"
#include "platform/io/File.h"

#include <cwctype>
#include <new>
#include <string>

namespace {

constexpr const WCHAR* kMultiMediaFolder = u"\\NAND\\Wren\\Images\\Multi media\\";
// Colour key for keyed pictures; pixels of exactly this value are left unpainted.
constexpr COLORREF kTransparent = 0xFF00FF;
// A held auto-repeat button reports its hold after this long.
constexpr int kHoldMs = 800;

// Compares by towlower on each UTF-16 unit after checking lengths, so u"Song.MP3" and u"song.mp3"
// match but u"a" and u"ab" do not.
bool SameNoCase(const IxString& a, const IxString& b)
{
    const std::u16string x(a.Text()), y(b.Text());
    if (x.size() != y.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (std::towlower(x[i]) != std::towlower(y[i]))
            return false;
    }
    return true;
}

// True when the text after the last dot is "ogg" in any case: "track.OGG" yes, "track" (no dot)
// no, "track.ogg.mp3" no.
bool IsOgg(const IxString& path)
{
    const std::u16string p(path.Text());
    const auto dot = p.rfind(u'.');
    return dot != std::u16string::npos && SameNoCase(IxString(p.substr(dot + 1).c_str()), IxString(u"ogg"));
}

} // namespace

IxString MultiMediaPath(const WCHAR* file)
{
    std::u16string path(kMultiMediaFolder);
    path += file;
    return IxString(path.c_str());
}

IxImage* MediaPicture(const WCHAR* path, int frames, BOOL keyed)
{
    // A null result from LoadPicture is passed back as is; the colour key is set only on a loaded
    // picture.
    IxImage* image = LoadPicture(path, frames);
    if (image && keyed)
        image->Control(IXIC_COLORKEY, kTransparent);
    return image;
}

int MediaFont(int slot)
{
    return PopupFont(slot);
}

IxImageElement* AddMediaPicture(IxView* view, int id, const RECT& box, IxImage* image)
{
    return AddPictureElement(view, id, box, image);
}

IxImageElement* AddIconElement(IxView* view, int id, const RECT& box, const WCHAR* const* paths, int count, DWORD flags)
{
    // Each path is added in order, so entry i of the list image is paths[i].
    IxStringArray list{count};
    for (int i = 0; i < count; ++i)
        list.AddText(paths[i]);
    // IXLM_NOW loads all pictures at once; a failed load leaves image null, which is still handed
    // to AddMediaPicture.
    IxImage* image = IxImageRef::CreateFromList(nullptr, list, IXLM_NOW);
    if (image)
        image->Control(IXIC_COLORKEY, kTransparent);
    IxImageElement* element = AddMediaPicture(view, id, box, image);
    // Flags of 0 leave the element's flags as AddPictureElement set them.
    if (element && flags)
        element->SetFlags(flags, 0);
    return element;
}

IxElement* AddMediaButton(IxView* view, int id, const RECT& box, IxImage* image, int repeatMs)
{
    // The function owns image from the call on: when the button cannot be allocated it releases
    // the picture itself.
    auto* button = new (std::nothrow) IxStateButton(0, 0);
    if (!button) {
        if (image)
            image->Release();
        return nullptr;
    }
    // The whole button takes the touch, not only its drawn pixels.
    IxElementParams params
        = PlaceElement(id, box, IXF_HITCLIENT | (repeatMs > 0 ? static_cast<DWORD>(IXF_DIRECTNOTIFY) : 0u));
    button->Create(&params);
    if (image)
        button->SetProperty(IXP_BUTTONBACKGROUND, reinterpret_cast<LPARAM>(image));
    if (repeatMs <= 0) {
        view->AddChild(button);
        return button;
    }
    // If the wrapper cannot be allocated the button is still added, only without hold and repeat.
    auto* wrapper = new (std::nothrow) IxPressWrapper(button, kHoldMs, repeatMs);
    if (!wrapper) {
        view->AddChild(button);
        return button;
    }
    // The wrapper, not the button, becomes the view's child, yet the button is returned so callers
    // set its properties directly.
    view->AddChild(wrapper);
    return button;
}

IxElement* AddMediaText(IxView* view, int id, const RECT& box, int fontSlot, DWORD flags)
{
    return AddPopupRow(view, id, box, flags, PopupFont(fontSlot), u"");
}

IxElement* AddMarquee(IxView* view, int id, const RECT& box, int fontSlot, int delayMs, int stepMs)
{
    return AddMarqueeRow(view, id, box, fontSlot, delayMs, stepMs);
}

// ---------------------------------------------------------------------------
// The album art

CMusicTagPanel::CMusicTagPanel(int index, const WCHAR* pictureFile, const WCHAR* defaultPicture)
    : m_nIndex(index), m_strPicture(MultiMediaPath(pictureFile)),
      m_strDefault(defaultPicture[0] == u'\\' ? IxString(defaultPicture) : MultiMediaPath(defaultPicture)),
      m_strSource(u"")
{
}

int CMusicTagPanel::OnCreate(const IxElementParams* params)
{
    // The base element is created first, then the default picture is shown, so a new panel is not
    // empty before a file is set; the base's result is returned.
    const int r = IxImageElement::OnCreate(params);
    ShowDefault();
    return r;
}

int CMusicTagPanel::SetProperty(int id, LPARAM value)
{
    // Both text properties take effect at once; a null LPARAM clears the file like an empty
    // string.
    if (id == IXP_TEXTNOW || id == IXP_TEXTLATER) {
        const auto* text = reinterpret_cast<const IxString*>(value);
        SetSource(text ? *text : IxString(u""));
        return 1;
    }
    return IxImageElement::SetProperty(id, value);
}

IxElement* CMusicTagPanel::FindTarget(int inputCode, POINT point)
{
    // Points outside the dial shape of the panel's width and height are not targeted here; inside,
    // the base decides.
    if (!IsInsideDial(Width(), Height(), point))
        return nullptr;
    return IxImageElement::FindTarget(inputCode, point);
}

void CMusicTagPanel::ShowDefault()
{
    // The flag is set before the picture, so ShowsDefault is TRUE even when the default picture
    // fails to load.
    m_bDefault = TRUE;
    SetImage(MediaPicture(m_strDefault.Text(), 1), TRUE);
}

void CMusicTagPanel::SetSource(const IxString& path)
{
    // Skips a path equal to the current one in any case, e.g. "A.MP3" after "a.mp3"; an empty path
    // is skipped only while the default already shows.
    if (SameNoCase(path, m_strSource) && !(path.IsEmpty() && !m_bDefault))
        return;
    m_strSource = path;
    // The old picture goes first, so that the picture file is read anew.
    SetImage(nullptr, FALSE);
    // The file is deleted before MakePicture, so a failed read cannot leave the previous file's
    // art to be decoded.
    DeleteFileW(m_strPicture.Text());
    if (path.IsEmpty() || !MakePicture(path, m_strPicture)) {
        ShowDefault();
        return;
    }
    // Decoded scaled to the panel's current width and height; a picture with no frame counts as a
    // failure.
    auto image = IxMakeRef<IxDecodedImage>(m_strPicture.Text(), Width(), Height(), IXLM_SCALED, nullptr);
    if (!image || !image->Query(IXIQ_HASFRAME, 0)) {
        ShowDefault();
        return;
    }
    m_bDefault = FALSE;
    // Detach passes the reference on to the element.
    SetImage(image.Detach(), TRUE);
}

int CMusicTagPanel::MakePicture(const IxString& source, const IxString& picture)
{
    // OGG files are never read for tags, so they always get the default picture.
    if (IsOgg(source))
        return 0;
    IxTagRecord record;
    IxClearTagRecord(&record);
    return IxReadTags(&record, source.Text(), picture.Text());
}

HWND MainWindowOf(const IxElement* element)
{
    // Walks up from the element itself through its parents and returns the first child window met;
    // null when none has one.
    for (const IxElement* e = element; e; e = e->GetParent()) {
        if (HWND window = e->GetChildWindow())
            return window;
    }
    return nullptr;
}

const WCHAR* StorageMessageText(BOOL removed)
{
    return removed ? u"선택한 미디어가 빠져 있습니다." : u"선택된 저장장치에 재생 가능한 파일이 없습니다.";
}

void AddStorageMessageLines(IxView* view)
{
    // Both lines as wide as the folder line: the second is longer than the
    // title's box.
    AddMediaText(view, MUS_STORAGEMESSAGE, MediaBox(59, 298, 432, 20), mediafont::FONT_MESSAGE,
                 IXF_VCENTER | IXF_HIDDEN);
    // Only the second line gets its text here; the first is filled by ShowStorageMessageLines with
    // the text of the case.
    if (IxElement* choose = AddMediaText(view, MUS_CHOOSEMESSAGE, MediaBox(59, 332, 432, 19), mediafont::FONT_MESSAGE,
                                         IXF_VCENTER | IXF_HIDDEN)) {
        IxString text(u"저장장치 버튼을 눌러 미디어를 선택해 주세요");
        choose->SetProperty(IXP_TEXTNOW, reinterpret_cast<LPARAM>(&text));
    }
}

void ShowStorageMessageLines(IxElement* scope, const WCHAR* text, BOOL on)
{
    // The search starts at scope; without scope or without a message line nothing changes.
    IxElement* message = scope ? scope->FindElement(IXFIND_ID, MUS_STORAGEMESSAGE, nullptr, scope, scope) : nullptr;
    // The lines it stands in for are those of its own page.
    IxElement* page = message ? message->GetParent() : nullptr;
    if (!page)
        return;
    // Each id is looked up under the message's page only, so lines with the same ids on other
    // pages stay as they are.
    const auto child = [page](int id) { return page->FindElement(IXFIND_ID, id, nullptr, page, page); };
    // The text changes only when showing with a text; hiding keeps the last one.
    if (on && text) {
        IxString line(text);
        message->SetProperty(IXP_TEXTNOW, reinterpret_cast<LPARAM>(&line));
    }
    // On shows both message lines and hides the folder, title and number lines; off does the
    // reverse, and lines not found are skipped.
    for (int id : {static_cast<int>(MUS_STORAGEMESSAGE), static_cast<int>(MUS_CHOOSEMESSAGE)})
        if (IxElement* line = child(id))
            line->Show(on, TRUE);
    for (int id : {static_cast<int>(MVC_FOLDER), static_cast<int>(MVC_TITLE), static_cast<int>(MVC_NUMBER)})
        if (IxElement* line = child(id))
            line->Show(!on, TRUE);
}

void OpenMediaStorageBar(IxElement* owner, MMediaModel* model)
{
    if (!model)
        return;
    auto* bar = new (std::nothrow) CMediaSourceBar(model, &model->Storages());
    if (!bar)
        return;
    IxElementParams place{};
    place.Clear();
    // The bar covers the whole 800 by 480 screen under id MUS_STORAGEBAR and is pushed as a popup
    // layer of the owner.
    place.Set(0, 0, 800, 480, MUS_STORAGEBAR, 0);
    bar->Create(&place);
    PushLayerAtOwner(owner, bar, IXLAYER_POPUP, FALSE);
}

/*
 * Turns the menu's layout tables into loader entries, and loads the images that must be present
 * before any group. The constructor builds every entry at once: 100 main-button frames (5 buttons
 * by 20), 36 sub-button images (18 by two), 8 volume entries and 1 popup entry. Each entry pairs a
 * group and its file list with a closure that writes into the shared GateSceneImages, so that
 * object must outlive the closures, which hold pointers and references into it. Prepare loads the
 * background and the always-shown images, Register hands the entries to the loader, and Finished
 * only passes the news on to the callback.
 */
#include "Source/gate/GateImageTable.h"

#include "Lib_cpp/core/Utility.h"
#include "platform/base/Text.h"

#include <cstdio>

namespace gate {
namespace {

const std::string kGate = "Images\\3Dgate\\";
const std::string kBasic = "Images\\Basic\\";

struct MainButtonRow {
    const char* frames; // below mainButton\, numbered 0000-0019
    const char* rest;   // the button at rest
    const char* label;  // main_text_<label>_nor / _select
    int x;
};
// Indexed by main button from left to right; row b forms group b + 1, so the compass row is group
// 1 and the setting row is group 5.
const MainButtonRow kMainButtons[kGateMainButtons] = {
    {"compass", "main_navi_nor.png", "navi", 8},   {"broad", "main_broad_nor.png", "broad", 165},
    {"multi", "main_multi_nor.png", "multi", 321}, {"aux", "main_aux_nor.png", "aux", 478},
    {"setting", "main_set_nor.png", "set", 634},
};
constexpr int kMainButtonY = 342, kMainButtonW = 158, kMainButtonH = 138, kMainButtonDepth = 10;

struct SubButtonRow {
    int group;
    int id;
    const char* normal;
    const char* second;
    int x;
    int flyFromX; // where its show animation starts, relative to its place
};
// Rows carry groups 2 to 5, matching the broad, multi, aux and setting buttons; group 1 (compass)
// has no sub-buttons. The id picks the slot through SubButton, so id 15 lands in subButtons[5].
const SubButtonRow kSubButtons[kGateSubButtons] = {
    {2, 10, "main_sub_FM_nor.png", "main_sub_fm_touch.png", 185, 0},
    {2, 11, "main_sub_am_nor.png", "main_sub_am_touch.png", 294, -109},
    {2, 12, "main_sub_dmb_nor.png", "main_sub_dmb_touch.png", 402, -218},
    {2, 13, "main_sub_dab_nor.png", "main_sub_dab_touuch.png", 511, -327},
    {3, 14, "main_sub_video_nor.png", "main_sub_video_touch.png", 185, 163},
    {3, 15, "main_sub_audio_nor.png", "main_sub_audio_touch.png", 294, 54},
    {3, 16, "main_sub_photo_nor.png", "main_sub_photo_touch.png", 402, -54},
    {3, 17, "main_sub_dvd_nor.png", "main_sub_dvd_touch.png", 511, -163},
    {4, 18, "main_sub_camera_nor.png", "main_sub_camera_touch.png", 185, 327},
    {4, 19, "main_sub_ipod_nor.png", "main_sub_ipod_touch.png", 294, 218},
    {4, 20, "main_sub_aux_nor.png", "main_sub_aux_touch.png", 402, 109},
    {4, 21, "main_sub_BT_nor.png", "main_sub_BT_touch.png", 511, 0},
    {4, 22, "main_sub_add_nor.png", "main_sub_add_touch.png", 566, 0},
    {5, 23, "main_set_button_nor.png", "main_set_button_touch.png", 131, 531},
    {5, 24, "main_set_display_nor.png", "main_set_display_touch.png", 240, 422},
    {5, 25, "main_set_audio_nor.png", "main_set_audio_touch.png", 348, 313},
    {5, 26, "main_set_system_nor.png", "main_set_system_touch.png", 457, 204},
    {5, 27, "main_set_dvd_nor.png", "main_set_dvd_touch.png", 566, 95},
};
constexpr int kSubButtonY = 89, kSubButtonW = 104, kSubButtonH = 112, kSubButtonDepth = 10;
constexpr float kSubButtonFlyY = 100;
constexpr int kSubButtonShowFrames = 14;

constexpr int kVolumeDepth = 5;
constexpr int kPopupDepth = 4;

// Formats one integer into a 96-byte buffer; snprintf would truncate a longer result, but the
// short patterns here stay well inside it.
std::string Numbered(const char* format, int n)
{
    char text[96];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// For the compass row and frame 3 this gives Images\3Dgate\mainButton\compass_0003.png.
std::string FramePath(const MainButtonRow& row, int frame)
{
    std::string path = kGate;
    path.append("mainButton\\").append(row.frames).append(Numbered("_%04d.png", frame));
    return path;
}

std::string SubPath(const char* name)
{
    std::string path = kGate;
    path.append("subButton\\").append(name);
    return path;
}

// Level 7 gives Images\Basic\mainvol_box_07.bmp; %02d keeps two digits for levels 0 to 25.
std::string BarPath(int level)
{
    std::string path = kBasic;
    path.append(Numbered("mainvol_box_%02d.bmp", level));
    return path;
}

std::string DigitPath(int digit)
{
    std::string path = kGate;
    path.append(Numbered("BitmapFont\\%d.bmp", digit));
    return path;
}

std::string GatePath(const char* name)
{
    std::string path = kGate;
    path.append(name);
    return path;
}

std::string BasicPath(const char* name)
{
    std::string path = kBasic;
    path.append(name);
    return path;
}

// For the navi label and the state select this gives Images\3Dgate\main_text_navi_select.png.
std::string LabelPath(const MainButtonRow& row, const char* state)
{
    std::string path = kGate;
    path.append("main_text_").append(row.label).append("_").append(state).append(".png");
    return path;
}

// The title buttons: normal and touched image, x, y, width, height.
struct TitleButton {
    // Pointer to the GateSceneImages member this row fills, applied with .* in LoadAlwaysShown, so
    // one table drives both the file list and the loading.
    GateButton GateSceneImages::*button;
    const char* normal;
    const char* touched;
    int x, y, w, h;
};
// The AV on and AV off buttons share one rectangle at (9, 6).
const TitleButton kTitleButtons[] = {
    {&GateSceneImages::titleAvOn, "main_title_avon_nor.png", "main_title_avon_touch.png", 9, 6, 100, 48},
    {&GateSceneImages::titleAvOff, "main_title_avoff_nor.png", "main_title_avoff_touch.png", 9, 6, 100, 48},
    {&GateSceneImages::titleDisplayOff, "main_title_disoff_nor.png", "main_title_disoff_touch.png", 109, 6, 100, 48},
    {&GateSceneImages::titleDual, "main_title_dual_nor.png", "main_title_dual_touch.png", 209, 6, 100, 48},
    {&GateSceneImages::titleClose, "main_title_close_nor.png", "main_title_close_touch.png", 668, 0, 132, 62},
};

} // namespace

GateImageTable::GateImageTable(GateSceneImages& images, std::function<std::u16string()> backgroundPath,
                               std::function<void()> finished)
    : m_images(images), m_backgroundPath(std::move(backgroundPath)), m_finished(std::move(finished))
{
    // Entries are built at construction, so Entries() and Register see the whole table before
    // anything loads.
    BuildEntries();
}

void GateImageTable::BuildEntries()
{
    AddButtonEntries();
    AddVolumeEntries();
    AddPopupEntries();
}

void GateImageTable::AddButtonEntries()
{
    GateSceneImages& im = m_images;
    // Group by group: the main button's frames, then its sub-buttons in id
    // order, each normal image followed by its second image.
    for (int b = 0; b < kGateMainButtons; ++b) {
        const MainButtonRow& row = kMainButtons[b];
        const int group = b + 1;
        // Frame f goes to element f + 1, because element 0 holds the button at rest, which
        // LoadAlwaysShown loads instead.
        for (int frame = 0; frame < kGateButtonFrames; ++frame) {
            const std::string path = FramePath(row, frame);
            GateImage* element = &im.mainButtons[static_cast<std::size_t>(b)][static_cast<std::size_t>(frame) + 1];
            // The closure captures the element pointer and its own copy of the path, so it does
            // not depend on this table when the loader runs it.
            m_entries.push_back({group, {path}, [element, path, x = row.x] {
                                     element->Load(path, x, kMainButtonY, kMainButtonW, kMainButtonH, kMainButtonDepth);
                                 }});
        }
        // Scans the whole sub-button table once per group; within a group, rows keep table order,
        // which is also id order.
        for (const SubButtonRow& sub : kSubButtons) {
            if (sub.group != group)
                continue;
            GateAnimButton* element = &im.SubButton(sub.id);
            const std::string normal = SubPath(sub.normal);
            const std::string second = SubPath(sub.second);
            m_entries.push_back({group, {normal}, [element, normal, x = sub.x] {
                                     element->Load(normal, x, kSubButtonY, kSubButtonW, kSubButtonH, kSubButtonDepth);
                                 }});
            // Pushed right after the entry for the normal image, so each pair sits next to each
            // other in its group.
            m_entries.push_back({group, {second}, [element, second] { element->SetSecondImage(second); }});
        }
    }
}

// The volume popup, drawn without blending.
void GateImageTable::AddVolumeEntries()
{
    GateSceneImages& im = m_images;
    {
        const std::string path = BasicPath("volume_pop_bg.bmp");
        GateImage* element = &im.volumeBackground;
        m_entries.push_back({6, {path}, [element, path] {
                                 element->SetOpaque();
                                 element->Load(path, 168, 158, 464, 164, kVolumeDepth);
                             }});
    }
    // Five entries split the 26 levels, and the last one covers 20 to 25 (six bars), so every
    // index of volumeBars from 0 to 25 is loaded exactly once.
    const int barRanges[][2] = {{0, 4}, {5, 9}, {10, 14}, {15, 19}, {20, 25}};
    for (const auto& range : barRanges) {
        Entry entry{6, {}, {}};
        for (int level = range[0]; level <= range[1]; ++level)
            entry.files.push_back(BarPath(level));
        // The closure rebuilds each path with BarPath instead of reading entry.files; the file
        // list (for Entries()) and the loads come from the same function but are built separately.
        entry.load = [&im, first = range[0], last = range[1]] {
            for (int level = first; level <= last; ++level) {
                GateImage& bar = im.volumeBars[static_cast<std::size_t>(level)];
                bar.SetOpaque();
                bar.Load(BarPath(level), 276, 209, 249, 33, kVolumeDepth);
            }
        };
        m_entries.push_back(std::move(entry));
    }
    m_entries.push_back({6,
                         {BasicPath("volume_-_off.bmp"), BasicPath("volume_-_on.bmp"), BasicPath("volume_+_off.bmp"),
                          BasicPath("volume_+_on.bmp")},
                         [&im] {
                             im.volumeMinus.SetOpaque();
                             im.volumeMinus.Load(BasicPath("volume_-_off.bmp"), 192, 194, 65, 63, kVolumeDepth);
                             im.volumeMinus.SetSecondImage(BasicPath("volume_-_on.bmp"));
                             // Both volume buttons start in their off look; Current shows the
                             // second image only while pressed or selected.
                             im.volumeMinus.SetSelected(false);
                             im.volumePlus.SetOpaque();
                             im.volumePlus.Load(BasicPath("volume_+_off.bmp"), 544, 194, 65, 63, kVolumeDepth);
                             im.volumePlus.SetSecondImage(BasicPath("volume_+_on.bmp"));
                             im.volumePlus.SetSelected(false);
                         }});
    {
        Entry entry{6, {}, {}};
        for (int digit = 0; digit < kGateDigits; ++digit)
            entry.files.push_back(DigitPath(digit));
        entry.load = [&im] {
            // Placed when drawn.
            for (int digit = 0; digit < kGateDigits; ++digit) {
                GateImage& image = im.digits[static_cast<std::size_t>(digit)];
                image.SetOpaque();
                image.Load(DigitPath(digit), 0, 0, 15, 22, kVolumeDepth);
            }
        };
        m_entries.push_back(std::move(entry));
    }
}

// The popups and their OK button, drawn without blending.
void GateImageTable::AddPopupEntries()
{
    GateSceneImages& im = m_images;
    // Group 7 holds one entry for both popups and the OK button; the OK images are taken from
    // Images\Bluetooth, not the 3D gate folder.
    m_entries.push_back({7,
                         {GatePath("Popup01.png"), GatePath("Popup02.png"), "Images\\Bluetooth\\popup_ok_btn_nor.bmp",
                          "Images\\Bluetooth\\popup_ok_btn_sel.bmp"},
                         [&im] {
                             for (int i = 0; i < 2; ++i) {
                                 GateImage& popup = im.popups[static_cast<std::size_t>(i)];
                                 popup.SetOpaque();
                                 popup.Load(GatePath(i == 0 ? "Popup01.png" : "Popup02.png"), 138, 83, 524, 314,
                                            kPopupDepth);
                             }
                             im.popupOk.SetOpaque();
                             im.popupOk.Load("Images\\Bluetooth\\popup_ok_btn_nor.bmp", 278, 338, 245, 52, kPopupDepth);
                             im.popupOk.SetSecondImage("Images\\Bluetooth\\popup_ok_btn_sel.bmp");
                             im.popupOk.SetSelected(false);
                         }});
}

// Lists the 28 files that LoadAlwaysShown reads, in its order: title background, 5 rest images,
// aura, shadow, 10 label images and 10 title-button images. The background is not among them.
std::vector<std::string> GateImageTable::AlwaysShownFiles()
{
    std::vector<std::string> files{GatePath("main_title_BG.png")};
    for (const MainButtonRow& row : kMainButtons)
        files.push_back(GatePath(row.rest));
    files.push_back(GatePath("effect\\aura.png"));
    files.push_back(GatePath("effect\\shadow.png"));
    for (const MainButtonRow& row : kMainButtons) {
        files.push_back(LabelPath(row, "nor"));
        files.push_back(LabelPath(row, "select"));
    }
    for (const TitleButton& title : kTitleButtons) {
        files.push_back(GatePath(title.normal));
        files.push_back(GatePath(title.touched));
    }
    return files;
}

std::string GateImageTable::BackgroundPath() const
{
    // An empty callback counts as no choice and falls through to the default.
    return BackgroundFor(m_backgroundPath ? m_backgroundPath() : std::u16string());
}

std::string GateImageTable::BackgroundFor(const std::u16string& chosen)
{
    // The char16_t data is passed as LPCWSTR, which relies on wchar_t being 16 bits as on Windows;
    // an empty string and a file that does not exist both give kDefaultBackground.
    if (chosen.empty() || !IxFileExists(reinterpret_cast<LPCWSTR>(chosen.c_str())))
        return kDefaultBackground;
    // Converted to UTF-8 because Load takes a std::string.
    return platform::ToUtf8(chosen);
}

// Each sub-button gets an AniObject built from its row's flyFromX, kSubButtonFlyY and
// kSubButtonShowFrames as its show animation, and null as its hide animation.
void GateImageTable::BuildAnimations()
{
    for (const SubButtonRow& sub : kSubButtons)
        m_images.SubButton(sub.id).SetAnimations(std::make_unique<AniObject>(static_cast<float>(sub.flyFromX),
                                                                             kSubButtonFlyY, 0.0f, 0.0f, 0.0f, 0.0f,
                                                                             kSubButtonShowFrames),
                                                 nullptr);
}

void GateImageTable::LoadAlwaysShown()
{
    GateSceneImages& im = m_images;
    // Title and aura set their blending themselves; aura uses GL_ONE as the destination factor, so
    // its colour adds to what lies beneath instead of covering it.
    im.title.SetBlend(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    im.title.Load(GatePath("main_title_BG.png"), 0, 0, 668, 62, 300);
    for (int b = 0; b < kGateMainButtons; ++b)
        im.mainButtons[static_cast<std::size_t>(b)][0].Load(GatePath(kMainButtons[b].rest), kMainButtons[b].x,
                                                            kMainButtonY, kMainButtonW, kMainButtonH, kMainButtonDepth);
    im.aura.SetBlend(true, GL_SRC_ALPHA, GL_ONE);
    // The negative x and y put the 90 by 90 aura's centre, its pivot, on the origin, spanning -45
    // to 45.
    im.aura.Load(GatePath("effect\\aura.png"), -45, -45, 90, 90, 20);
    im.shadow.Load(GatePath("effect\\shadow.png"), 43, 450, 95, 30, 30);
    for (int b = 0; b < kGateMainButtons; ++b) {
        GateButton& label = im.labels[static_cast<std::size_t>(b)];
        label.Load(LabelPath(kMainButtons[b], "nor"), kMainButtons[b].x, 286, 158, 56, 10);
        label.SetSecondImage(LabelPath(kMainButtons[b], "select"));
    }
    for (const TitleButton& title : kTitleButtons) {
        // Picks the member named in the row, for example titleClose for the last row.
        GateButton& button = im.*(title.button);
        button.Load(GatePath(title.normal), title.x, title.y, title.w, title.h, 10);
        button.SetSecondImage(GatePath(title.touched));
    }
}

void GateImageTable::Prepare()
{
    // The background path is read before anything loads, so the callback is asked once per
    // Prepare.
    const std::string background = BackgroundPath();
    BuildAnimations();
    m_images.background.SetOpaque();
    // TRUE marks the path as absolute: both the default and the user's chosen path are used as
    // given, not below \NAND\Wren\.
    m_images.background.Load(background, 0, 0, 800, 480, 500, TRUE);
    LoadAlwaysShown();
}

void GateImageTable::Register(GateLoaderThread& loader)
{
    // Only the group and the closure reach the loader; the file lists serve those who read
    // Entries().
    for (const Entry& entry : m_entries)
        loader.AddLoader(entry.group, entry.load);
}

void GateImageTable::Finished()
{
    // An empty callback is skipped, so a table built without one finishes without telling anyone.
    if (m_finished)
        m_finished();
}

} // namespace gate

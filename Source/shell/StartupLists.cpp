/*
 * Holds the preloader's bitmap names grouped by folder and the table of full-screen pages in
 * creation order. BuildPreloadList walks the groups in table order and joins the fixed images
 * root, the group's folder, each name and ".bmp" into full paths, appending them to the caller's
 * string array. g_StartPages is defined here against the size declared in the header.
 */
#include "Source/shell/StartupLists.h"

#include "Source/base/ShellIds.h"

#include <string>

namespace {

// The bitmaps' folders under "\NAND\Wren\Images\" and their names, without
// the ".bmp".
struct PreloadGroup {
    const char16_t* folder;
    const char16_t* const* names;
    int count;
};

// The four lists hold 15, 7, 45 and 2 names, 69 in all, which matches kPreloadCount in the header.
const char16_t* const kStartupListsBasic[] = {
    u"tindi_bg",          u"tindi_sd1",         u"tindi_sd2",         u"tindi_usb",         u"tindi_bluetooth",
    u"tindi_navi",        u"tindi_antena",      u"tindi_dual",        u"mute_nor",          u"mute_touch",
    u"right_btn_basic_1", u"right_btn_basic_2", u"right_btn_basic_3", u"right_btn_basic_4", u"right_btn_basic_5",
};
const char16_t* const kMultiMedia[] = {
    u"top_bar_bg", u"audio_basic_album_bg", u"Photo_list_BG",      u"title_mode_all",
    u"back_all",   u"audio_play list_bg",   u"video_play list_bg",
};
const char16_t* const kPip[] = {
    u"pip_title_fm1",       u"pip_title_fm2",      u"pip_title_fm3",      u"pip_title_am1",
    u"pip_title_am2",       u"pip_title_am3",      u"pip_title_dmb",      u"pip_title_dab",
    u"pip_title_dvd",       u"pip_title_dvdcd",    u"pip_title_dvdvcd",   u"pip_title_dvdmulti",
    u"pip_title_audio",     u"pip_title_video",    u"pip_title_aux",      u"pip_title_ipod",
    u"pip_title_bluetooth", u"pip_ctrl_re_all",    u"pip_ctrl_ff_all",    u"pip_ctrl_play_all",
    u"pip_ctrl_pause_all",  u"pip_bt_ctrl_re_all", u"pip_bt_ctrl_pp_all", u"pip_bt_ctrl_stop_all",
    u"pip_bt_ctrl_ff_all",  u"pip_top_bar",        u"pip_center line",    u"pip_bottom_bar",
    u"pip_video_info_bg",   u"pip_audio_sub_bg",   u"pip_dvd_cd_bg",      u"pip_radio_ctrl_bg",
    u"pip_ch_bg",           u"pip_dab_sub_bg",     u"pip_aux_sub_bg",     u"pip_bt_middle_bg",
    u"pip_bt_ctrl_bg",      u"pip_audio_sub_bg",   u"pip_ipod_in_sub_bg", u"pip_ipod_sub_bg",
    u"pip_audio_album",     u"pip_dvd_videoinfo",  u"pip_dvd_vcdinfo",    u"pip_audio_icon3",
    u"pip_dvd_cdicon",
};
const char16_t* const kDmbDab[] = {u"broad_ch_up_all", u"broad_ch_down_all"};

// N is deduced from the array reference, so a group's count follows its array when names are added
// or removed.
template <int N> constexpr int Count(const char16_t* const (&)[N])
{
    return N;
}

// This order, then each list's order, is the order of the paths in the output.
const PreloadGroup kPreload[] = {
    {u"Basic\\", kStartupListsBasic, Count(kStartupListsBasic)},
    {u"Multi media\\", kMultiMedia, Count(kMultiMedia)},
    {u"PIP\\", kPip, Count(kPip)},
    {u"DMB_DAB\\", kDmbDab, Count(kDmbDab)},
};

} // namespace

// The 27 ids fill kStartPageCount exactly; fewer initializers would leave the last entries zero.
const ViewId g_StartPages[kStartPageCount] = {
    FID_GATE,          FID_FM,           FID_AM,          FID_MOVIE,        FID_MUSIC,
    FID_PHOTO,         FID_IPOD,         FID_BLUETOOTH,   FID_DMB,          FID_DAB,
    FID_DVD,           FID_SET_AUDIO,    FID_SET_DISPLAY, FID_SET_DVD,      FID_SET_BUTTONLIGHT,
    FID_SET_SYSTEM,    FID_DUALZONE,     FID_AUX,         FID_CAMERA_FIRST, FID_FRONTCAMERA,
    FID_REARCAMERA,    FID_ENGINEERING,  FID_INTRO,       FID_NAVISTART,    FID_COLORKEY,
    FID_SPECTRUMSAVER, FID_PICTURESAVER,
};

BOOL BuildPreloadList(IxStringArray* out)
{
    // The old contents go first, so after a FALSE return the array holds only the paths added
    // before the failing one.
    out->RemoveAll();
    for (const PreloadGroup& group : kPreload) {
        for (int i = 0; i < group.count; ++i) {
            // For example, Basic's "tindi_bg" becomes \NAND\Wren\Images\Basic\tindi_bg.bmp; each
            // folder ends in a backslash, so no separator is added.
            std::u16string path = u"\\NAND\\Wren\\Images\\";
            path.append(group.folder);
            path.append(group.names[i]);
            path.append(u".bmp");
            if (!out->AddText(path.c_str()))
                return FALSE;
        }
    }
    return TRUE;
}

/*
 * Turns a picture file into the user background. It checks that the first SD card is mounted and
 * has a path, makes the background folder under it, decodes the picture to an 800 x 480 bitmap
 * turned by the given degrees, writes that bitmap under the temporary name, and moves it over the
 * target. Only then is the setting record given the target's path. Each failing step logs and
 * returns FALSE.
 */
#include "Source/screens/media/PhotoBackground.h"

#include "Lib_cpp/core/String.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/ModelCenter.h"
#include "Source/models/SettingModel.h"
#include "Source/ui/BitmapFile.h"
#include "platform/base/Debug.h"
#include "platform/base/Text.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Imaging.h"
#include "platform/io/File.h"

namespace {

constexpr int kMounted = 3; // a storage's state when its files can be read

// The folder exists as a folder, made when missing.
bool EnsureFolder(const IxString& folder)
{
    // An existing folder is not a failure; the attribute check then turns away a plain file that
    // has the folder's name.
    if (!CreateDirectoryW(folder.Text(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    const DWORD attributes = GetFileAttributesW(folder.Text());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

IxString Joined(const IxString& folder, LPCWSTR name)
{
    IxString path = folder;
    path.Append(name, lstrlenW(name));
    return path;
}

// The temporary file takes the place of the previous background.
bool Replace(const IxString& temporary, const IxString& target)
{
    // MoveFileW fails when the target exists, so the old background is deleted first; if that
    // delete fails the old file stays and the caller drops the temporary one.
    if (GetFileAttributesW(target.Text()) != INVALID_FILE_ATTRIBUTES && !DeleteFileW(target.Text()))
        return false;
    return MoveFileW(temporary.Text(), target.Text()) != FALSE;
}

} // namespace

BOOL MakeUserBackground(LPCWSTR picture, int degrees)
{
    IxString folder;
    if (!picture || !*picture || ModelCenterGetAliasState(DEVNO_SD0) != kMounted
        || !ModelCenterGetDevicePath(DEVNO_SD0, folder)) {
        NKDbgPrintfW(u"[Photo] no SD card for the user background\r\n");
        return FALSE;
    }
    folder.Append(kUserBackgroundFolder, lstrlenW(kUserBackgroundFolder));
    if (!EnsureFolder(folder)) {
        NKDbgPrintfW(u"[Photo] cannot make the folder (%s)\r\n", folder.Text());
        return FALSE;
    }
    HBITMAP bitmap
        = platform::LoadPictureAsDib565(picture, kUserBackgroundWidth, kUserBackgroundHeight, false, degrees);
    if (!bitmap) {
        NKDbgPrintfW(u"[Photo] cannot decode (%s)\r\n", picture);
        return FALSE;
    }
    const IxString temporary = Joined(folder, kUserBackgroundTemporary);
    const IxString target = Joined(folder, kUserBackgroundName);
    const BOOL written = WriteBitmapFile(bitmap, temporary.Text());
    // The bitmap is freed whether or not the write succeeded.
    DeleteObject(bitmap);
    if (!written || !Replace(temporary, target)) {
        DeleteFileW(temporary.Text());
        NKDbgPrintfW(u"[Photo] the user background is not written (%s)\r\n", target.Text());
        return FALSE;
    }
    return SettingSetGateBackgroundPath(target.Text());
}

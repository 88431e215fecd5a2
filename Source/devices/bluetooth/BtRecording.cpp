/*
 * Builds a recording's path from the local time, creates any missing folders on that path, starts
 * the call recorder into the file and then unmutes the microphone; stopping reverses this order.
 * Wave input messages are passed straight to the recorder. Start and Stop return false as soon as
 * any step fails, and the steps already done stay done.
 */
#include "Source/devices/bluetooth/BtRecording.h"

#include "Source/devices/bluetooth/BluetoothBridge.h"
#include "Source/devices/media/CallRecorder.h"

#include "platform/base/Debug.h"
#include "platform/io/File.h"

#include <string>

namespace devices {

namespace {

constexpr int kCentury = 100;

// Makes the folder and every missing parent.
bool MakeFolders(const std::u16string& folder)
{
    // Each prefix that ends just before a backslash, plus the whole string, is checked in order,
    // so parents are made before their children. Starting at 1 skips the empty prefix before a
    // leading backslash. For "\SD\VOICE_REC" it checks "\SD" and then "\SD\VOICE_REC", and it
    // skips any that already exist.
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != u'\\')
            continue;
        const std::u16string part = folder.substr(0, at);
        if (GetFileAttributesW(part.c_str()) != INVALID_FILE_ATTRIBUTES)
            continue;
        if (!CreateDirectoryW(part.c_str(), nullptr))
            return false;
    }
    return true;
}

} // namespace

IxString XxBtRecording::FileName(const IxString& root, const SYSTEMTIME& time)
{
    const std::u16string folder = platform::Format(u"%s\\VOICE_REC\\", root.Text());
    // Only the last two digits of the year are formatted, and a literal "20" is written before
    // them.
    const std::u16string name
        = platform::Format(u"%s20%02d%02d%02d_%02d%02d%02d.wma", folder.c_str(), time.wYear % kCentury, time.wMonth,
                           time.wDay, time.wHour, time.wMinute, time.wSecond);
    return IxString(name.c_str());
}

bool XxBtRecording::Start(int storage, DWORD window)
{
    if (m_recorder.IsRunning())
        return false;
    const IxString root = m_unit.StorageRoot(storage);
    if (root.IsEmpty())
        return false;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const IxString file = FileName(root, now);
    std::u16string folder(file.Text());
    // Cutting at the last backslash leaves "root\VOICE_REC" without its trailing backslash, which
    // is the folder that MakeFolders creates.
    folder.resize(folder.rfind(u'\\'));
    if (!MakeFolders(folder))
        return false;
    // The stored window word is widened to pointer size and used as the owner window that the
    // recorder reports to.
    const HWND owner = reinterpret_cast<HWND>(static_cast<UINT_PTR>(window));
    if (!m_recorder.Start(owner, file.Text()))
        return false;
    if (!m_unit.MuteMicrophone(false)) {
        NKDbgPrintfW(u"[XxBluetoothBridge] DeviceIoControl IOCTL_AUDIO_DSP_MIC_MUTE, Error=[%d] \r\n",
                     static_cast<int>(GetLastError()));
        return false;
    }
    return true;
}

bool XxBtRecording::Stop(bool withMicrophone)
{
    if (!m_recorder.IsRunning())
        return false;
    m_recorder.Stop(); // a short recording is deleted: still stopped
    // The microphone is muted only when asked to, so the host's StopRecording can leave microphone
    // control alone.
    if (withMicrophone && !m_unit.MuteMicrophone(true)) {
        NKDbgPrintfW(u"[XxBluetoothBridge] DeviceIoControl IOCTL_AUDIO_DSP_MIC_MUTE, Error=[%d] \r\n",
                     static_cast<int>(GetLastError()));
        return false;
    }
    return true;
}

bool XxBtRecording::IsRunning() const
{
    return m_recorder.IsRunning();
}

DWORD XxBtRecording::StartTick() const
{
    return m_recorder.GetStartTick();
}

IxString XxBtRecording::Path() const
{
    return IxString(m_recorder.FileName().c_str());
}

void XxBtRecording::OnWaveEvent(const LPARAM* record)
{
    if (!record)
        return;
    if (record[0] == BTEV_WAVE_CLOSED) {
        m_recorder.OnWaveClosed();
    } else if (record[0] == BTEV_WAVE_DATA) {
        // The third word holds the returned buffer's header, and Wake follows so the recorder
        // handles it.
        m_recorder.OnWaveData(reinterpret_cast<WAVEHDR*>(record[2]));
        m_recorder.Wake();
    }
}

} // namespace devices

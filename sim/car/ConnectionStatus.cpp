/*
 * Answers the connection status device's control codes and keeps the status words the board sets.
 * Each setter stores its word under the lock and posts a notice through Notify only when the value
 * changed; SetDisc instead posts every step it is given. Control reads the same words for the
 * registration answer and the tilt record, and keeps the last video-control and tuner-filter
 * values and a give-up count for the board to query. Notices are posted after the lock is
 * released.
 */
#include "sim/car/ConnectionStatus.h"

#include "platform/base/Error.h"
#include "platform/io/Io.h"
#include "platform/io/RawDisk.h"
#include "sim/kit/Install.h"

#include <cstring>

namespace sim {

std::shared_ptr<CConnectionStatus> CConnectionStatus::Install()
{
    auto status = std::make_shared<CConnectionStatus>();
    // Installed under the device name CST1:, the same name Uninstall removes.
    return InstallDevice(std::move(status), u"CST1:");
}

void CConnectionStatus::Uninstall()
{
    UninstallDevice(u"CST1:");
}

BOOL CConnectionStatus::Control(DWORD code, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* returned)
{
    switch (static_cast<ConnectionIoctl>(code)) {
    case ConnectionIoctl::Register: {
        // Fails unless the output holds every status word at four bytes each and the input passes
        // TakeWindow.
        if (!OutputFits(out, outSize, kConnectionWords * 4) || !TakeWindow(in, inSize))
            return FALSE;
        bool usb = false;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            for (DWORD i = 0; i < kConnectionWords; ++i)
                platform::PutRawWord(out + 4 * i, m_words[i]);
            // The USB flag is read in the same locked pass as the copied words, so the answer and
            // the notice agree.
            usb = m_words[static_cast<DWORD>(ConnectionWord::Usb)] != 0;
        }
        if (returned)
            *returned = kConnectionWords * 4;
        // A disk on the USB port at power-on is enumerated by the host
        // driver after the program started: its arrival comes as a notice
        // to the window that just registered, as a disk plugged in later.
        if (usb)
            Notify(BoardNotice::Usb, 1);
        return TRUE;
    }
    case ConnectionIoctl::Version: {
        if (!InputIs(in, inSize, 0) || !OutputFits(out, outSize, kConnectionVersionBytes))
            return FALSE;
        std::memset(out, 0, kConnectionVersionBytes);
        // Each wide character goes out as two bytes, low byte first, into the zeroed buffer; with
        // an even size the bound never fills the last two bytes, so the version ends with a zero
        // character even when cut short.
        for (DWORD i = 0; kBootVersion[i] && 2 * i + 2 < kConnectionVersionBytes; ++i) {
            out[2 * i] = static_cast<BYTE>(kBootVersion[i] & 0xFF);
            out[2 * i + 1] = static_cast<BYTE>(kBootVersion[i] >> 8);
        }
        if (returned)
            *returned = kConnectionVersionBytes;
        return TRUE;
    }
    case ConnectionIoctl::TiltStatus: {
        if (!InputIs(in, inSize, 0) || !OutputFits(out, outSize, kTiltStatusSize))
            return FALSE;
        std::lock_guard<std::mutex> guard(m_lock);
        // The whole record is zeroed first, so only the disc and iPod words carry anything.
        std::memset(out, 0, kTiltStatusSize);
        platform::PutRawWord(out + kTiltDiscWordOffset, m_words[static_cast<DWORD>(ConnectionWord::Disc)]);
        platform::PutRawWord(out + kTiltIpodWordOffset, m_words[static_cast<DWORD>(ConnectionWord::Ipod)]);
        if (returned)
            *returned = kTiltStatusSize;
        return TRUE;
    }
    case ConnectionIoctl::VideoControl: {
        // Callers send the value as one byte or as a 32-bit word.
        if (inSize != 1 && !InputIs(in, inSize, 4))
            return FALSE;
        if (!in)
            return Fail(ERROR_INVALID_PARAMETER);
        // A one-byte input is the value itself; four bytes are read as a raw word. Only 0 and 1
        // are stored.
        const DWORD value = inSize == 1 ? in[0] : platform::GetRawWord(in);
        if (value > 1)
            return Fail(ERROR_INVALID_PARAMETER);
        std::lock_guard<std::mutex> guard(m_lock);
        m_videoControl = static_cast<int>(value);
        return TRUE;
    }
    case ConnectionIoctl::TunerFilter: {
        if (!InputIs(in, inSize, 1))
            return FALSE;
        if (in[0] > 1)
            return Fail(ERROR_INVALID_PARAMETER);
        std::lock_guard<std::mutex> guard(m_lock);
        // The value stays -1 until the first accepted call.
        m_tunerFilter = in[0];
        return TRUE;
    }
    case ConnectionIoctl::GiveUp: {
        if (!InputIs(in, inSize, 0))
            return FALSE;
        std::lock_guard<std::mutex> guard(m_lock);
        // Only counted; no other state changes.
        ++m_giveUps;
        return TRUE;
    }
    }
    // Codes not handled by the switch fail as an invalid function.
    return Fail(ERROR_INVALID_FUNCTION);
}

void CConnectionStatus::SetWord(ConnectionWord word, DWORD value, BoardNotice notice)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        DWORD& stored = m_words[static_cast<DWORD>(word)];
        // An equal value returns early, so repeated sets post no notice.
        if (stored == value)
            return;
        stored = value;
    }
    // Posted after the lock is released.
    Notify(notice, value);
}

void CConnectionStatus::SetSd0(bool in)
{
    SetWord(ConnectionWord::Sd0, in ? 1 : 0, BoardNotice::Sd0);
}

void CConnectionStatus::SetSd1(bool in)
{
    SetWord(ConnectionWord::Sd1, in ? 1 : 0, BoardNotice::Sd1);
}

void CConnectionStatus::SetUsb(bool in)
{
    SetWord(ConnectionWord::Usb, in ? 1 : 0, BoardNotice::Usb);
}

void CConnectionStatus::SetIpod(bool in)
{
    SetWord(ConnectionWord::Ipod, in ? 1 : 0, BoardNotice::Ipod);
}

void CConnectionStatus::SetParked(bool parked)
{
    // The park signal is high while the brake is applied: the unit then
    // lets video show. Low, the car may move and the unit's drive lock
    // (device 102) is on.
    SetWord(ConnectionWord::Park, parked ? 1 : 0, BoardNotice::Park);
}

void CConnectionStatus::SetDisc(BoardDiscValue value)
{
    // Only Inserted and Removed move the disc word, without the equality check SetWord makes;
    // every value, operation steps included, is posted.
    if (value == BoardDiscValue::Inserted || value == BoardDiscValue::Removed) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_words[static_cast<DWORD>(ConnectionWord::Disc)] = value == BoardDiscValue::Inserted ? 1 : 0;
    }
    Notify(BoardNotice::Disc, static_cast<DWORD>(value));
}

void CConnectionStatus::Notify(BoardNotice notice, DWORD value)
{
    Post(kBoardMessageName, static_cast<DWORD>(notice), value);
}

DWORD CConnectionStatus::Word(ConnectionWord word) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_words[static_cast<DWORD>(word)];
}

int CConnectionStatus::VideoControl() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_videoControl;
}

int CConnectionStatus::TunerFilter() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_tunerFilter;
}

int CConnectionStatus::GiveUps() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_giveUps;
}

} // namespace sim

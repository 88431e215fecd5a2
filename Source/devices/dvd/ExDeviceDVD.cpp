/*
 * Builds, sends and checks the frames of the link to the DVD deck, and drives the driver's control
 * codes. Send assembles each outgoing frame, and every control, setup and query sender is a thin
 * wrapper that fixes the group, the command and the parameter layout. ReadFrame clears the signal
 * count, reads one frame and passes it to TakeFrame. TakeFrame checks the frame and hands it to
 * the replies. The status record exists only between Open and Close, so ResetDeck resets it only
 * when it is there. Without an open driver, sending returns 0 and reading returns -1.
 */
#include "Source/devices/dvd/ExDeviceDVD.h"

#include "platform/base/Debug.h"
#include "platform/io/DvdDriver.h"
#include "platform/io/Io.h"

namespace devices {

namespace {

// Bits 8 to 15 of the value; 16-bit numbers go out high byte first. Example: 0x1234 gives 0x12.
BYTE High(int value)
{
    return static_cast<BYTE>((value >> 8) & 0xFF);
}

// Only the low 8 bits are kept, so larger values wrap. Example: 300 gives 44.
BYTE ExDeviceDvdLow(int value)
{
    return static_cast<BYTE>(value & 0xFF);
}

} // namespace

// ---------------------------------------------------------------------------
// The driver

BOOL CExDeviceDVD::Open(LPCWSTR port)
{
    // This runs before the already-open check, so a second Open still resets the record, and an
    // Open that fails still leaves a record in place.
    m_replies.PrepareStatus();
    if (m_port.IsOpen())
        return 1;
    if (!m_port.Open(port))
        return 0;
    // Open's result is the result of the attach control code, which sends the byte 1.
    return m_port.IoctlByte(static_cast<DWORD>(DvdIoctl::Attach), 1);
}

void CExDeviceDVD::Close()
{
    m_port.CloseHandleSafe();
    m_replies.DropStatus();
}

void CExDeviceDVD::Destroy()
{
    Close();
    m_replies.Release();
    // Swapping with an empty vector frees the send buffer's capacity, which clear alone would
    // keep.
    std::vector<BYTE>().swap(m_send);
}

BOOL CExDeviceDVD::SendFrame()
{
    std::size_t sent = 0;
    // A write may move only part of the buffer, so the loop resumes at the first unsent byte. A
    // write that moves 0 bytes ends the loop with 0 instead of spinning.
    while (sent < m_send.size()) {
        DWORD written = 0;
        if (!m_port.IsOpen()
            || !WriteFile(m_port.Handle(), m_send.data() + sent, static_cast<DWORD>(m_send.size() - sent), &written,
                          nullptr)
            || written == 0)
            return 0;
        sent += written;
    }
    return 1;
}

int CExDeviceDVD::ReadFrame()
{
    *m_signals = 0;
    // The count is cleared before this check, so every read uses up the pending signals, even one
    // that fails.
    if (!m_port.IsOpen())
        return -1;
    BYTE frame[kDvdMaxFrame] = {};
    DWORD count = 0;
    // A failed read is treated as 0 bytes, which TakeFrame rejects as shorter than kDvdMinFrame.
    if (!ReadFile(m_port.Handle(), frame, kDvdMaxFrame, &count, nullptr))
        count = 0;
    return TakeFrame(frame, count);
}

int CExDeviceDVD::TakeFrame(const BYTE* frame, DWORD count)
{
    // A frame must be 6 to 255 bytes long, start with 0xE0, and carry a LEN equal to its length
    // minus 2. Example: a 7-byte frame must have LEN 5.
    if (count < kDvdMinFrame || count > kDvdMaxFrame || frame[0] != kDvdFromDeck || frame[1] == 0
        || frame[1] != count - 2)
        return -1;
    // The frame is kept before SUM is checked, so its parameters stay readable even when a bad sum
    // makes this return -1.
    m_replies.Keep(frame, count);
    // The sum covers bytes 2 up to the one before last (group, command, parameters) and wraps at
    // 256. Example: 0x0C, 0x20, 0x01 sum to 0x2D.
    BYTE sum = 0;
    for (DWORD i = 2; i + 1 < count; ++i)
        sum = static_cast<BYTE>(sum + frame[i]);
    if (sum != frame[count - 1])
        return -1;
    // Because a frame has at least 6 bytes, frame[4] (the first parameter) always exists here.
    const int command = frame[3];
    // The number of parameters needed depends on both the command and its first parameter; a
    // shorter reply is rejected.
    if (m_replies.ParameterCount() < DvdReplyParameters(command, frame[4]))
        return -1;
    return command;
}

BOOL CExDeviceDVD::ResetDeck()
{
    const BOOL done = m_port.IoctlByte(static_cast<DWORD>(DvdIoctl::MicomUpgradeControl),
                                       static_cast<DWORD>(DvdMicomUpgradeControl::DeckReset));
    // The record is null before the first Open and after Close.
    if (done && m_replies.Status())
        m_replies.Status()->Reset();
    return done;
}

BOOL CExDeviceDVD::Eject()
{
    return m_port.IoctlIn(static_cast<DWORD>(DvdIoctl::Eject), nullptr, 0);
}

BOOL CExDeviceDVD::SetDeckLine(BOOL on)
{
    return m_port.IoctlByte(static_cast<DWORD>(DvdIoctl::DeckLine), on ? 1 : 0);
}

// ---------------------------------------------------------------------------
// The senders

BOOL CExDeviceDVD::Send(DvdGroup group, BYTE command, std::initializer_list<BYTE> parameters)
{
    // clear keeps the buffer's capacity for the next frame.
    m_send.clear();
    m_send.push_back(kDvdToDeck);
    // LEN is a placeholder here; it is filled in once the final size is known.
    m_send.push_back(0);
    m_send.push_back(static_cast<BYTE>(group));
    m_send.push_back(command);
    m_send.insert(m_send.end(), parameters);
    BYTE sum = 0;
    // The sum starts at index 2, so neither the start byte nor the placeholder LEN counts.
    // Example: Power(1) builds E1 04 08 18 01 21, where 0x21 = 0x08 + 0x18 + 0x01.
    for (std::size_t i = 2; i < m_send.size(); ++i)
        sum = static_cast<BYTE>(sum + m_send[i]);
    m_send.push_back(sum);
    // LEN is the whole frame minus the start byte and LEN itself.
    m_send[1] = static_cast<BYTE>(m_send.size() - 2);
    return SendFrame();
}

BOOL CExDeviceDVD::SelectMenuButton(int button)
{
    // The button goes out as one byte after the fixed bytes 0x00 0x01.
    return Send(DvdGroup::Control, 0x16, {0x00, 0x01, ExDeviceDvdLow(button)});
}

BOOL CExDeviceDVD::Power(BOOL on)
{
    return Send(DvdGroup::Control, 0x18, {static_cast<BYTE>(on ? 1 : 0)});
}

BOOL CExDeviceDVD::Load()
{
    return Send(DvdGroup::Control, 0x19, {0x01});
}

BOOL CExDeviceDVD::Play(BOOL withValue)
{
    NKDbgPrintfW(u"[CExDeviceDVD] Play() \n\r");
    return Send(DvdGroup::Control, 0x20, {static_cast<BYTE>(withValue ? 1 : 0)});
}

BOOL CExDeviceDVD::PlayByTrack(int track)
{
    NKDbgPrintfW(u"[CExDeviceDVD] PlayByTrack(%d) \n\r", track);
    // The one-argument form sends title 0.
    return Send(DvdGroup::Control, 0x20, {0x02, 0x00, ExDeviceDvdLow(track)});
}

BOOL CExDeviceDVD::PlayByTrack(int title, int track)
{
    NKDbgPrintfW(u"[CExDeviceDVD] PlayByTrack(%d %d) \n\r", title, track);
    return Send(DvdGroup::Control, 0x20, {0x02, ExDeviceDvdLow(title), ExDeviceDvdLow(track)});
}

BOOL CExDeviceDVD::PlayByNumber(int number)
{
    // The number goes out high byte first. Example: 300 is sent as 0x01 0x2C.
    return Send(DvdGroup::Control, 0x20, {0x02, High(number), ExDeviceDvdLow(number)});
}

BOOL CExDeviceDVD::PlayByTime(int seconds)
{
    NKDbgPrintfW(u"[CExDeviceDVD] PlayByTime(%d) \n\r", seconds);
    // The seconds are split into h:m:s. Example: 3725 gives hours 1, minutes (3725 - 3600) / 60 =
    // 2 and seconds 3725 % 60 = 5, so the frame carries 03 01 02 05.
    const int hours = seconds / 3600;
    const int minutes = (seconds - hours * 3600) / 60;
    return Send(DvdGroup::Control, 0x20,
                {0x03, ExDeviceDvdLow(hours), ExDeviceDvdLow(minutes), ExDeviceDvdLow(seconds % 60)});
}

BOOL CExDeviceDVD::Pause()
{
    return RawControl(0x21);
}

BOOL CExDeviceDVD::Stop()
{
    return RawControl(0x22);
}

BOOL CExDeviceDVD::FastSearch(int direction, int step)
{
    return Send(DvdGroup::Control, 0x23, {ExDeviceDvdLow(direction), ExDeviceDvdLow(step)});
}

BOOL CExDeviceDVD::NextTrack(BOOL back)
{
    NKDbgPrintfW(u"[CExDeviceDVD] NextTrack() \n\r");
    // back chooses 0x25; otherwise 0x24 is sent.
    return RawControl(back ? 0x25 : 0x24);
}

BOOL CExDeviceDVD::Return()
{
    return RawControl(0x26);
}

BOOL CExDeviceDVD::Highlight(int value)
{
    return Send(DvdGroup::Control, 0x31, {ExDeviceDvdLow(value)});
}

BOOL CExDeviceDVD::SelectAudio(int stream)
{
    return Send(DvdGroup::Control, 0x32, {ExDeviceDvdLow(stream)});
}

BOOL CExDeviceDVD::SelectSubtitle(int stream)
{
    return Send(DvdGroup::Control, 0x33, {ExDeviceDvdLow(stream)});
}

BOOL CExDeviceDVD::SelectAngle(int angle)
{
    return Send(DvdGroup::Control, 0x34, {ExDeviceDvdLow(angle)});
}

BOOL CExDeviceDVD::Repeat(int value)
{
    return Send(DvdGroup::Control, 0x40, {ExDeviceDvdLow(value)});
}

BOOL CExDeviceDVD::Random(int value)
{
    return Send(DvdGroup::Control, 0x41, {ExDeviceDvdLow(value)});
}

BOOL CExDeviceDVD::Scan(int value)
{
    return Send(DvdGroup::Control, 0x42, {ExDeviceDvdLow(value)});
}

BOOL CExDeviceDVD::ChangeDirectory_ID(int id)
{
    NKDbgPrintfW(u"[CExDeviceDVD] ChangeDirectory_ID(%d) \n\r", id);
    // A 0x00 is sent first, then the id high byte first.
    return Send(DvdGroup::Control, 0x50, {0x00, High(id), ExDeviceDvdLow(id)});
}

BOOL CExDeviceDVD::Control51(int id)
{
    // The id goes out high byte first, with no leading byte as ChangeDirectory_ID has.
    return Send(DvdGroup::Control, 0x51, {High(id), ExDeviceDvdLow(id)});
}

BOOL CExDeviceDVD::Setup90(int value)
{
    return Send(DvdGroup::Setup, 0x90, {ExDeviceDvdLow(value)});
}

BOOL CExDeviceDVD::SetupA1(int value)
{
    // A fixed 0x00 comes before the value, as SetPbc does too.
    return Send(DvdGroup::Setup, 0xA1, {0x00, ExDeviceDvdLow(value)});
}

BOOL CExDeviceDVD::SetupA3(int first, int second)
{
    return Send(DvdGroup::Setup, 0xA3, {ExDeviceDvdLow(first), ExDeviceDvdLow(second)});
}

BOOL CExDeviceDVD::SetupB1(int value)
{
    return Send(DvdGroup::Setup, 0xB1, {ExDeviceDvdLow(value)});
}

BOOL CExDeviceDVD::SetupB4(int value)
{
    return Send(DvdGroup::Setup, 0xB4, {ExDeviceDvdLow(value)});
}

BOOL CExDeviceDVD::SetPbc(int value)
{
    return Send(DvdGroup::Setup, 0xC1, {0x00, ExDeviceDvdLow(value)});
}

BOOL CExDeviceDVD::SetLanguage(int selector, int value)
{
    return Send(DvdGroup::Setup, 0xC2, {ExDeviceDvdLow(selector), ExDeviceDvdLow(value)});
}

BOOL CExDeviceDVD::SetupD0(int value)
{
    return Send(DvdGroup::Setup, 0xD0, {ExDeviceDvdLow(value)});
}

BOOL CExDeviceDVD::SetLogo(int value)
{
    return Send(DvdGroup::Setup, 0xE0, {ExDeviceDvdLow(value)});
}

BOOL CExDeviceDVD::SetMode(int first, int second)
{
    return Send(DvdGroup::Setup, 0xE1, {ExDeviceDvdLow(first), ExDeviceDvdLow(second)});
}

BOOL CExDeviceDVD::SetupE3(int first, int second)
{
    return Send(DvdGroup::Setup, 0xE3, {ExDeviceDvdLow(first), ExDeviceDvdLow(second)});
}

BOOL CExDeviceDVD::QueryDiscType()
{
    return Send(DvdGroup::Query, 0x01, {});
}

BOOL CExDeviceDVD::QueryHighlightCount()
{
    // The count query and the rectangle query share command 0x04; their first parameter, 1 or 2,
    // tells them apart in both the request and the reply.
    return Send(DvdGroup::Query, 0x04, {0x01});
}

BOOL CExDeviceDVD::QueryHighlightRect(int button)
{
    return Send(DvdGroup::Query, 0x04, {0x02, ExDeviceDvdLow(button)});
}

BOOL CExDeviceDVD::QueryPower()
{
    return Send(DvdGroup::Query, 0x18, {});
}

BOOL CExDeviceDVD::QueryLoaderStatus()
{
    return Send(DvdGroup::Query, 0x19, {0x00});
}

BOOL CExDeviceDVD::QueryPlayStatus()
{
    return Send(DvdGroup::Query, 0x20, {});
}

BOOL CExDeviceDVD::QueryTimes(int selector)
{
    return Send(DvdGroup::Query, 0x22, {ExDeviceDvdLow(selector)});
}

BOOL CExDeviceDVD::QueryCounts(int selector)
{
    return Send(DvdGroup::Query, 0x23, {ExDeviceDvdLow(selector)});
}

BOOL CExDeviceDVD::QueryHighlightMode()
{
    return Send(DvdGroup::Query, 0x31, {});
}

BOOL CExDeviceDVD::QueryStreams(BYTE streamCommand, int stream)
{
    // The caller's byte is used as the command itself, so one sender covers audio, subtitle and
    // angle queries.
    return Send(DvdGroup::Query, streamCommand, {ExDeviceDvdLow(stream)});
}

BOOL CExDeviceDVD::QueryFolderEntries(int first, int id, int last)
{
    // Parameters: first, then the 16-bit id, then last, five bytes in all.
    return Send(DvdGroup::Query, 0x50, {ExDeviceDvdLow(first), High(id), ExDeviceDvdLow(id), ExDeviceDvdLow(last)});
}

BOOL CExDeviceDVD::QueryFileEntries(int folder, int count, int last)
{
    // Both folder and count go out as 16-bit numbers, followed by one byte for last.
    return Send(DvdGroup::Query, 0x51,
                {High(folder), ExDeviceDvdLow(folder), High(count), ExDeviceDvdLow(count), ExDeviceDvdLow(last)});
}

BOOL CExDeviceDVD::QueryContentKind(int counter)
{
    return Send(DvdGroup::Query, 0x59, {ExDeviceDvdLow(counter)});
}

BOOL CExDeviceDVD::QueryName(int index)
{
    return Send(DvdGroup::Query, 0x5A, {ExDeviceDvdLow(index)});
}

BOOL CExDeviceDVD::QueryPbc()
{
    // The fixed 0x00 matches the leading byte that SetPbc sends.
    return Send(DvdGroup::Query, 0xC1, {0x00});
}

BOOL CExDeviceDVD::QueryLanguage(int selector)
{
    return Send(DvdGroup::Query, 0xC2, {ExDeviceDvdLow(selector)});
}

BOOL CExDeviceDVD::QueryLogo()
{
    return Send(DvdGroup::Query, 0xE0, {});
}

BOOL CExDeviceDVD::QueryMode()
{
    // The query always sends 0x01, while SetMode sends two caller-chosen bytes.
    return Send(DvdGroup::Query, 0xE1, {0x01});
}

} // namespace devices

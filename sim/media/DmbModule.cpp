/*
 * Simulates the DMB module's SPI loader behind "DMB1:". Each Write takes one command frame, checks
 * its framing, and has Answer build a single pending response, which the next Read hands back
 * once. Control moves the module from Application to Ready, and a reset moves it back to
 * Application. A Reboot frame sent in Ready or Loader puts it into Loader, where BootCheck,
 * ImageData, ImageCheck and ImageWrite fill and flash the image in that order. Fault rules looked
 * up by command id can silence, garble or misaddress a response. State sits under m_lock, and
 * Control and Write call the joined run-time side only after releasing it.
 */
#include "sim/media/DmbModule.h"

#include "platform/base/Error.h"
#include "platform/io/Io.h"
#include "platform/io/RawDisk.h"
#include "sim/kit/Install.h"
#include "sim/media/DmbRunTime.h"

#include <algorithm>

namespace sim {
namespace {

// Reads the index-th 4-byte word; each caller first makes sure the frame holds at least
// 4*(index+1) bytes.
DWORD WordAt(const std::vector<BYTE>& frame, std::size_t index)
{
    return platform::GetRawWord(frame.data() + 4 * index);
}

} // namespace

std::shared_ptr<CDmbModule> CDmbModule::Install()
{
    auto module = std::make_shared<CDmbModule>();
    return InstallDevice(std::move(module), u"DMB1:");
}

void CDmbModule::Uninstall()
{
    UninstallDevice(u"DMB1:");
}

// Held weakly, so the module never keeps the run-time side alive.
void CDmbModule::JoinRunTime(std::weak_ptr<CDmbRunTime> runTime)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_runTime = std::move(runTime);
}

void CDmbModule::PostAudioChange()
{
    Post(kTdmbAudioChangeName, 0, 0);
}

BOOL CDmbModule::Control(DWORD code, const BYTE* in, DWORD inSize, BYTE*, DWORD, DWORD*)
{
    // Reset returns the module to its application from Ready or Loader. It then resets the
    // run-time side outside m_lock, so that side's own lock is never taken while this one is held.
    if (static_cast<DmbIoctl>(code) == DmbIoctl::Reset) {
        if (!InputIs(in, inSize, 0))
            return FALSE;
        std::shared_ptr<CDmbRunTime> runTime;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_mode = Mode::Application;
            runTime = m_runTime.lock();
        }
        if (runTime)
            runTime->Reset();
        return TRUE;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    // The main program's notice before an update changes nothing here.
    if (static_cast<DmbIoctl>(code) == DmbIoctl::WrenUpgrade)
        return TRUE;
    if (static_cast<DmbIoctl>(code) != DmbIoctl::UpgradeReady) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    // UpgradeReady only moves Application to Ready. In Ready or Loader it succeeds and changes
    // nothing, so calling it again never ends a loader session.
    if (m_mode == Mode::Application)
        m_mode = Mode::Ready;
    return TRUE;
}

BOOL CDmbModule::Write(const BYTE* data, DWORD size, DWORD* written)
{
    std::unique_lock<std::mutex> guard(m_lock);
    // The whole size is reported written, even for frames the loader ignores.
    if (written)
        *written = size;
    // An earlier response is dropped before this frame is examined, so a read after an ignored or
    // silenced frame times out instead of returning a stale answer.
    m_hasPending = false;
    m_enteredLoader = false;
    // The link carries whatever it is given; the loader answers only whole
    // command frames whose count matches their length.
    if (!data || size < 4 || size % 4 != 0)
        return TRUE;
    const std::vector<BYTE> frame(data, data + size);
    const DmbFrameWord command = DmbFrameWord::FromWord(WordAt(frame, 0));
    // For example, an 8-byte BootCheck frame must carry count 1, since 4*1 == 8-4.
    if (command.type != static_cast<BYTE>(DmbFrameType::Command) || 4u * command.count != size - 4)
        return TRUE;
    // Counted before Answer, so frames that get no response (application mode, silence) still show
    // in FramesOf.
    ++m_frames[command.id];
    Answer(command, frame);
    // m_enteredLoader was cleared above, so only a Reboot in this frame silences the run-time
    // side; the lock is released before calling it.
    const std::shared_ptr<CDmbRunTime> runTime = m_enteredLoader ? m_runTime.lock() : nullptr;
    guard.unlock();
    if (runTime)
        runTime->EnterLoader();
    return TRUE;
}

BOOL CDmbModule::Read(BYTE* buffer, DWORD size, DWORD* read)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (read)
        *read = 0;
    // A response is read at most once. A second read, or one with nothing pending, fails with
    // ERROR_TIMEOUT and *read 0.
    if (!m_hasPending) {
        SetLastError(ERROR_TIMEOUT);
        return FALSE;
    }
    m_hasPending = false;
    // A null buffer still uses up the response.
    if (!buffer)
        return TRUE;
    // The link clocks out as many bytes as asked: the response, then zeros.
    std::fill(buffer, buffer + size, 0);
    // A short buffer gets only the first size bytes; the rest cannot be read later because the
    // pending flag is already cleared.
    std::copy_n(m_pending.begin(), std::min<std::size_t>(size, m_pending.size()), buffer);
    if (read)
        *read = size;
    return TRUE;
}

bool CDmbModule::Faulted(DmbSpiCommand command, Fault* fault)
{
    // Silence maps straight to Fault::Silence; any other rule's detail is taken as a Fault, as
    // Misbehave stores it.
    const std::optional<FaultRule> due = Faults().Next(FaultWhen::Frame, static_cast<DWORD>(command));
    if (!due)
        return false;
    *fault = due->what == FaultWhat::Silence ? Fault::Silence : static_cast<Fault>(due->detail);
    return true;
}

void CDmbModule::Respond(const DmbFrameWord& command, DmbFrameType type, std::vector<DWORD> payload)
{
    // The response repeats the command's sequence and id, with the new type and the payload length
    // as count. For example, ImageWrite's seven-word payload gives 4*(7+1) = 32 bytes.
    DmbFrameWord word{static_cast<BYTE>(type), command.sequence, command.id, static_cast<WORD>(payload.size())};
    m_pending.assign(4 * (payload.size() + 1), 0);
    platform::PutRawWord(m_pending.data(), word.ToWord());
    for (std::size_t i = 0; i < payload.size(); ++i)
        platform::PutRawWord(m_pending.data() + 4 * (i + 1), payload[i]);
    m_hasPending = true;
}

void CDmbModule::Answer(const DmbFrameWord& received, const std::vector<BYTE>& frame)
{
    DmbFrameWord command = received;
    const DmbSpiCommand id = static_cast<DmbSpiCommand>(command.id);
    Fault fault{};
    const bool faulted = Faulted(id, &fault);
    // Silence leaves nothing pending and leaves m_lastSequence alone, so the next Read times out.
    if (faulted && fault == Fault::Silence)
        return;
    // A garbled frame skips every branch below because each needs good, so nothing is stored and
    // no mode changes; it gets an Error response.
    const bool garbled = faulted && fault == Fault::Garbled;

    bool good = !garbled;
    std::vector<DWORD> payload;
    // An ungarbled frame in application mode gets no answer, not even a Reboot; Control must reach
    // Ready first.
    if (good && m_mode == Mode::Application) {
        return; // the application does not speak the loader's protocol
    } else if (good && id == DmbSpiCommand::Reboot) {
        m_mode = Mode::Loader;
        m_enteredLoader = true;
        m_size = 0;
        m_image.clear();
        m_checked = false;
        m_lastFrame.clear();
        payload.push_back(kLoaderVersion);
    } else if (good && m_mode != Mode::Loader) {
        good = false;
    } else if (good && id == DmbSpiCommand::ImageData) {
        good = TakeData(command, frame);
    } else if (good && id == DmbSpiCommand::BootCheck) {
        // The announced size must be 1 to kCapacity bytes. A new BootCheck discards the image
        // received so far and any earlier passed check.
        good = command.count == 1 && WordAt(frame, 1) > 0 && WordAt(frame, 1) <= kCapacity;
        if (good) {
            m_size = WordAt(frame, 1);
            m_image.clear();
            m_checked = false;
        }
    } else if (good && id == DmbSpiCommand::ImageCheck) {
        // Recomputed on each call, so a failing check also clears an earlier pass and blocks
        // ImageWrite.
        good = m_size > 0 && m_image.size() == m_size && !m_failCheck;
        m_checked = good;
    } else if (good && id == DmbSpiCommand::ImageWrite) {
        good = m_checked;
        if (good) {
            m_flash = m_image;
            DWORD sum = 0;
            for (BYTE byte : m_image)
                sum += byte;
            // The byte sum is a DWORD and wraps modulo 2^32; the last five payload words are zero.
            payload = {m_size, sum, 0, 0, 0, 0, 0};
        }
    } else if (good) {
        good = false; // an id the loader does not know
    }
    // Only accepted frames set the sequence that TakeData, run above, compares the next resend
    // against.
    if (good)
        m_lastSequence = command.sequence;

    if (faulted && fault == Fault::WrongSequence)
        command.sequence = static_cast<BYTE>((command.sequence + 1) & 0x0F);
    if (faulted && fault == Fault::WrongId)
        command.id = static_cast<BYTE>(command.id ^ 0x01);
    DmbFrameType type = good ? DmbFrameType::Response : DmbFrameType::Error;
    if (faulted && fault == Fault::WrongType)
        type = DmbFrameType::Command;
    Respond(command, type, payload);
}

bool CDmbModule::TakeData(const DmbFrameWord& command, const std::vector<BYTE>& frame)
{
    // Data is refused before a BootCheck, or when the count is not the data words plus one
    // checksum word.
    if (m_size == 0 || command.count != kDmbDataWords + 1)
        return false;
    const DWORD words[kDmbDataWords] = {WordAt(frame, 1), WordAt(frame, 2), WordAt(frame, 3)};
    if (DmbDataChecksum(words) != WordAt(frame, 4))
        return false;
    // The same frame again: the host missed the answer and resends.
    if (command.sequence == m_lastSequence && frame == m_lastFrame) {
        ++m_duplicates;
        return true;
    }
    // Once the announced size has arrived, further new blocks are refused.
    if (m_image.size() >= m_size)
        return false;
    // The last block may run past the image; the loader keeps the image's
    // own bytes.
    const std::size_t take = std::min<std::size_t>(kDmbDataBytes, m_size - m_image.size());
    m_image.insert(m_image.end(), frame.begin() + 4, frame.begin() + 4 + take);
    m_lastFrame = frame;
    return true;
}

void CDmbModule::Misbehave(DmbSpiCommand command, Fault fault, int count)
{
    // A count of zero or less adds no rule. Silence becomes a Silence rule and every other fault
    // becomes a Garble rule with the Fault as detail, which Faulted turns back.
    if (count <= 0)
        return;
    Faults().Add({FaultWhen::Frame, static_cast<DWORD>(command), 1, count,
                  fault == Fault::Silence ? FaultWhat::Silence : FaultWhat::Garble, static_cast<DWORD>(fault)});
}

void CDmbModule::FailImageCheck(bool fail)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_failCheck = fail;
}

CDmbModule::Mode CDmbModule::CurrentMode() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_mode;
}

// Copies are taken under the lock, so a caller on another thread sees a consistent snapshot.
std::vector<BYTE> CDmbModule::ReceivedImage() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_image;
}

std::vector<BYTE> CDmbModule::Flash() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_flash;
}

int CDmbModule::FramesOf(DmbSpiCommand command) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_frames.find(static_cast<BYTE>(command));
    // Ids never received count as 0.
    return it == m_frames.end() ? 0 : it->second;
}

int CDmbModule::Duplicates() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_duplicates;
}

} // namespace sim

/*
 * Simulates the voice controller as a CSimProgram whose window stays hidden until the unit starts
 * recognition. Commands from the unit arrive through OnCommand on the program's thread and update
 * the mode, the listening flag and the kept channel pages under m_stateLock, which tests and the
 * console read from other threads. Speak, from the console or a test, posts codes to the unit;
 * when a command arrives while listening it first ends the listening on the program's thread, so
 * the unit sees the screen go before the command. StopListening is shared by that path and the
 * stop command.
 */
#include "sim/programs/VoiceController.h"

#include "platform/base/Text.h"
#include "platform/gfx/Gdi.h"

#include <cstring>
#include <string>

namespace sim {

namespace {

// The unit's DMB channel page and its layout.
constexpr ULONG_PTR kChannelPage = 1055;
constexpr std::size_t kPageHeader = 10;
constexpr std::size_t kSlotChars = 80;

} // namespace

std::string DescribeVoiceChannelPage(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() < kPageHeader)
        return {};
    // The name count is a little-endian 16-bit value at bytes 6 and 7; a page of two names needs
    // 10 + 2 * 80 * 2 = 330 bytes.
    const std::size_t count = bytes[6] | bytes[7] << 8;
    if (count > 5 || bytes.size() < kPageHeader + count * kSlotChars * 2)
        return {};
    std::string text = "before " + std::to_string(bytes[0]) + " after " + std::to_string(bytes[1]) + ":";
    for (std::size_t slot = 0; slot < count; ++slot) {
        std::u16string name;
        // Each name fills its 80-character slot, little-endian UTF-16, and ends at its first zero
        // character or at the end of the slot.
        for (std::size_t at = kPageHeader + slot * kSlotChars * 2; at < kPageHeader + (slot + 1) * kSlotChars * 2;
             at += 2) {
            const char16_t c = static_cast<char16_t>(bytes[at] | bytes[at + 1] << 8);
            if (c == 0)
                break;
            name.push_back(c);
        }
        // A count of zero gives only "before B after A:".
        text += (slot ? ", " : " ") + platform::ToUtf8(name);
    }
    return text;
}

CVoiceController::CVoiceController() : CSimProgram(kVoiceProgramPath, kVoiceWindowTitle, false) {}

CVoiceController::~CVoiceController()
{
    Stop();
}

bool CVoiceController::Speak(DWORD code, LPARAM value)
{
    // A command heard ends the listening, as the controller does: its
    // screen goes and the unit takes touches again before it acts.
    const bool command = code < static_cast<DWORD>(VoiceNotice::Show) || code > static_cast<DWORD>(VoiceNotice::Test);
    if (command && Listening())
        return RunOnProgramThread([this, code, value] {
            StopListening();
            PostToUnit(kVoiceMessageName, code, value);
        });
    // When not listening the code goes straight from the caller's thread.
    return IsRunning() && PostToUnit(kVoiceMessageName, code, value);
}

void CVoiceController::StopListening()
{
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_listening = false;
    }
    // On the program's thread Window() is this run's window; the notices go out in the reverse
    // order of RecognitionStart's.
    ShowWindow(Window(), SW_HIDE);
    Report(VoiceNotice::Inactive);
    Report(VoiceNotice::Hide);
}

void CVoiceController::Report(VoiceNotice notice)
{
    PostToUnit(kVoiceMessageName, static_cast<WPARAM>(notice), 0);
}

int CVoiceController::Mode() const
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_mode;
}

bool CVoiceController::Listening() const
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_listening;
}

void CVoiceController::OnStart()
{
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        // Each run starts with mode 0 and not listening; the channel pages stay from earlier runs.
        m_mode = 0;
        m_listening = false;
    }
    Report(VoiceNotice::Ready);
}

std::vector<std::string> CVoiceController::ChannelPages() const
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_pages;
}

LRESULT CVoiceController::OnCommand(ULONG_PTR data, const std::vector<std::uint8_t>& bytes)
{
    if (data == kChannelPage) {
        const std::string page = DescribeVoiceChannelPage(bytes);
        // A page that is cut short or holds more than five names is refused with 0 and not kept.
        if (page.empty())
            return 0;
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_pages.push_back(page);
        return 1;
    }
    switch (static_cast<VoiceCommand>(data)) {
    case VoiceCommand::ExternalMode: {
        // The mode is a 32-bit value; anything shorter is refused.
        if (bytes.size() < 4)
            return 0;
        std::int32_t mode = 0;
        // The first four bytes, in host byte order; bytes past them are ignored.
        std::memcpy(&mode, bytes.data(), 4);
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_mode = mode;
        return 1;
    }
    case VoiceCommand::RecognitionStart: {
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_listening = true;
    }
        // Its screen says that it listens: the unit takes no touch
        // meanwhile, and the driver sees why.
        SetWindowPos(Window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
        InvalidateRect(Window(), nullptr, FALSE);
        Report(VoiceNotice::Show);
        Report(VoiceNotice::Active);
        return 1;
    case VoiceCommand::RecognitionStop:
        StopListening();
        return 1;
    case VoiceCommand::MicMute:
        // The mute value is checked for length only and not kept.
        return bytes.size() >= 4 ? 1 : 0;
    }
    // Any other command is refused with 0.
    return 0;
}

void CVoiceController::OnPaint(HDC dc, const RECT& client)
{
    HBRUSH back = CreateSolidBrush(RGB(14, 22, 38));
    FillRect(dc, &client, back);
    DeleteObject(back);
    // A microphone: its head, its stand and its foot.
    HBRUSH mic = CreateSolidBrush(RGB(90, 200, 250));
    // Fixed coordinates for the 800 by 480 window that Run makes.
    const RECT parts[] = {{370, 90, 430, 200}, {396, 200, 404, 250}, {360, 250, 440, 258}};
    for (const RECT& part : parts)
        FillRect(dc, &part, mic);
    DeleteObject(mic);
    LOGFONTW font{};
    font.lfHeight = 32;
    font.lfCharSet = DEFAULT_CHARSET;
    HFONT face = CreateFontIndirectW(&font);
    // The font is selected back out before it is deleted; when it could not be made the default
    // font is used.
    HGDIOBJ old = face ? SelectObject(dc, face) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    SetTextAlign(dc, TA_CENTER);
    const std::u16string lines[] = {u"음성 인식 중", u"말씀하세요 (Listening)"};
    int y = 300;
    for (const std::u16string& line : lines) {
        // Each line is centred on the middle of the client area, 50 pixels below the one before.
        ExtTextOutW(dc, (client.left + client.right) / 2, y, 0, nullptr, line.c_str(), static_cast<UINT>(line.size()),
                    nullptr);
        y += 50;
    }
    if (face) {
        SelectObject(dc, old);
        DeleteObject(face);
    }
}

} // namespace sim

namespace sim {

std::vector<CConsoleRegistry::CEntry> CVoiceController::AddConsole(CConsoleRegistry& console)
{
    std::vector<CConsoleRegistry::CEntry> entries;
    // The verb sets a fault, lists the kept pages one per line after "OK", or else speaks the
    // command's code and value.
    entries.push_back(console.AddVerb(BoardVerb("voice", [this](const BoardCommand& command) {
        if (command.kind == BoardCommand::Kind::Fault) {
            SetFault(command.fault);
            return std::string("OK");
        }
        if (command.kind == BoardCommand::Kind::VoicePages) {
            std::string reply = "OK";
            for (const std::string& page : ChannelPages())
                reply += "\n" + page;
            return reply;
        }
        return Speak(command.code, command.value) ? std::string("OK")
                                                  : std::string("ERR the voice controller does not run");
    })));
    entries.push_back(
        console.AddStatus([this] { return std::string("voice ") + (IsRunning() ? "running" : "off") + "\n"; }));
    return entries;
}

} // namespace sim

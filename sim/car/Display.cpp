/*
 * Routes the platform's display escapes to one CDisplay, which checks each escape's size and value
 * under its lock, keeps what the accepted ones set, and records every call with its input bytes
 * and result. An accepted escape answers 1, a malformed one -1, and a code the switch does not
 * handle 0. The getters return copies taken under the same lock.
 */
#include "sim/car/Display.h"

#include "platform/gfx/Gdi.h"
#include "sim/kit/Install.h"

#include <cstring>

namespace sim {
namespace {

constexpr const char* kSlot = "display escapes";

int Word(const void* in)
{
    // memcpy reads a native-order int from bytes at any alignment.
    int value = 0;
    std::memcpy(&value, in, sizeof(value));
    return value;
}

} // namespace

std::shared_ptr<CDisplay> CDisplay::Install()
{
    auto display = std::make_shared<CDisplay>();
    const auto install = [display] {
        platform::SetDisplayEscapeHandler(
            [display](int code, const void* in, int inSize, void*, int) { return display->Escape(code, in, inSize); });
    };
    return Installed(display, kSlot, install, [] { platform::SetDisplayEscapeHandler(nullptr); });
}

void CDisplay::Uninstall()
{
    CInstallation::Forget(kSlot);
    platform::SetDisplayEscapeHandler(nullptr);
}

int CDisplay::Escape(int code, const void* in, int inSize)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Call call;
    call.code = code;
    // A null input or a non-positive size records an empty input.
    if (in && inSize > 0)
        call.input.assign(static_cast<const unsigned char*>(in), static_cast<const unsigned char*>(in) + inSize);
    const auto sized = [&](int size) { return in && inSize == size; };
    int result = -1;
    switch (static_cast<DisplayEscape>(code)) {
    case DisplayEscape::GateUiLayer:
        // 0 announces the menu's EGL set-up and changes nothing.
        if (sized(4) && (Word(in) == 0 || Word(in) == 2 || Word(in) == 3)) {
            // 2 turns the layer on and 3 turns it off.
            if (Word(in) != 0)
                m_gateUiLayer = Word(in) == 2;
            result = 1;
        }
        break;
    case DisplayEscape::Settings:
        if (sized(kDisplaySettingsSize)) {
            // call.input already holds exactly the escape's bytes.
            m_settings = call.input;
            result = 1;
        }
        break;
    case DisplayEscape::BrightContrast:
        if (sized(3 * 4)) {
            const auto* words = static_cast<const unsigned char*>(in);
            // Three native words at byte offsets 0, 4 and 8.
            m_brightContrast = {Word(words), Word(words + 4), Word(words + 8)};
            result = 1;
        }
        break;
    case DisplayEscape::Brightness:
        if (sized(4) && Word(in) >= 0) {
            m_brightness = Word(in);
            result = 1;
        }
        break;
    case DisplayEscape::DayMode:
        if (sized(4) && (Word(in) == 0 || Word(in) == 1)) {
            m_dayMode = Word(in);
            result = 1;
        }
        break;
    default:
        // Unknown codes answer 0 rather than -1 and are still recorded.
        result = 0;
        break;
    }
    call.result = result;
    m_calls.Add(std::move(call));
    return result;
}

std::vector<CDisplay::Call> CDisplay::Calls() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls.Items();
}

bool CDisplay::GateUiLayerEnabled() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_gateUiLayer;
}

std::vector<int> CDisplay::BrightContrast() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_brightContrast;
}

std::vector<unsigned char> CDisplay::Settings() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_settings;
}

int CDisplay::Brightness() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_brightness;
}

int CDisplay::DayMode() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_dayMode;
}

} // namespace sim

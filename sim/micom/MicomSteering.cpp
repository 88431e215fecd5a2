/*
 * Turns the simulated wheel's named buttons into key codes and runs the learning exchange that the
 * unit drives with two-byte commands. Command and Press change one State under m_lock and copy the
 * notice or press callback while holding it. They call that callback only after the lock is
 * released, so a callback may call back into this object. A built-in type passes each button
 * through as the key of the same code, while the learning type looks the button up in the kept
 * set. The type and the kept set are read from the state file at construction and rewritten after
 * each change to them.
 */
#include "sim/micom/MicomSteering.h"

#include "platform/base/Error.h"
#include "platform/io/HostFile.h"
#include "sim/kit/BoardFile.h"

#include <algorithm>

namespace sim {

// The order is the code: ButtonOf returns a name's index, so "mute" is button and key 3, and under
// a built-in type pressing it presses key 3.
const std::array<const char*, kSteeringKeyCount> CMicomSteering::kButtonNames = {
    "seekup", "seekdown", "mode", "mute", "volup", "voldown", "power", "voice", "phoneoff", "phoneon",
};

namespace {

// The letters of the seven built-in vehicle types.
constexpr BYTE kBuiltInTypes[] = {'p', 'n', 'm', 's', 'o', 'r', 'q'};

// The state file: the type's letter, then each key's button (kNoButton for
// none).
constexpr std::size_t kStateSize = 1 + kSteeringKeyCount;
// Written for a key with no button; apart from this, LoadState accepts only bytes below
// kSteeringKeyCount.
constexpr unsigned char kNoButton = 0xFF;

// The button forgotten by every key but one.
void Unbind(std::array<int, kSteeringKeyCount>& keys, int button, int except)
{
    // Clears every other key bound to button, so that button ends up on one key at most; with
    // keys[2] == 4 and keys[5] == 4, Unbind(keys, 4, 5) leaves only keys[5] holding 4.
    for (int code = 0; code < kSteeringKeyCount; ++code)
        if (code != except && keys[code] == button)
            keys[code] = CMicomSteering::kNone;
}

} // namespace

CMicomSteering::CMicomSteering(std::string stateFile) : m_stateFile(std::move(stateFile))
{
    // Both sets start unbound, because the zeros of State's initializers would read as button 0
    // (seekup) on every key.
    m_state.learned.fill(kNone);
    m_state.session.fill(kNone);
    // Replaces the default type and kept set only when the file passes the check below; otherwise
    // they stay.
    LoadState();
}

void CMicomSteering::LoadState()
{
    if (m_stateFile.empty())
        return;
    std::string bytes;
    // The check returns a reason to refuse the bytes, or null to accept them; on a refusal or a
    // failed read the method returns with State untouched.
    if (!platform::ReadKeptFile(m_stateFile, kStateSize, &bytes, [](std::string_view state) {
            if (state.size() != kStateSize)
                return "not the steering keys' set";
            const BYTE type = static_cast<BYTE>(state[0]);
            if (type != kSteeringLearnLetter && !IsBuiltInType(type))
                return "an unknown vehicle type";
            for (std::size_t i = 1; i < kStateSize; ++i) {
                const auto button = static_cast<unsigned char>(state[i]);
                if (button != kNoButton && button >= kSteeringKeyCount)
                    return "a button the wheel does not have";
            }
            // The cast gives the lambda a single const char* return type across the string
            // literals and this null.
            return static_cast<const char*>(nullptr);
        }))
        return;
    m_state.type = static_cast<BYTE>(bytes[0]);
    for (int code = 0; code < kSteeringKeyCount; ++code) {
        const auto button = static_cast<unsigned char>(bytes[1 + code]);
        // Only the type and kept set come back, so after a restart learning is off, with no
        // pending key and an empty session.
        m_state.learned[code] = button == kNoButton ? kNone : button;
    }
}

void CMicomSteering::SaveState() const
{
    if (m_stateFile.empty())
        return;
    // The layout LoadState expects: the type's letter, then, for each key code in order, its
    // button or kNoButton.
    std::string bytes(1, static_cast<char>(m_state.type));
    for (int button : m_state.learned)
        bytes += static_cast<char>(button == kNone ? kNoButton : static_cast<unsigned char>(button));
    KeepBoardFile(m_stateFile, bytes);
}

void CMicomSteering::SetSignals(std::function<void(DWORD)> notice, std::function<void(int, DWORD)> press)
{
    // Swapped under the lock because Command and Press copy these callbacks under it from other
    // threads.
    std::lock_guard<std::mutex> hold(m_lock);
    m_notice = std::move(notice);
    m_press = std::move(press);
}

bool CMicomSteering::IsBuiltInType(BYTE letter)
{
    return std::find(std::begin(kBuiltInTypes), std::end(kBuiltInTypes), letter) != std::end(kBuiltInTypes);
}

int CMicomSteering::ButtonOf(const std::string& name)
{
    for (int code = 0; code < kSteeringKeyCount; ++code)
        if (name == kButtonNames[code])
            return code;
    return kNone;
}

BOOL CMicomSteering::Command(BYTE letter, BYTE argument)
{
    std::function<void(DWORD)> notice;
    DWORD value = 0;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Recorded before any check, so TakeCommands also returns the refused ones.
        m_commands.Add({letter, argument});
        State& s = m_state;
        // A built-in letter with any other argument falls to the next check and is refused;
        // choosing a type leaves learning and the kept set as they are.
        if (IsBuiltInType(letter) && argument == kSteeringNoArgument) {
            s.type = letter;
            SaveState();
            return TRUE;
        }
        if (letter != kSteeringLearnLetter) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Entering learning switches decoding to the learned set and starts an empty session,
        // keeping the saved keys.
        if (argument == kSteeringNoArgument) {
            s.type = kSteeringLearnLetter;
            s.learning = true;
            s.pending = kNone;
            s.session.fill(kNone);
            SaveState();
            return TRUE;
        }
        // A key code names the next key to learn, replacing any named key not yet taken.
        if (argument < kSteeringKeyCount) {
            if (!s.learning) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            s.pending = argument;
            return TRUE;
        }
        switch (static_cast<SteeringLearn>(argument)) {
        case SteeringLearn::Save:
            // Each key learned this session takes its button into the kept set, which first loses
            // that button from any other key: with learned[3] == 4 and session[4] == 4, the save
            // leaves learned[3] unbound and learned[4] == 4.
            for (int code = 0; code < kSteeringKeyCount; ++code) {
                if (s.session[code] == kNone)
                    continue;
                Unbind(s.learned, s.session[code], code);
                s.learned[code] = s.session[code];
            }
            s.session.fill(kNone);
            SaveState();
            value = kSteeringLearnedSaved;
            break;
        case SteeringLearn::DeleteAll:
            s.learned.fill(kNone);
            s.session.fill(kNone);
            s.pending = kNone;
            SaveState();
            value = kSteeringLearnedDeleted;
            break;
        // Leaving drops the session unsaved and returns before a notice is copied, so nothing is
        // posted; Save and DeleteAll, by contrast, keep learning on.
        case SteeringLearn::Leave:
            s.learning = false;
            s.pending = kNone;
            s.session.fill(kNone);
            return TRUE;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Copied while locked and called after the block ends; m_lock is a plain mutex, so a
        // notice that re-entered this object while it was held would deadlock.
        notice = m_notice;
    }
    if (notice)
        notice(value);
    return TRUE;
}

std::string CMicomSteering::Press(const std::string& name, DWORD holdMs)
{
    // An unknown name returns empty before the lock is taken.
    const int button = ButtonOf(name);
    if (button == kNone)
        return {};
    std::function<void(DWORD)> notice;
    std::function<void(int, DWORD)> press;
    int code = kNone;
    std::string what;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        State& s = m_state;
        if (s.learning) {
            // While learning, a button counts only after a key has been named; it then leaves any
            // other session key, binds to the pending key, and clears the pending key, so the next
            // press needs a new name.
            if (s.pending == kNone)
                return "ignored while learning";
            Unbind(s.session, button, s.pending);
            s.session[s.pending] = button;
            code = s.pending;
            s.pending = kNone;
            notice = m_notice;
            what = std::string("learned ") + kButtonNames[code];
        } else {
            if (s.type != kSteeringLearnLetter) {
                code = button;
            } else {
                // Takes the first key whose kept button matches: learned[3] == 0 makes seekup
                // press key 3, mute, and a button on no key answers "not learned".
                const auto found = std::find(s.learned.begin(), s.learned.end(), button);
                if (found == s.learned.end())
                    return "not learned";
                code = static_cast<int>(found - s.learned.begin());
            }
            press = m_press;
            what = std::string("key ") + kButtonNames[code];
        }
    }
    // A learned button posts kSteeringLearnedBase plus the key's code and is not pressed as a key.
    if (notice) {
        notice(kSteeringLearnedBase + static_cast<DWORD>(code));
        return what;
    }
    if (press)
        press(code, holdMs);
    return what;
}

CMicomSteering::State CMicomSteering::Current() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_state;
}

std::vector<std::array<BYTE, 2>> CMicomSteering::TakeCommands()
{
    std::lock_guard<std::mutex> hold(m_lock);
    // The copy and the clear share one lock, so a command added between them cannot be lost.
    std::vector<std::array<BYTE, 2>> out = m_commands.Items();
    m_commands.Clear();
    return out;
}

std::string CMicomSteering::Describe() const
{
    // Formats from a snapshot, so the lock is not held while the text is built.
    const State s = Current();
    std::string text = std::string("type ") + static_cast<char>(s.type) + ", learned";
    bool any = false;
    for (int code = 0; code < kSteeringKeyCount; ++code) {
        if (s.learned[code] == kNone)
            continue;
        text += std::string(" ") + kButtonNames[code];
        // A key whose button has another name shows it after "=": learned[3] == 0 gives "
        // mute=seekup", and learned[3] == 3 gives " mute".
        if (s.learned[code] != code)
            text += std::string("=") + kButtonNames[s.learned[code]];
        any = true;
    }
    if (!any)
        text += " none";
    if (s.learning)
        text += s.pending == kNone ? ", learning" : std::string(", learning ") + kButtonNames[s.pending];
    return text;
}

} // namespace sim

// The micom's steering-wheel keys: the wheel's buttons reach the micom as
// signals that it decodes by the vehicle type the unit chose (a built-in
// type's letter) or by the set the user taught it (the learning letter,
// MicomIoctl::SetUserHandleKey). The simulated wheel has one button per key
// of the learned set (SteeringKeyCode), named as kButtonNames gives; a
// built-in type decodes each button as the key of its name.
//
// Learning: the unit enters learning, names the key to learn, and the next
// button pressed is taken for that key (the micom confirms it with
// MicomNotice::HandleSetOk, kSteeringLearnedBase + the key's code). A save
// adds the keys learned since entering to the kept set (a key learned on an
// earlier visit stays); delete-all empties the kept set; leaving drops what
// was learned and not saved. While learning no button answers as a key. A
// button taken for a key is no longer any other key's. The micom keeps the
// type and the kept set; with a state file they survive a restart.
//
// A part of the micom peer (Micom.h). Thread-safe: the unit's driver calls
// and the console's presses come from different threads.
#pragma once

#include "platform/base/Types.h"
#include "platform/io/MicomDriver.h"
#include "sim/kit/Record.h"

#include <array>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

class CMicomSteering {
public:
    static constexpr BYTE kDefaultType = 'p';
    static constexpr int kNone = -1;
    // The buttons' names, by key code.
    static const std::array<const char*, kSteeringKeyCount> kButtonNames;

    struct State {
        BYTE type = kDefaultType; // a built-in letter, or kSteeringLearnLetter
        bool learning = false;
        int pending = kNone;                          // the key being learned
        std::array<int, kSteeringKeyCount> learned{}; // kept: the button of each key, or kNone
        std::array<int, kSteeringKeyCount> session{}; // learned since entering, not saved yet
    };

    // The type and the kept set only in memory, or kept in the state file.
    explicit CMicomSteering(std::string stateFile = {});
    // notice(value): a HandleSetOk to post; press(code, holdMs): a key of the
    // learned set's codes pressed and let go after its hold.
    void SetSignals(std::function<void(DWORD value)> notice, std::function<void(int code, DWORD holdMs)> press);

    // The two command bytes; FALSE (ERROR_INVALID_PARAMETER) for an unknown
    // letter or argument, or a key named while not learning.
    BOOL Command(BYTE letter, BYTE argument);
    // The button of that name (kButtonNames) pressed and, holdMs later,
    // released (the press signal's, which holds it). What the micom did, for the
    // console: "learned mute", "key mute", "not learned", "ignored while
    // learning". An unknown name answers empty.
    std::string Press(const std::string& name, DWORD holdMs);
    State Current() const;
    // Every command taken or refused since the last call, in order.
    std::vector<std::array<BYTE, 2>> TakeCommands();
    // "type l, learned mute seekup" (learning: ", learning", pending key).
    std::string Describe() const;

    static int ButtonOf(const std::string& name);

private:
    static bool IsBuiltInType(BYTE letter);
    void LoadState();
    void SaveState() const; // m_lock held

    mutable std::mutex m_lock;
    std::string m_stateFile;
    State m_state;
    CRecord<std::array<BYTE, 2>> m_commands;
    std::function<void(DWORD)> m_notice;
    std::function<void(int, DWORD)> m_press;
};

} // namespace sim

// What the models read of the main window: the driver handles it opens at
// creation and shares ("NEC1:" the micom, "ASP1:" the audio processor,
// "CST1:" the connection status), and the state words it keeps from the
// micom's and the board's messages (ACC, the park brake, the cameras, the
// first SD card, the voice program). One per process. Anyone may read a
// state word or subscribe to its changes; only the shell writes them,
// through CUnitStateWriter. User-interface thread only.
#pragma once

#include "Lib_cpp/core/DeviceHandle.h"
#include "platform/base/Types.h"

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

enum class MicomIoctl : DWORD;
enum class AudioIoctl : DWORD;

// The number a request to the micom's or the audio processor's driver is
// sent under.
constexpr DWORD IoctlCode(MicomIoctl code)
{
    return static_cast<DWORD>(code);
}
constexpr DWORD IoctlCode(AudioIoctl code)
{
    return static_cast<DWORD>(code);
}

enum class UnitState {
    AccOn,         // device 100: the ACC is on
    Device101,     // device 101
    ParkBrake,     // device 102, the drive lock: the park signal is low (the brake is released) and used
    RearCamera,    // device 70
    Camera71,      // device 71
    FirstSdCard,   // device 10
    NecPowerOff,   // the micom reported power off
    ParkSignalOff, // "\NAND\PARKSIGNAL_OFF.FLG" is there (at start, or made by the engineering screen): the park signal
                   // is not used
    Parked,        // the unit's "parked" flag: set while the park signal is low, i.e. the brake is
                   // released (kept even when the signal is not used)
    DiscState,     // the disc operation step the board reported last (3 ... 6)
    VoiceActive,   // the voice recognition program runs
    VoiceShown,    // its screen is up
    VoiceReady,    // it is ready
    InitComplete,  // the intro ended and the first screen runs: keys are taken
    TailLamp,      // the tail lamps are on (night brightness)
    ActivityEnter, // an activity change runs in which the navigation gives way to a source screen
    FrontCameraNoSignal, // the front camera's last signal notice said "no signal" (0 before any notice)
    RearCameraNoSignal,  // the same of the rear camera
    Count
};

class CUnitLink {
public:
    using Notice = std::function<void(UnitState state, int value)>;

    // Receives the notices of one subscriber until it goes.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        ~Subscription();

    private:
        friend class CUnitLink;
        Subscription(const CUnitLink* link, int id) : m_link(link), m_id(id) {}
        const CUnitLink* m_link = nullptr;
        int m_id = 0;
    };

    CUnitLink() = default;
    CUnitLink(const CUnitLink&) = delete;
    CUnitLink& operator=(const CUnitLink&) = delete;

    // Opens the three shared drivers (each that is not open yet); closes
    // every driver of the link.
    void OpenDevices();
    void CloseDevices();

    int Get(UnitState state) const { return m_states[Index(state)]; }
    // Whether a disc is in the deck's slot: the disc word of the connection
    // status's tilt record (FALSE when it cannot be read).
    BOOL IsDiscInSlot();
    bool Is(UnitState state) const { return Get(state) != 0; }
    // notice(state, value) runs after each change of a word's value, in the
    // writer's call; a write of the same value is no change.
    [[nodiscard]] Subscription Subscribe(Notice notice) const;

    IxDeviceHandle m_hMicom;      // "NEC1:"
    IxDeviceHandle m_hAudio;      // "ASP1:"
    IxDeviceHandle m_hConnection; // "CST1:"
    IxDeviceHandle m_hRemote;     // "RMT1:", opened and closed by the main window
    IxDeviceHandle m_hDmb;        // "DMB1:", opened by the main window, never closed

private:
    friend class CUnitStateWriter;
    static std::size_t Index(UnitState state) { return static_cast<std::size_t>(state); }
    void Set(UnitState state, int value);
    void Unsubscribe(int id) const;

    std::array<int, static_cast<std::size_t>(UnitState::Count)> m_states{};
    struct Subscriber {
        int id;
        Notice notice;
    };
    mutable std::vector<Subscriber> m_subscribers;
    mutable int m_nextId = 1;
};

// The process's link.
CUnitLink& GetUnitLink();

// The one writer of the unit's state words: the shell (the main window and
// the view center), the engineering screen's park switch (ParkSignalOff,
// then it queues FID_EXT_PARKSIGNAL), and tests that stand in for them.
class CUnitStateWriter {
public:
    static void Set(UnitState state, int value) { GetUnitLink().Set(state, value); }
    // Every state word back to 0.
    static void Reset();
};

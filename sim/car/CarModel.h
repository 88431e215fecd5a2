// The car around the unit, as data: the ignition (ACC), the gear, the tail
// lamps, the park brake and what the rear camera sees. Changing one drives
// the peers that carry it to the unit: the micom's status word and notices
// (ACC, gear, lamps), the connection status's park word, and the rear
// camera's picture on its video plane while the reverse gear is in (the
// parking scene, or what the board's rear camera gives once it is
// followed).
//
// It starts as a car on a desk: ACC on, drive gear, tail lamps off, park
// brake applied.
#pragma once

#include "sim/car/CameraScene.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/kit/BoardCommand.h"
#include "sim/micom/Micom.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace sim {

enum class Gear { Drive, Reverse };
struct CarState {
    bool acc = true;
    Gear gear = Gear::Drive;
    bool tailLamps = false;
    bool parkBrake = true;
};

class CCarModel {
public:
    // The camera's picture shows on this video plane (above the planes of
    // the unit's own videos).
    static constexpr int kCameraPlane = 7;

    // The peers the car drives; they must outlive it.
    CCarModel(CMicom& micom, CConnectionStatus& connection);
    // The camera's picture goes with the car.
    ~CCarModel();
    CCarModel(const CCarModel&) = delete;
    CCarModel& operator=(const CCarModel&) = delete;

    void SetAcc(bool on);
    void SetGear(Gear gear);
    void SetTailLamps(bool on);
    void SetParkBrake(bool applied);
    CarState State() const;

    // The scene's picture, 800 x 480 RGB565 rows.
    static std::vector<std::uint16_t> CameraPicture(CameraScene scene);
    // The rear camera's picture now (800 x 480 RGB565 rows) is what the
    // reverse gear shows from now on; null: the parking scene.
    void FollowRearCamera(std::function<std::vector<std::uint16_t>()> picture);
    // Shows the rear camera's picture again while the reverse gear is in
    // (a camera whose picture moves).
    void RefreshRearView();

    // The console verbs and status lines this peer answers; they stay while
    // the entries live (the peer must outlive them).
    [[nodiscard]] std::vector<CConsoleRegistry::CEntry> AddConsole(CConsoleRegistry& console);

private:
    CMicom& m_micom;
    CConnectionStatus& m_connection;
    mutable std::mutex m_lock;
    CarState m_state;
    std::function<std::vector<std::uint16_t>()> m_rearPicture;
    std::vector<std::uint16_t> RearPicture() const; // m_lock held
};

} // namespace sim

/*
 * Keeps the car's state under one lock and passes each change to the peer that carries it: the
 * micom for ACC, gear and lamps, the connection status for the park brake, and the screen's camera
 * plane for the reverse picture. State is written under the lock and the peers are called after it
 * is released, except in RefreshRearView, which places the plane while holding it. The rear
 * picture comes from the followed callback when it gives a full-screen frame, and from the parking
 * scene otherwise.
 */
#include "sim/car/CarModel.h"

#include "platform/gfx/Screen.h"

namespace sim {
namespace {

// Packs 8-bit channels into 5-6-5 bits by dropping their low bits, e.g. (200, 100, 50) gives
// 25<<11 | 25<<5 | 6 = 52006.
std::uint16_t Rgb565(int r, int g, int b)
{
    return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

} // namespace

CCarModel::CCarModel(CMicom& micom, CConnectionStatus& connection) : m_micom(micom), m_connection(connection)
{
    // Sends the starting park brake (applied) so the park word matches the car from the start.
    m_connection.SetParked(m_state.parkBrake);
}

CCarModel::~CCarModel()
{
    // Only reverse leaves the plane up, since SetGear removes it for every other gear.
    if (m_state.gear == Gear::Reverse)
        platform::Screen::Get().RemoveVideoPlane(kCameraPlane);
}

void CCarModel::SetAcc(bool on)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_state.acc = on;
    }
    m_micom.SetAcc(on);
}

void CCarModel::SetGear(Gear gear)
{
    std::vector<std::uint16_t> picture;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_state.gear = gear;
        // RearPicture needs m_lock held, so the picture is taken inside the lock and the plane is
        // placed after it is released.
        if (gear == Gear::Reverse)
            picture = RearPicture();
    }
    // The picture is there before the unit hears of the gear.
    if (gear == Gear::Reverse) {
        platform::Screen::Get().SetVideoPlane(kCameraPlane, RECT{0, 0, platform::kScreenWidth, platform::kScreenHeight},
                                              picture.data(), platform::kScreenWidth);
    } else {
        platform::Screen::Get().RemoveVideoPlane(kCameraPlane);
    }
    m_micom.SetReverseGear(gear == Gear::Reverse);
}

void CCarModel::SetTailLamps(bool on)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_state.tailLamps = on;
    }
    m_micom.SetTailLamp(on);
}

void CCarModel::SetParkBrake(bool applied)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_state.parkBrake = applied;
    }
    m_connection.SetParked(applied);
}

CarState CCarModel::State() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_state;
}

std::vector<std::uint16_t> CCarModel::CameraPicture(CameraScene scene)
{
    // Drawn at time 0, so a moving scene gives its first frame as a still.
    const std::vector<std::uint32_t> rgb = DrawCameraScene(scene, 0, platform::kScreenWidth, platform::kScreenHeight);
    std::vector<std::uint16_t> pixels(rgb.size());
    for (std::size_t i = 0; i < rgb.size(); ++i)
        pixels[i] = Rgb565(static_cast<int>(rgb[i] >> 16 & 0xFF), static_cast<int>(rgb[i] >> 8 & 0xFF),
                           static_cast<int>(rgb[i] & 0xFF));
    return pixels;
}

void CCarModel::FollowRearCamera(std::function<std::vector<std::uint16_t>()> picture)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_rearPicture = std::move(picture);
}

void CCarModel::RefreshRearView()
{
    std::vector<std::uint16_t> picture;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_state.gear != Gear::Reverse)
            return;
        picture = RearPicture();
        // Placed under the lock, so that a gear change cannot come between.
        platform::Screen::Get().SetVideoPlane(kCameraPlane, RECT{0, 0, platform::kScreenWidth, platform::kScreenHeight},
                                              picture.data(), platform::kScreenWidth);
    }
}

std::vector<std::uint16_t> CCarModel::RearPicture() const
{
    std::vector<std::uint16_t> picture;
    // The callback runs with m_lock held, so it must not call this model's locking methods, as a
    // std::mutex is not recursive.
    if (m_rearPicture)
        picture = m_rearPicture();
    // An empty or wrongly sized frame from the callback falls back to the parking scene, so the
    // plane always gets a full-screen picture.
    if (picture.size() != static_cast<std::size_t>(platform::kScreenWidth) * platform::kScreenHeight)
        picture = CameraPicture(CameraScene::Parking);
    return picture;
}

} // namespace sim

namespace sim {

std::vector<CConsoleRegistry::CEntry> CCarModel::AddConsole(CConsoleRegistry& console)
{
    std::vector<CConsoleRegistry::CEntry> entries;
    entries.push_back(console.AddVerb(BoardVerb("acc", [this](const BoardCommand& command) {
        SetAcc(command.on);
        return std::string("OK");
    })));
    // The on flag picks reverse and off picks drive.
    entries.push_back(console.AddVerb(BoardVerb("reverse", [this](const BoardCommand& command) {
        SetGear(command.on ? Gear::Reverse : Gear::Drive);
        return std::string("OK");
    })));
    entries.push_back(console.AddVerb(BoardVerb("tail", [this](const BoardCommand& command) {
        SetTailLamps(command.on);
        return std::string("OK");
    })));
    entries.push_back(console.AddVerb(BoardVerb("park", [this](const BoardCommand& command) {
        SetParkBrake(command.on);
        return std::string("OK");
    })));
    // What the unit is told, as the peers carry it: the micom's status word
    // and the connection status's park word.
    entries.push_back(console.AddStatus([this] {
        // Read back from the peers rather than from m_state, so the lines show what was passed on
        // to the unit.
        const DWORD status = m_micom.Status();
        const auto bit = [status](MicomStatusBit which) { return (status & static_cast<DWORD>(which)) != 0; };
        return std::string("acc ") + (bit(MicomStatusBit::Acc) ? "on" : "off") + "\n" + "gear "
            + (bit(MicomStatusBit::RearCamera) ? "reverse" : "drive") + "\n" + "tail "
            + (bit(MicomStatusBit::TailLamp) ? "on" : "off") + "\n" + "park "
            + (m_connection.Word(ConnectionWord::Park) != 0 ? "on" : "off") + "\n";
    }));
    return entries;
}

} // namespace sim

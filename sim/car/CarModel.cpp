#include "sim/car/CarModel.h"

#include "platform/gfx/Screen.h"

namespace sim {
namespace {

std::uint16_t Rgb565(int r, int g, int b)
{
    return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// What the camera sees: a wall above a parking bay's asphalt with its white
// bay lines running away from the car.
std::vector<std::uint16_t> ParkingBay()
{
    constexpr int kWidth = platform::kScreenWidth, kHeight = platform::kScreenHeight, kHorizon = 170;
    std::vector<std::uint16_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint16_t colour;
            if (y < kHorizon) {
                colour = Rgb565(150 - y / 4, 140 - y / 4, 125 - y / 4); // the wall, darker towards the ground
            } else {
                const int depth = y - kHorizon; // 0 at the horizon
                const int shade = 70 + depth * 50 / (kHeight - kHorizon);
                // The bay lines widen and part towards the car.
                const int half = 160 + depth * 3 / 2, width = 3 + depth / 25;
                const int left = kWidth / 2 - half, right = kWidth / 2 + half;
                const bool line = (x >= left - width && x < left) || (x >= right && x < right + width);
                colour = line ? Rgb565(235, 235, 225) : Rgb565(shade, shade, shade + 4);
            }
            pixels[static_cast<std::size_t>(y) * kWidth + x] = colour;
        }
    }
    return pixels;
}

} // namespace

CCarModel::CCarModel(CMicom& micom, CConnectionStatus& connection) : m_micom(micom), m_connection(connection)
{
    m_connection.SetParked(m_state.parkBrake);
}

CCarModel::~CCarModel()
{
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
    CameraScene scene;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_state.gear = gear;
        scene = m_state.scene;
    }
    // The picture is there before the unit hears of the gear.
    if (gear == Gear::Reverse) {
        const std::vector<std::uint16_t> picture = CameraPicture(scene);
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
    switch (scene) {
    case CameraScene::ParkingBay:
        break;
    }
    return ParkingBay();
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

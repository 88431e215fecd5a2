// Installing a part of the board: a device under its driver name, a serial
// peer under its port, a program under its path, the display's escapes.
// An installation is held by the shared pointer Install returns: when the
// last copy of it goes, the part is removed again, unless something newer
// took its place meanwhile (a later installation under the same name is
// never removed by an older one going). A test that keeps the pointer in its
// fixture therefore leaves the platform as it found it, whatever order the
// tests run in.
#pragma once

#include "platform/base/Types.h"
#include "platform/io/Device.h"
#include "platform/io/Serial.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace sim {

// One name taken on the platform. Removes the registration when it goes,
// if it is still the one under the name.
class CInstallation {
public:
    // install: registers now; remove: takes the registration away again.
    CInstallation(std::string name, const std::function<void()>& install, std::function<void()> remove);
    ~CInstallation();
    CInstallation(const CInstallation&) = delete;
    CInstallation& operator=(const CInstallation&) = delete;

    // Whether this installation is the one under its name now.
    bool IsCurrent() const;

    // Forgets any installation under the name (its holder no longer
    // removes anything): for code that removes a part by name.
    static void Forget(const std::string& name);

private:
    std::string m_name;
    std::function<void()> m_remove;
};

// The part, registered by install and removed by remove when the last copy
// of the returned pointer goes.
template <class T>
[[nodiscard]] std::shared_ptr<T> Installed(std::shared_ptr<T> part, std::string name,
                                           const std::function<void()>& install, std::function<void()> remove)
{
    struct Holder {
        Holder(std::shared_ptr<T> held, std::string name, const std::function<void()>& install,
               std::function<void()> remove)
            : part(std::move(held)), installation(std::move(name), install, std::move(remove))
        {
        }
        std::shared_ptr<T> part;
        CInstallation installation;
    };
    T* raw = part.get();
    auto holder = std::make_shared<Holder>(std::move(part), std::move(name), install, std::move(remove));
    return std::shared_ptr<T>(holder, raw);
}

// The installation's name of a driver or port name.
std::string DeviceSlot(LPCWSTR name);

// A device under its driver name ("NEC1:").
template <class T> [[nodiscard]] std::shared_ptr<T> InstallDevice(std::shared_ptr<T> device, LPCWSTR name)
{
    std::u16string driver(name);
    platform::Device* base = device.get();
    std::shared_ptr<platform::Device> registered(device, base);
    return Installed<T>(
        std::move(device), DeviceSlot(name), [&] { platform::RegisterDevice(driver.c_str(), registered); },
        [driver] { platform::UnregisterDevice(driver.c_str()); });
}

// A serial peer under its port ("COM3:").
template <class T> [[nodiscard]] std::shared_ptr<T> InstallSerialPeer(std::shared_ptr<T> peer, LPCWSTR port)
{
    std::u16string name(port);
    std::shared_ptr<platform::SerialPeer> registered(peer, static_cast<platform::SerialPeer*>(peer.get()));
    return Installed<T>(
        std::move(peer), DeviceSlot(port), [&] { platform::RegisterSerialPeer(name.c_str(), registered); },
        [name] { platform::RegisterSerialPeer(name.c_str(), nullptr); });
}

// Removes whatever is under the driver or port name now.
void UninstallDevice(LPCWSTR name);
void UninstallSerialPeer(LPCWSTR port);

} // namespace sim

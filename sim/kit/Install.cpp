/*
 * Keeps a process-wide map from each installation name to the CInstallation that last registered
 * under it, guarded by one mutex. The constructor runs install and then claims the name. The
 * destructor runs remove only while this object still owns the name, and Forget drops the owner so
 * that its later destruction removes nothing.
 */
#include "sim/kit/Install.h"

#include "platform/base/Text.h"

#include <map>
#include <mutex>

namespace sim {
namespace {

std::mutex g_lock;
std::map<std::string, const CInstallation*> g_current; // by name

} // namespace

CInstallation::CInstallation(std::string name, const std::function<void()>& install, std::function<void()> remove)
    : m_name(std::move(name)), m_remove(std::move(remove))
{
    // Registration comes before the name is claimed, so if install throws, the object is never
    // built and the map is left untouched.
    install();
    std::lock_guard<std::mutex> guard(g_lock);
    g_current[m_name] = this;
}

CInstallation::~CInstallation()
{
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto it = g_current.find(m_name);
        // Either a newer installation took the name or Forget dropped it, and then this one leaves
        // the platform alone.
        if (it == g_current.end() || it->second != this)
            return;
        g_current.erase(it);
    }
    m_remove();
}

bool CInstallation::IsCurrent() const
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_current.find(m_name);
    return it != g_current.end() && it->second == this;
}

void CInstallation::Forget(const std::string& name)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_current.erase(name);
}

std::string DeviceSlot(LPCWSTR name)
{
    return "device " + platform::ToUtf8(std::u16string(name));
}

void UninstallDevice(LPCWSTR name)
{
    CInstallation::Forget(DeviceSlot(name));
    platform::UnregisterDevice(name);
}

void UninstallSerialPeer(LPCWSTR port)
{
    CInstallation::Forget(DeviceSlot(port));
    platform::RegisterSerialPeer(port, nullptr);
}

} // namespace sim

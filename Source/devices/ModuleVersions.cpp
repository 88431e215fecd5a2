#include "Source/devices/ModuleVersions.h"

#include <mutex>
#include <string>

namespace {

std::mutex g_lock;
std::u16string g_texts[2];

std::u16string& Slot(ModuleText module)
{
    return g_texts[module == ModuleText::Dmb ? 0 : 1];
}

} // namespace

void SetModuleVersionText(ModuleText module, const WCHAR* text)
{
    std::lock_guard hold(g_lock);
    Slot(module) = text ? text : u"";
}

IxString ModuleVersionText(ModuleText module)
{
    std::lock_guard hold(g_lock);
    return IxString(Slot(module).c_str());
}

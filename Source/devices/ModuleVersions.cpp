#include "Source/devices/ModuleVersions.h"

#include "Lib_cpp/core/Lock.h"

#include <string>

namespace {

// Bridges set the texts from their threads while screens read them.
IxLock& TextLock()
{
    static IxLock* lock = new IxLock;
    return *lock;
}

std::u16string g_texts[2];

std::u16string& Slot(ModuleText module)
{
    return g_texts[module == ModuleText::Dmb ? 0 : 1];
}

} // namespace

void SetModuleVersionText(ModuleText module, const WCHAR* text)
{
    IxLockGuard hold(TextLock());
    Slot(module) = text ? text : u"";
}

IxString ModuleVersionText(ModuleText module)
{
    IxLockGuard hold(TextLock());
    return IxString(Slot(module).c_str());
}

// The modules' version texts, application-wide: each module's device link
// fills its own when the module reports its version (on the link's worker
// thread), and the system information page shows them. Empty until then.
#pragma once

#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"

enum class ModuleText { Dmb, Bluetooth };

// text null empties the module's text.
void SetModuleVersionText(ModuleText module, const WCHAR* text);
IxString ModuleVersionText(ModuleText module);

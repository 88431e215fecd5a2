// The flags a screen asks the model center for a source model's source
// with: its video (in the model's layout, or taken over), and its audio
// unless the model has none of its own.
#pragma once

#include "platform/base/Types.h"

class IxSourceModel;

DWORD SourceRequestFlags(const IxSourceModel* model);

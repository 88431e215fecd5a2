// How a screen asks the model center for a model's source: the flags of a
// source model's request (its video, in the model's layout or taken over,
// and its audio unless the model has none of its own), and the request and
// release themselves.
#pragma once

#include "platform/base/Types.h"

class IxModel;
class IxSourceModel;

DWORD SourceRequestFlags(const IxSourceModel* model);

// Asks the model center for the model's routes of flags on the zone;
// nothing without a center or a model.
void RequestCenterSource(IxModel* model, DWORD flags, int zone);
// Gives the model's routes of flags on the zone back to the model center;
// nothing without a center or a model.
void ReleaseCenterSource(IxModel* model, DWORD flags, int zone);

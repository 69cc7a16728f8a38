#include "sound/SpaceReverb.h"

namespace velk
{

void SpaceReverb::prepare (double) { prepared = true; }
void SpaceReverb::reset() {}
void SpaceReverb::process (const float*, const float*, float*, float*, int, const Params&) {}

} // namespace velk

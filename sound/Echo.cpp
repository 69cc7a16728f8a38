#include "sound/Echo.h"

namespace velk::morvast
{

void Echo::prepare (double) { prepared = true; }
void Echo::process (const float*, const float*, float*, float*, int, const Params&) {}

} // namespace velk::morvast

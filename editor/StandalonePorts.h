#pragma once

#include <functional>

namespace velk::morvast
{

// The standalone application's audio and MIDI device dialog: a function that opens it while the
// standalone wrapper's holder exists, or an empty one (a plug-in host, a test program).
std::function<void()> standalonePortsDialog();

} // namespace velk::morvast

#pragma once

#include <functional>

namespace velk::morvast
{

// When the standalone's X display goes away (the X server ends, a forwarded display drops), Xlib ends the
// process from inside the call that found the connection gone: no quit, no shutdown, nothing written.
// From then on, `keep` is called first, on the message thread, while the window and the processor still
// exist; the framework's own handler still runs after it. Installed once the window shows (the framework
// installs its handler when it opens the display). Does nothing where there is no X display.
void keepOnLostDisplay (std::function<void()> keep);

} // namespace velk::morvast

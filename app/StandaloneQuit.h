#pragma once

namespace velk::morvast
{

// In the standalone application, a termination request (SIGTERM, as a session manager or `kill` sends),
// a hang-up (SIGHUP: the terminal it was started from closed, an ssh connection dropped) and Ctrl+C
// quit the way closing the window does: the application's own quit path saves the sound into its
// session before it leaves. Installed once per process by the application, from the message thread;
// does nothing inside a plug-in host or a test program.
void quitCleanlyOnTermination();

} // namespace velk::morvast

#pragma once

namespace velk::morvast
{

// In the standalone application, a termination request (SIGTERM, as a session manager or `kill` sends)
// quits the way closing the window does: the application's own quit path saves the sound into its
// settings before it leaves. Installed once per process, from the message thread; does nothing inside
// a plug-in host or a test program.
void quitCleanlyOnTermination();

} // namespace velk::morvast

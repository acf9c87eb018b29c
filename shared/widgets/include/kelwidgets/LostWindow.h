#pragma once
// A window of the program whose native window another X client destroyed
// (a window tool, a script) is closed as its window manager's close button
// would close it. Without this the toolkit keeps such a window "shown": a
// modal one that nobody can see any more blocks every other window of the
// program, its menus included, until the program ends.
//
// The close goes through the window's own close handling (a dialog is
// rejected, a progress window cancels its run); a window that refuses it is
// hidden, since there is nothing left on the screen to answer with. Shown
// again later, the window gets a native window anew.
//
// Only the X11 platform reports such a destruction; elsewhere nothing
// happens.

#include <cstdint>

class QObject;

namespace kel {

// Watches every top-level window of the application while owner lives
// (owner: the main window of the program).
void CloseWindowsDestroyedElsewhere(QObject& owner);

// The X11 event a destruction arrives as (DestroyNotify, its wire layout),
// so that a test can deliver one through the event dispatcher as the
// platform does.
struct TX11DestroyNotify {
    uint8_t responseType = 17; // DestroyNotify
    uint8_t pad0 = 0;
    uint16_t sequence = 0;
    uint32_t event = 0;  // the window whose structure is watched
    uint32_t window = 0; // the window destroyed
    uint8_t pad[20] = {};
};

} // namespace kel

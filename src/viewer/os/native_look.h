// How the window looks on each system, one implementation per system (native_look_posix.cpp,
// native_look_win32.cpp), chosen by CMake. On Windows the program is one of Windows' own: its
// native style draws the menus, boxes and scroll bars, and File, Open shows Windows' file dialog
// (Quick access, recent places, network drives). Elsewhere Qt's Fusion style and Qt's own file
// dialog, the same on every desktop.
#pragma once

#include <QString>

namespace qel::os {

// The name of the style to create (QStyleFactory), once the application exists; Fusion when that
// one is missing.
[[nodiscard]] QString NativeStyleName();

// Whether the open dialog is the system's own, when the platform offers one (Qt's offscreen
// platform, which the tests use, has none, so they meet Qt's dialog everywhere).
[[nodiscard]] bool UseSystemFileDialog();

} // namespace qel::os

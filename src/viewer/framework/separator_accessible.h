// Tool-bar separators as assistive technology meets them: as separators, and shown only when they
// have room on the screen. Qt reports a tool-bar separator as a plain widget that is shown
// whatever room the bar gives it; in the window's thin tool bar (2 pixels high, less the bar's
// margins) a separator gets none and would claim to be on the screen with a negative height.
#pragma once

namespace qel::framework {

// Makes QAccessible give every tool-bar separator this interface; later calls change nothing.
void InstallToolBarSeparatorAccessibility();

} // namespace qel::framework

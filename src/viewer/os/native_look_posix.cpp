#include "os/native_look.h"

namespace qel::os {

QString NativeStyleName() {
    // Qt's own style, so that the window looks and measures the same on every desktop.
    return QStringLiteral("Fusion");
}

bool UseSystemFileDialog() {
    // Qt's dialog with its filter proxy, which matches patterns as Windows does (case-insensitive,
    // "*.*" for every name); the desktops' own dialogs would not.
    return false;
}

} // namespace qel::os

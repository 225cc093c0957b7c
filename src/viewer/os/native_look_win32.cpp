#include "os/native_look.h"

#include <QGuiApplication>

namespace qel::os {

QString NativeStyleName() {
    // Windows' own look draws with Windows' theme engine, which only Qt's windows platform has; on
    // the offscreen platform (the tests) the window keeps Fusion and measures as on Linux.
    return QGuiApplication::platformName() == u"windows" ? QStringLiteral("windowsvista")
                                                         : QStringLiteral("Fusion");
}

bool UseSystemFileDialog() {
    // Windows' dialog matches the filter's patterns without regard to case, "*.*" every name.
    return true;
}

} // namespace qel::os

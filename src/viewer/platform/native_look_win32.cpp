#include "native_look.h"

namespace qel::platform {

QString NativeStyleName() {
    return QStringLiteral("windowsvista");
}

bool UseSystemFileDialog() {
    // Windows' dialog matches the filter's patterns without regard to case, "*.*" every name.
    return true;
}

} // namespace qel::platform

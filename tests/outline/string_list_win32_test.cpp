#include "string_list_system_test.h"

namespace qel::test {

std::vector<std::string> SystemUnopenablePaths(const TempDir& /*dir*/) {
    // Devices: NUL reads as empty and CON waits for typing; neither is a settings file.
    return {"NUL", "CON", "\\\\.\\NUL"};
}

} // namespace qel::test

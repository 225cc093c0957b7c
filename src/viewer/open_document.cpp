#include "open_document.h"

#include <utility>

namespace qel::viewer {

TOpenDocument::TOpenDocument(const qel::platform::TTreeNodesModel& outline, BuildOutline build)
    : outline_(outline), build_(std::move(build)) {}

void TOpenDocument::Load(const std::string& fileName) {
    qel::TStringList lines;
    lines.LoadFromFile(fileName);
    // Copied before anything changes, so that a failure to copy changes nothing.
    std::string name = fileName;
    fileName_ = std::move(name);
    content_ = lines.SharedContent();
    build_(lines);
}

void TOpenDocument::Reload() {
    if (!IsOpen())
        return;
    // Load replaces the name while it reads it.
    const std::string fileName = fileName_;
    Load(fileName);
}

} // namespace qel::viewer

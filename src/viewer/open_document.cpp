/*
 * Holds what is open and tells its listeners of each new outline. Load reads the file into a
 * string list, and only once that read succeeded takes the name and the shared content, then
 * builds. Build swaps the outline in two steps through Replace, which calls the listeners in the
 * order they were added.
 */
#include "open_document.h"

#include "outline_builder.h"

#include <utility>

namespace qel::viewer {

// Starts with an empty outline so that Outline() can dereference before any load.
TOpenDocument::TOpenDocument() : outline_(std::make_shared<const qel::TTreeNodes>()) {}

void TOpenDocument::Listen(Listener listener) {
    listeners_.push_back(std::move(listener));
}

void TOpenDocument::Load(const std::string& fileName) {
    qel::TStringList lines;
    lines.LoadFromFile(fileName);
    // Copied before anything changes, so that a failure to copy changes nothing.
    std::string name = fileName;
    fileName_ = std::move(name);
    content_ = lines.SharedContent();
    Build(lines);
}

void TOpenDocument::Reload() {
    if (!IsOpen())
        return;
    // Load replaces the name while it reads it.
    const std::string fileName = fileName_;
    Load(fileName);
}

void TOpenDocument::Build(qel::TStringList& lines) {
    Replace(std::make_shared<const qel::TTreeNodes>(), true);
    auto outline = std::make_shared<qel::TTreeNodes>();
    try {
        qel::BuildOutline(lines, *outline);
    } catch (...) {
        Replace(std::move(outline), false);
        throw;
    }
    Replace(std::move(outline), true);
}

void TOpenDocument::Replace(std::shared_ptr<const qel::TTreeNodes> outline, bool complete) {
    // Stored before the listeners run, so a listener that reads Outline() sees the outline it is
    // given.
    outline_ = std::move(outline);
    for (const Listener& listener : listeners_)
        listener(outline_, complete);
}

} // namespace qel::viewer

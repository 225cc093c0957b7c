// What the window has open: the name of the file as it was given (its bytes, in the file
// system's encoding), its content and its outline, which the outline view's model holds and
// shows. Every way of opening a file (File, Open, the command line, a drop) and Reload go through
// Load, the one load path.
#pragma once

#include "content.h"
#include "platform/tree_nodes_model.h"
#include "string_list.h"
#include "tree_nodes.h"

#include <functional>
#include <memory>
#include <string>

namespace qel::viewer {

class TOpenDocument {
public:
    // Makes the outline of a line list in the model, removing from it the lines that became items.
    using BuildOutline = std::function<void(qel::TStringList&)>;

    TOpenDocument(const qel::platform::TTreeNodesModel& outline, BuildOutline build);

    // False until a file was read.
    [[nodiscard]] bool IsOpen() const noexcept { return content_ != nullptr; }
    // Empty while nothing is open.
    [[nodiscard]] const std::string& FileName() const noexcept { return fileName_; }
    [[nodiscard]] const std::shared_ptr<const qel::Content>& Content() const noexcept {
        return content_;
    }
    [[nodiscard]] const qel::TTreeNodes& Outline() const noexcept { return outline_.Items(); }

    // Reads the file and builds its outline. When the file cannot be read (EFOpenError,
    // EOutOfMemory) the document and the outline stay as they were. Once it was read, the
    // document names it, also when the build then fails part-way: the outline shows what was
    // built of that file.
    void Load(const std::string& fileName);
    // Loads the file opened last again; does nothing while nothing is open.
    void Reload();

private:
    const qel::platform::TTreeNodesModel& outline_;
    BuildOutline build_;
    std::string fileName_;
    std::shared_ptr<const qel::Content> content_;
};

} // namespace qel::viewer

// What the window has open: the name of the file as it was given (its bytes, in the file
// system's encoding), its content and its outline, which the document builds and holds and its
// listeners show. Every way of opening a file (File, Open, the command line, a drop) and Reload
// go through Load, the one load path.
#pragma once

#include "content.h"
#include "string_list.h"
#include "tree_nodes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qel::viewer {

class TOpenDocument {
public:
    // Told each time the outline is replaced: first by an empty one, once the file was read, so
    // that the outline shown so far can go before the new one takes its memory; then by the new
    // outline, with complete false when its build failed part-way (the outline then holds what
    // was built, and the error passes on after the listeners were told).
    using Listener =
        std::function<void(const std::shared_ptr<const qel::TTreeNodes>& outline, bool complete)>;

    TOpenDocument();

    void Listen(Listener listener);

    // False until a file was read.
    [[nodiscard]] bool IsOpen() const noexcept { return content_ != nullptr; }
    // Empty while nothing is open.
    [[nodiscard]] const std::string& FileName() const noexcept { return fileName_; }
    [[nodiscard]] const std::shared_ptr<const qel::Content>& Content() const noexcept {
        return content_;
    }
    [[nodiscard]] const qel::TTreeNodes& Outline() const noexcept { return *outline_; }
    // The outline, for one who keeps it beyond the next load (a comparison).
    [[nodiscard]] const std::shared_ptr<const qel::TTreeNodes>& SharedOutline() const noexcept {
        return outline_;
    }

    // Reads the file and builds its outline. When the file cannot be read (EFOpenError,
    // EOutOfMemory) the document and the outline stay as they were. Once it was read, the
    // document names it, also when the build then fails part-way: the outline holds what was
    // built of that file.
    void Load(const std::string& fileName);
    // Loads the file opened last again; does nothing while nothing is open.
    void Reload();
    // Replaces the outline with the outline of lines, removing from lines the lines that became
    // items, as Load does once it has read a file; the name and the content stay.
    void Build(qel::TStringList& lines);

private:
    void Replace(std::shared_ptr<const qel::TTreeNodes> outline, bool complete);

    std::vector<Listener> listeners_;
    std::string fileName_;
    std::shared_ptr<const qel::Content> content_;
    std::shared_ptr<const qel::TTreeNodes> outline_;
};

} // namespace qel::viewer

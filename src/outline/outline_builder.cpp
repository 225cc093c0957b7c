#include "outline_builder.h"

#include "nesting_engine.h"
#include "settings_line.h"

#include <optional>

namespace qel {

namespace {

// One build: the line list, the outline and the read position, shared by its steps.
class OutlineBuild {
public:
    OutlineBuild(TStringList& lines, TTreeNodes& nodes) noexcept : lines_(lines), nodes_(nodes) {}

    void Run();

private:
    // Moves the read position to the next key line and reads it into key; false at the end of the
    // list. (An out parameter rather than an optional: this runs once per line, and compilers pass
    // an optional through memory.)
    bool FindKeyLine(KeyLine& key);
    // Adds the items below root, each where the nesting engine places it, until a key line ends
    // the outline or the list is exhausted.
    void AddLevelItems(TTreeNode root);

    TStringList& lines_;
    TTreeNodes& nodes_;
    NestingEngine nesting_;
    std::size_t readPos_ = 0;
};

void OutlineBuild::Run() {
    if (nodes_.Count() != 0)
        nodes_.Clear();
    nodes_.ShareContent(lines_.SharedContent());
    readPos_ = 0;
    KeyLine first{};
    if (!FindKeyLine(first))
        return;
    static_cast<void>(nesting_.Place(first.level)); // the root, whatever its level number
    const TTreeNode root = nodes_.Add(first.caption);
    lines_.Delete(readPos_);
    AddLevelItems(root);
}

bool OutlineBuild::FindKeyLine(KeyLine& key) {
    for (; readPos_ < lines_.Count(); ++readPos_) {
        if (const std::optional<KeyLine> found = ReadKeyLine(lines_.Strings(readPos_))) {
            // Field by field, the caption rebuilt from its parts: a copy of the record, or of the
            // view, reads back in one wider load what was just stored in parts, which processors
            // do not forward.
            const auto& [level, caption] = *found;
            key.level = level;
            key.caption = {caption.data(), caption.size()};
            return true;
        }
    }
    return false;
}

void OutlineBuild::AddLevelItems(TTreeNode root) {
    // The parent of an item at depth d is the last item placed at depth d - 1 (pre-order is file
    // order), found by climbing from the last item placed; every step climbs past an item that
    // was added once, so the climbing costs O(1) per item over the whole build.
    TTreeNode last = root;
    std::size_t lastDepth = 0;
    KeyLine line{};
    while (FindKeyLine(line)) {
        const std::size_t depth = nesting_.Place(line.level);
        if (depth == NestingEngine::kEnds)
            return; // the line ends the outline and stays in the list
        TTreeNode parent = last;
        for (std::size_t d = lastDepth; d >= depth; --d)
            parent = nodes_.Parent(parent);
        last = nodes_.AddChild(parent, line.caption);
        lastDepth = depth;
        lines_.Delete(readPos_);
    }
}

} // namespace

void BuildOutline(TStringList& lines, TTreeNodes& nodes) {
    OutlineBuild(lines, nodes).Run();
}

} // namespace qel

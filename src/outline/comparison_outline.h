// The comparison of two outlines as an outline of its own, for a view that shows outlines: the
// merged outline of a TOutlineDiff as a TTreeNodes, whose item numbers are the merged outline's
// (pre-order), so that each item's mark (DiffState, holds changes, old caption) is read by the
// same number. Each item's caption is the one TOutlineDiff::Caption gives (the new one, or the
// old one of a removed item), copied into a content of the comparison's own, so that searching
// and measuring the outline work as on one file's; the old caption of a changed item is read from
// the old outline, which the comparison keeps alive.
#pragma once

#include "outline_diff.h"
#include "tree_nodes.h"

#include <cstddef>
#include <memory>
#include <string_view>

namespace qel {

class TComparisonOutline {
public:
    // Compares oldOutline with newOutline. Throws EOutOfMemory when memory runs out.
    TComparisonOutline(std::shared_ptr<const TTreeNodes> oldOutline,
                       std::shared_ptr<const TTreeNodes> newOutline);

    TComparisonOutline(const TComparisonOutline&) = delete;
    TComparisonOutline& operator=(const TComparisonOutline&) = delete;

    // The merged outline.
    [[nodiscard]] const std::shared_ptr<const TTreeNodes>& Nodes() const noexcept { return nodes_; }
    [[nodiscard]] const TOutlineDiff& Diff() const noexcept { return diff_; }

    [[nodiscard]] DiffState State(TTreeNode node) const noexcept { return diff_.At(node).state; }
    [[nodiscard]] bool HoldsChanges(TTreeNode node) const noexcept {
        return diff_.At(node).holdsChanges;
    }
    // What a changed item was changed from; empty for any other.
    [[nodiscard]] std::string_view ChangedFrom(TTreeNode node) const noexcept {
        return State(node) == DiffState::Changed ? diff_.OldCaption(node) : std::string_view();
    }

private:
    std::shared_ptr<const TTreeNodes> old_;
    std::shared_ptr<const TTreeNodes> new_;
    TOutlineDiff diff_;
    std::shared_ptr<const TTreeNodes> nodes_;
};

} // namespace qel

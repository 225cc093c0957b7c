/*
 * Builds the comparison's merged outline: MergedCaptions copies every item's caption, in item
 * order, into one Content, and the constructor walks the items in that same order, cutting each
 * caption back out by a running offset and adding it as a root or under its parent's number.
 */
#include "comparison_outline.h"

#include "errors.h"

#include <cstring>

namespace qel {

namespace {

std::shared_ptr<const Content> MergedCaptions(const TOutlineDiff& diff) {
    std::size_t size = 0;
    for (TDiffItem item = 0; item < diff.Count(); ++item)
        size += diff.Caption(item).size();
    if (size > Content::kMaxSize)
        throw EOutOfMemory();
    return TranslateAllocationFailure([&] {
        auto bytes = std::make_unique_for_overwrite<char[]>(size);
        char* to = bytes.get();
        for (TDiffItem item = 0; item < diff.Count(); ++item) {
            const std::string_view caption = diff.Caption(item);
            // An empty caption's data may be null, which memcpy must not be given even for zero
            // bytes.
            if (!caption.empty())
                std::memcpy(to, caption.data(), caption.size());
            to += caption.size();
        }
        return std::make_shared<const Content>(std::move(bytes), size);
    });
}

} // namespace

TComparisonOutline::TComparisonOutline(std::shared_ptr<const TTreeNodes> oldOutline,
                                       std::shared_ptr<const TTreeNodes> newOutline)
    : old_(std::move(oldOutline)), new_(std::move(newOutline)), diff_(*old_, *new_) {
    std::shared_ptr<const Content> content = MergedCaptions(diff_);
    const char* next = content->Bytes().data();
    auto merged = TranslateAllocationFailure([] { return std::make_shared<TTreeNodes>(); });
    // Handed to the merged outline before any caption is added, since every caption added below is
    // a view into these bytes.
    merged->ShareContent(std::move(content));
    // In pre-order a parent comes before its children, so each item gets its merged number.
    for (TDiffItem item = 0; item < diff_.Count(); ++item) {
        const std::size_t size = diff_.Caption(item).size();
        const std::string_view caption(next, size);
        next += size;
        const TDiffItem parent = diff_.At(item).parent;
        if (parent == kNoDiffItem)
            merged->Add(caption);
        else
            merged->AddChild(parent, caption);
    }
    nodes_ = std::move(merged);
}

} // namespace qel

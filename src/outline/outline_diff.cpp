#include "outline_diff.h"

#include "errors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace qel {

namespace {

constexpr std::uint32_t kNoId = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t kUnmatched = std::numeric_limits<std::uint32_t>::max();

// A removed item is compared for a rename with at most this many added items that have children,
// the next ones after the last pair in its run, so that a long run of unrelated sections costs
// linear time rather than quadratic.
constexpr std::size_t kRenameCandidates = 16;

// The work space of an alignment of more children than this is given back once it is done: lists
// that long are rare, and what they took would otherwise stay for the rest of the comparison.
constexpr std::size_t kLargeList = std::size_t{1} << 16;

// Empties v and lets go of its memory.
template <typename T> void Release(std::vector<T>& v) noexcept {
    std::vector<T>().swap(v);
}

std::uint64_t HashCaption(std::string_view caption) noexcept {
    std::uint64_t hash = 0x9E3779B97F4A7C15u ^ caption.size();
    std::size_t i = 0;
    for (; i + 8 <= caption.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, caption.data() + i, 8);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDu;
        hash ^= hash >> 32;
    }
    std::uint64_t tail = 0;
    if (i < caption.size())
        std::memcpy(&tail, caption.data() + i, caption.size() - i);
    hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53u;
    return hash ^ (hash >> 29);
}

// A longest common subsequence of two lists of caption numbers by Myers' O(ND) algorithm in linear
// space (the middle snake, divide and conquer), with git's xdiff's cost bound: a split that has
// taken max(256, sqrt(M + N + 3)) edit steps without its two searches meeting gives up and splits
// at the point the searches got furthest, so that unrelated lists take about linear time. What it
// gives up: the subsequence found may be shorter than the longest one (items that could have
// matched are removed and added instead). Ranges waiting to be split are kept on a stack of their
// own, not on the call stack.
class SequenceAligner {
public:
    // Sets changedA[i] (changedB[j]) to 1 for each item of a (b) outside the common subsequence
    // found and to 0 for each inside it; the items inside pair up in order.
    void Align(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
               std::vector<std::uint8_t>& changedA, std::vector<std::uint8_t>& changedB) {
        a_ = a;
        b_ = b;
        changedA.assign(a.size(), 0);
        changedB.assign(b.size(), 0);
        const auto lenA = static_cast<std::ptrdiff_t>(a.size());
        const auto lenB = static_cast<std::ptrdiff_t>(b.size());
        const std::size_t diagonals = a.size() + b.size() + 3;
        kv_.resize(2 * diagonals);
        kvdf_ = kv_.data() + lenB + 1;
        kvdb_ = kv_.data() + diagonals + lenB + 1;
        maxCost_ = std::max<std::ptrdiff_t>(
            256, static_cast<std::ptrdiff_t>(std::sqrt(static_cast<double>(diagonals))));
        ranges_.clear();
        ranges_.push_back({0, lenA, 0, lenB, false});
        while (!ranges_.empty()) {
            Range r = ranges_.back();
            ranges_.pop_back();
            while (r.off1 < r.lim1 && r.off2 < r.lim2 && a_[Index(r.off1)] == b_[Index(r.off2)]) {
                ++r.off1;
                ++r.off2;
            }
            while (r.off1 < r.lim1 && r.off2 < r.lim2 &&
                   a_[Index(r.lim1 - 1)] == b_[Index(r.lim2 - 1)]) {
                --r.lim1;
                --r.lim2;
            }
            if (r.off1 == r.lim1) {
                std::fill(changedB.begin() + r.off2, changedB.begin() + r.lim2, std::uint8_t{1});
            } else if (r.off2 == r.lim2) {
                std::fill(changedA.begin() + r.off1, changedA.begin() + r.lim1, std::uint8_t{1});
            } else {
                const SplitPoint split = Split(r);
                ranges_.push_back({r.off1, split.i1, r.off2, split.i2, split.minLow});
                ranges_.push_back({split.i1, r.lim1, split.i2, r.lim2, split.minHigh});
            }
        }
    }

    void ReleaseMemory() noexcept {
        Release(kv_);
        Release(ranges_);
    }

private:
    struct Range {
        std::ptrdiff_t off1, lim1, off2, lim2;
        bool needMinimal; // known to be cheap: no cost bound
    };
    struct SplitPoint {
        std::ptrdiff_t i1, i2;
        bool minLow, minHigh;
    };
    static constexpr std::ptrdiff_t kFar = std::numeric_limits<std::ptrdiff_t>::max();

    static std::size_t Index(std::ptrdiff_t i) noexcept { return static_cast<std::size_t>(i); }

    // Finds where a shortest edit script of the range crosses its middle, searching forward from
    // its start and backward from its end, diagonal by diagonal (d = i1 - i2), one edit step more
    // each round; or, past the cost bound, the furthest point either search reached.
    SplitPoint Split(const Range& r) noexcept {
        std::ptrdiff_t* const kvdf = kvdf_;
        std::ptrdiff_t* const kvdb = kvdb_;
        const std::ptrdiff_t dmin = r.off1 - r.lim2;
        const std::ptrdiff_t dmax = r.lim1 - r.off2;
        const std::ptrdiff_t fmid = r.off1 - r.off2;
        const std::ptrdiff_t bmid = r.lim1 - r.lim2;
        const bool odd = ((fmid - bmid) & 1) != 0;
        std::ptrdiff_t fmin = fmid, fmax = fmid, bmin = bmid, bmax = bmid;
        kvdf[fmid] = r.off1;
        kvdb[bmid] = r.lim1;
        for (std::ptrdiff_t cost = 1;; ++cost) {
            if (fmin > dmin)
                kvdf[--fmin - 1] = -1;
            else
                ++fmin;
            if (fmax < dmax)
                kvdf[++fmax + 1] = -1;
            else
                --fmax;
            for (std::ptrdiff_t d = fmax; d >= fmin; d -= 2) {
                std::ptrdiff_t i1 = kvdf[d - 1] >= kvdf[d + 1] ? kvdf[d - 1] + 1 : kvdf[d + 1];
                std::ptrdiff_t i2 = i1 - d;
                while (i1 < r.lim1 && i2 < r.lim2 && a_[Index(i1)] == b_[Index(i2)]) {
                    ++i1;
                    ++i2;
                }
                kvdf[d] = i1;
                if (odd && bmin <= d && d <= bmax && kvdb[d] <= i1)
                    return {i1, i2, true, true};
            }
            if (bmin > dmin)
                kvdb[--bmin - 1] = kFar;
            else
                ++bmin;
            if (bmax < dmax)
                kvdb[++bmax + 1] = kFar;
            else
                --bmax;
            for (std::ptrdiff_t d = bmax; d >= bmin; d -= 2) {
                std::ptrdiff_t i1 = kvdb[d - 1] < kvdb[d + 1] ? kvdb[d - 1] : kvdb[d + 1] - 1;
                std::ptrdiff_t i2 = i1 - d;
                while (i1 > r.off1 && i2 > r.off2 && a_[Index(i1 - 1)] == b_[Index(i2 - 1)]) {
                    --i1;
                    --i2;
                }
                kvdb[d] = i1;
                if (!odd && fmin <= d && d <= fmax && i1 <= kvdf[d])
                    return {i1, i2, true, true};
            }
            if (r.needMinimal || cost < maxCost_)
                continue;
            // Too costly: split where either search got furthest from where it started.
            std::ptrdiff_t fbest = -1, fbest1 = -1;
            for (std::ptrdiff_t d = fmax; d >= fmin; d -= 2) {
                std::ptrdiff_t i1 = std::min(kvdf[d], r.lim1);
                std::ptrdiff_t i2 = i1 - d;
                if (r.lim2 < i2) {
                    i1 = r.lim2 + d;
                    i2 = r.lim2;
                }
                if (fbest < i1 + i2) {
                    fbest = i1 + i2;
                    fbest1 = i1;
                }
            }
            std::ptrdiff_t bbest = kFar, bbest1 = kFar;
            for (std::ptrdiff_t d = bmax; d >= bmin; d -= 2) {
                std::ptrdiff_t i1 = std::max(r.off1, kvdb[d]);
                std::ptrdiff_t i2 = i1 - d;
                if (i2 < r.off2) {
                    i1 = r.off2 + d;
                    i2 = r.off2;
                }
                if (i1 + i2 < bbest) {
                    bbest = i1 + i2;
                    bbest1 = i1;
                }
            }
            if ((r.lim1 + r.lim2) - bbest < fbest - (r.off1 + r.off2))
                return {fbest1, fbest - fbest1, true, false};
            return {bbest1, bbest - bbest1, false, true};
        }
    }

    std::span<const std::uint32_t> a_, b_;
    std::vector<std::ptrdiff_t> kv_;
    std::ptrdiff_t* kvdf_ = nullptr; // furthest i1 of the forward search on each diagonal
    std::ptrdiff_t* kvdb_ = nullptr; // nearest i1 of the backward search on each diagonal
    std::ptrdiff_t maxCost_ = 0;
    std::vector<Range> ranges_;
};

} // namespace

// Builds the merged outline in pre-order: a stack of items still to place (each a pair, or one
// side's item), the children of a placed pair aligned and pushed in reverse so that the first comes
// off next. No recursion, whatever the depth.
class OutlineDiffBuilder {
public:
    OutlineDiffBuilder(const TTreeNodes& oldOutline, const TTreeNodes& newOutline,
                       TOutlineDiff& diff)
        : outlines_{&oldOutline, &newOutline}, diff_(diff) {}

    void Build() {
        const std::size_t total = outlines_[0]->Count() + outlines_[1]->Count();
        if (total >= kNoDiffItem || outlines_[0]->Count() > kSideBit ||
            outlines_[1]->Count() > kSideBit)
            throw EOutOfMemory();
        ids_[0].assign(outlines_[0]->Count(), kNoId);
        ids_[1].assign(outlines_[1]->Count(), kNoId);
        table_.assign(1024, Slot{0, kNoId});
        // Room for the most items a comparison can give (nothing in common): address space only
        // until it is used.
        diff_.items_.reserve(total);

        // The two roots always pair up; any other top level (never made by BuildOutline) is
        // aligned as a list of children is.
        if (outlines_[0]->ChildCount(kNoNode) == 1 && outlines_[1]->ChildCount(kNoNode) == 1) {
            const TTreeNode oldRoot = outlines_[0]->Child(kNoNode, 0);
            const TTreeNode newRoot = outlines_[1]->Child(kNoNode, 0);
            pending_.push_back({oldRoot, newRoot, kNoDiffItem, PairState(oldRoot, newRoot)});
        } else {
            AlignChildren(kNoNode, kNoNode, kNoDiffItem);
        }
        while (!pending_.empty()) {
            const Pending next = pending_.back();
            pending_.pop_back();
            Place(next);
        }
        Finish();
    }

private:
    struct Pending {
        TTreeNode oldNode;
        TTreeNode newNode;
        TDiffItem parent;
        DiffState state;
    };
    struct Slot {
        std::uint32_t hash;
        std::uint32_t id;
    };
    // A caption number's first item: its node, with the side in the top bit.
    static constexpr std::uint32_t kSideBit = std::uint32_t{1} << 31;

    // The number of an item's caption: equal numbers, equal bytes. Given on first use.
    std::uint32_t Id(std::size_t side, TTreeNode node) {
        std::uint32_t& id = ids_[side][node];
        if (id != kNoId)
            return id;
        const std::string_view caption = outlines_[side]->Caption(node);
        const auto hash = static_cast<std::uint32_t>(HashCaption(caption));
        if (2 * (firstItems_.size() + 1) > table_.size())
            GrowTable();
        const std::size_t mask = table_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = table_[i];
            if (slot.id == kNoId) {
                const auto fresh = static_cast<std::uint32_t>(firstItems_.size());
                firstItems_.push_back(side == 0 ? node : node | kSideBit);
                stamps_[0].push_back(0);
                stamps_[1].push_back(0);
                slot = {hash, fresh};
                return id = fresh;
            }
            if (slot.hash == hash && FirstCaption(slot.id) == caption)
                return id = slot.id;
        }
    }
    std::string_view FirstCaption(std::uint32_t id) const noexcept {
        const std::uint32_t first = firstItems_[id];
        return (first & kSideBit) != 0 ? outlines_[1]->Caption(first & ~kSideBit)
                                       : outlines_[0]->Caption(first);
    }
    void GrowTable() {
        std::vector<Slot> larger(2 * table_.size(), Slot{0, kNoId});
        const std::size_t mask = larger.size() - 1;
        for (const Slot& slot : table_) {
            if (slot.id == kNoId)
                continue;
            std::size_t i = slot.hash & mask;
            while (larger[i].id != kNoId)
                i = (i + 1) & mask;
            larger[i] = slot;
        }
        table_ = std::move(larger);
    }

    // Compared as bytes, not by caption number: captions of neighbouring items lie side by side in
    // the content, so that comparing them is cheap where looking up their numbers is not.
    bool SameCaption(TTreeNode oldNode, TTreeNode newNode) const noexcept {
        return outlines_[0]->Caption(oldNode) == outlines_[1]->Caption(newNode);
    }
    DiffState PairState(TTreeNode oldNode, TTreeNode newNode) const noexcept {
        return SameCaption(oldNode, newNode) ? DiffState::Same : DiffState::Changed;
    }

    // Pushes the children of the pair (oldParent, newParent) on the stack of items to place, the
    // last first, so that they come off in the merged order: matched children as pairs, each run
    // between two matched ones as its removed items, then its added ones, with pairs of renamed
    // items among them in order.
    void AlignChildren(TTreeNode oldParent, TTreeNode newParent, TDiffItem parent) {
        const std::size_t first = pending_.size();
        const std::size_t m = outlines_[0]->ChildCount(oldParent);
        const std::size_t n = outlines_[1]->ChildCount(newParent);
        kids_[0].resize(m);
        kids_[1].resize(n);
        for (std::size_t i = 0; i < m; ++i)
            kids_[0][i] = outlines_[0]->Child(oldParent, i);
        for (std::size_t j = 0; j < n; ++j)
            kids_[1][j] = outlines_[1]->Child(newParent, j);
        Match(m, n);
        std::size_t i = 0, j = 0;
        while (i < m || j < n) {
            if (i < m && match_[i] == j) {
                // Matched: equal captions.
                pending_.push_back({kids_[0][i], kids_[1][j], parent, DiffState::Same});
                ++i;
                ++j;
                continue;
            }
            std::size_t iEnd = i;
            while (iEnd < m && match_[iEnd] == kUnmatched)
                ++iEnd;
            const std::size_t jEnd = iEnd < m ? match_[iEnd] : n;
            EmitRun(i, iEnd, j, jEnd, parent);
            i = iEnd;
            j = jEnd;
        }
        std::reverse(pending_.begin() + static_cast<std::ptrdiff_t>(first), pending_.end());
        if (m + n > kLargeList)
            ReleaseWorkspace();
    }

    void ReleaseWorkspace() noexcept {
        for (std::size_t side = 0; side < 2; ++side) {
            Release(kids_[side]);
            Release(childIds_[side]);
            Release(kept_[side]);
            Release(keptIds_[side]);
            Release(changed_[side]);
            Release(sortedIds_[side]);
        }
        Release(match_);
        Release(runPairs_);
        Release(candidates_);
        Release(sortedOffsets_);
        aligner_.ReleaseMemory();
    }

    // Sets match_[i] to the new child that old child i pairs with, or kUnmatched: a common
    // subsequence of the two caption lists, after the common start and end, of the items whose
    // caption occurs in the other list (no other item can be in one).
    void Match(std::size_t m, std::size_t n) {
        ids(0).resize(m);
        ids(1).resize(n);
        match_.assign(m, kUnmatched);
        std::size_t head = 0;
        while (head < m && head < n && SameCaption(kids_[0][head], kids_[1][head])) {
            match_[head] = static_cast<std::uint32_t>(head);
            ++head;
        }
        std::size_t tail = 0;
        while (head + tail < m && head + tail < n &&
               SameCaption(kids_[0][m - 1 - tail], kids_[1][n - 1 - tail])) {
            match_[m - 1 - tail] = static_cast<std::uint32_t>(n - 1 - tail);
            ++tail;
        }
        if (head + tail == m || head + tail == n)
            return;
        ++stamp_;
        for (std::size_t i = head; i < m - tail; ++i) {
            ids(0)[i] = Id(0, kids_[0][i]);
            stamps_[0][ids(0)[i]] = stamp_;
        }
        for (std::size_t j = head; j < n - tail; ++j) {
            ids(1)[j] = Id(1, kids_[1][j]);
            stamps_[1][ids(1)[j]] = stamp_;
        }
        kept_[0].clear();
        kept_[1].clear();
        keptIds_[0].clear();
        keptIds_[1].clear();
        for (std::size_t i = head; i < m - tail; ++i) {
            if (stamps_[1][ids(0)[i]] == stamp_) {
                kept_[0].push_back(static_cast<std::uint32_t>(i));
                keptIds_[0].push_back(ids(0)[i]);
            }
        }
        for (std::size_t j = head; j < n - tail; ++j) {
            if (stamps_[0][ids(1)[j]] == stamp_) {
                kept_[1].push_back(static_cast<std::uint32_t>(j));
                keptIds_[1].push_back(ids(1)[j]);
            }
        }
        if (kept_[0].empty() || kept_[1].empty())
            return;
        aligner_.Align(keptIds_[0], keptIds_[1], changed_[0], changed_[1]);
        std::size_t a = 0, b = 0;
        for (;;) {
            while (a < kept_[0].size() && changed_[0][a] != 0)
                ++a;
            while (b < kept_[1].size() && changed_[1][b] != 0)
                ++b;
            if (a == kept_[0].size() || b == kept_[1].size())
                break;
            match_[kept_[0][a++]] = kept_[1][b++];
        }
    }
    std::vector<std::uint32_t>& ids(std::size_t side) noexcept { return childIds_[side]; }

    // One run of unmatched children: old [i, iEnd), new [j, jEnd). A removed and an added item
    // that both have children pair up (renamed) when Similar; pairs keep both lists' order.
    void EmitRun(std::size_t i, std::size_t iEnd, std::size_t j, std::size_t jEnd,
                 TDiffItem parent) {
        runPairs_.clear();
        if (i < iEnd && j < jEnd) {
            candidates_.clear();
            for (std::size_t p = j; p < jEnd; ++p) {
                if (outlines_[1]->ChildCount(kids_[1][p]) != 0)
                    candidates_.push_back(static_cast<std::uint32_t>(p));
            }
            sortedOffsets_.assign(1, 0);
            sortedIds_[1].clear();
            std::size_t next = 0; // the first candidate after the last pair
            for (std::size_t r = i; r < iEnd && next < candidates_.size(); ++r) {
                if (outlines_[0]->ChildCount(kids_[0][r]) == 0)
                    continue;
                bool sortedOld = false;
                const std::size_t last = std::min(candidates_.size(), next + kRenameCandidates);
                for (std::size_t q = next; q < last; ++q) {
                    if (Similar(r, q, sortedOld)) {
                        runPairs_.push_back({static_cast<std::uint32_t>(r), candidates_[q]});
                        next = q + 1;
                        break;
                    }
                }
            }
        }
        for (const auto& [r, p] : runPairs_) {
            for (; i < r; ++i)
                pending_.push_back({kids_[0][i], kNoNode, parent, DiffState::Removed});
            for (; j < p; ++j)
                pending_.push_back({kNoNode, kids_[1][j], parent, DiffState::Added});
            pending_.push_back(
                {kids_[0][r], kids_[1][p], parent, PairState(kids_[0][r], kids_[1][p])});
            i = r + 1;
            j = p + 1;
        }
        for (; i < iEnd; ++i)
            pending_.push_back({kids_[0][i], kNoNode, parent, DiffState::Removed});
        for (; j < jEnd; ++j)
            pending_.push_back({kNoNode, kids_[1][j], parent, DiffState::Added});
    }

    // The sorted caption numbers of node's children, appended to list.
    void AppendSortedChildIds(std::size_t side, TTreeNode node, std::vector<std::uint32_t>& list) {
        const std::size_t from = list.size();
        const std::size_t count = outlines_[side]->ChildCount(node);
        for (std::size_t k = 0; k < count; ++k)
            list.push_back(Id(side, outlines_[side]->Child(node, k)));
        std::sort(list.begin() + static_cast<std::ptrdiff_t>(from), list.end());
    }

    // Whether the old child r and the candidate q (an added child) are one item renamed: at least
    // half of their children's captions match, counted as the common part of the two lists of
    // captions taken as multisets (order aside, each caption as often as it occurs in both) against
    // the longer list: 2 * common >= max(count old, count new).
    bool Similar(std::size_t r, std::size_t q, bool& sortedOld) {
        const TTreeNode oldNode = kids_[0][r];
        const TTreeNode newNode = kids_[1][candidates_[q]];
        const std::size_t m = outlines_[0]->ChildCount(oldNode);
        const std::size_t n = outlines_[1]->ChildCount(newNode);
        if (2 * std::min(m, n) < std::max(m, n))
            return false;
        if (!sortedOld) {
            sortedIds_[0].clear();
            AppendSortedChildIds(0, oldNode, sortedIds_[0]);
            sortedOld = true;
        }
        // The candidates' lists are made once each, in order, as the window of candidates moves on.
        while (sortedOffsets_.size() <= q + 1) {
            AppendSortedChildIds(1, kids_[1][candidates_[sortedOffsets_.size() - 1]],
                                 sortedIds_[1]);
            sortedOffsets_.push_back(sortedIds_[1].size());
        }
        const std::uint32_t* x = sortedIds_[0].data();
        const std::uint32_t* const xEnd = x + sortedIds_[0].size();
        const std::uint32_t* y = sortedIds_[1].data() + sortedOffsets_[q];
        const std::uint32_t* const yEnd = sortedIds_[1].data() + sortedOffsets_[q + 1];
        std::size_t common = 0;
        while (x != xEnd && y != yEnd) {
            if (*x < *y) {
                ++x;
            } else if (*y < *x) {
                ++y;
            } else {
                ++common;
                ++x;
                ++y;
            }
        }
        return 2 * common >= std::max(m, n);
    }

    void Place(const Pending& next) {
        std::vector<TOutlineDiff::Item>& items = diff_.items_;
        const auto index = static_cast<TDiffItem>(items.size());
        TOutlineDiff::Item item{};
        item.oldNode = next.oldNode;
        item.newNode = next.newNode;
        item.parent = next.parent;
        if (next.parent == kNoDiffItem) {
            item.row = static_cast<std::uint32_t>(diff_.topLevelCount_++);
            item.depth = 0;
        } else {
            TOutlineDiff::Item& parentItem = items[next.parent];
            item.row = parentItem.childCount++;
            item.depth = parentItem.depth + 1;
        }
        item.end = index + 1;
        item.state = next.state;
        items.push_back(item);
        switch (next.state) {
        case DiffState::Same:
        case DiffState::Changed:
            AlignChildren(next.oldNode, next.newNode, index);
            break;
        case DiffState::Removed:
            PushSubtreeChildren(0, next.oldNode, index, DiffState::Removed);
            break;
        case DiffState::Added:
            PushSubtreeChildren(1, next.newNode, index, DiffState::Added);
            break;
        }
    }

    void PushSubtreeChildren(std::size_t side, TTreeNode node, TDiffItem parent, DiffState state) {
        const TTreeNodes& outline = *outlines_[side];
        for (std::size_t k = outline.ChildCount(node); k-- > 0;) {
            const TTreeNode child = outline.Child(node, k);
            pending_.push_back(
                {side == 0 ? child : kNoNode, side == 0 ? kNoNode : child, parent, state});
        }
    }

    // The parts that need the whole tree: subtree ends and change marks (children come after their
    // parent, so one pass backwards), the child slots, the counts and where differences start.
    void Finish() {
        std::vector<TOutlineDiff::Item>& items = diff_.items_;
        for (std::size_t k = items.size(); k-- > 0;) {
            const TOutlineDiff::Item& item = items[k];
            if (item.parent == kNoDiffItem)
                continue;
            TOutlineDiff::Item& parentItem = items[item.parent];
            parentItem.end = std::max(parentItem.end, item.end);
            parentItem.holdsChanges =
                parentItem.holdsChanges || item.holdsChanges || item.state != DiffState::Same;
        }
        diff_.slots_.resize(items.size());
        std::size_t nextSlot = diff_.topLevelCount_;
        for (std::size_t k = 0; k < items.size(); ++k) {
            TOutlineDiff::Item& item = items[k];
            item.firstChildSlot = static_cast<std::uint32_t>(nextSlot);
            nextSlot += item.childCount;
            const std::size_t first =
                item.parent == kNoDiffItem ? 0 : items[item.parent].firstChildSlot;
            diff_.slots_[first + item.row] = static_cast<TDiffItem>(k);
            switch (item.state) {
            case DiffState::Same:
                continue;
            case DiffState::Removed:
                ++diff_.removed_;
                break;
            case DiffState::Added:
                ++diff_.added_;
                break;
            case DiffState::Changed:
                ++diff_.changed_;
                break;
            }
            if (item.parent == kNoDiffItem || items[item.parent].state != item.state ||
                item.state == DiffState::Changed)
                diff_.starts_.push_back(static_cast<TDiffItem>(k));
        }
    }

    std::array<const TTreeNodes*, 2> outlines_;
    TOutlineDiff& diff_;

    std::array<std::vector<std::uint32_t>, 2> ids_; // caption number of each item, by side
    std::vector<Slot> table_;                       // open addressing, at most half full
    std::vector<std::uint32_t> firstItems_;         // by caption number
    // By caption number: the last alignment whose middle part holds the caption, by side.
    std::array<std::vector<std::uint32_t>, 2> stamps_;
    std::uint32_t stamp_ = 0;

    std::vector<Pending> pending_;
    // Work space of one alignment, kept to spare allocations.
    std::array<std::vector<TTreeNode>, 2> kids_;
    std::array<std::vector<std::uint32_t>, 2> childIds_;
    std::vector<std::uint32_t> match_;
    std::array<std::vector<std::uint32_t>, 2> kept_;
    std::array<std::vector<std::uint32_t>, 2> keptIds_;
    std::array<std::vector<std::uint8_t>, 2> changed_;
    SequenceAligner aligner_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runPairs_;
    std::vector<std::uint32_t> candidates_;
    std::array<std::vector<std::uint32_t>, 2> sortedIds_;
    std::vector<std::size_t> sortedOffsets_;
};

TOutlineDiff::TOutlineDiff(const TTreeNodes& oldOutline, const TTreeNodes& newOutline)
    : old_(&oldOutline), new_(&newOutline) {
    TranslateAllocationFailure([&] {
        OutlineDiffBuilder builder(oldOutline, newOutline, *this);
        builder.Build();
    });
}

std::string_view TOutlineDiff::Caption(TDiffItem item) const noexcept {
    const Item& at = items_[item];
    return at.newNode != kNoNode ? new_->Caption(at.newNode) : old_->Caption(at.oldNode);
}

std::string_view TOutlineDiff::OldCaption(TDiffItem item) const noexcept {
    const Item& at = items_[item];
    return at.oldNode != kNoNode ? old_->Caption(at.oldNode) : std::string_view();
}

TDiffItem TOutlineDiff::NextDifference(TDiffItem from, bool forward) const noexcept {
    if (starts_.empty())
        return kNoDiffItem;
    if (from == kNoDiffItem)
        return forward ? starts_.front() : starts_.back();
    if (forward) {
        const auto next = std::upper_bound(starts_.begin(), starts_.end(), from);
        return next == starts_.end() ? kNoDiffItem : *next;
    }
    const auto next = std::lower_bound(starts_.begin(), starts_.end(), from);
    return next == starts_.begin() ? kNoDiffItem : *(next - 1);
}

} // namespace qel

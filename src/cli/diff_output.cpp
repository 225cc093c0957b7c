/*
 * Writes a TOutlineDiff in the chosen output form. WriteOutlineDiff picks the writer at compile
 * time: the text forms go through a unified listing that puts each item's mark and then passes the
 * item to the form, and JSON goes through a nesting built from the depths alone. Both walk the
 * diff's items by index in pre-order.
 */
#include "diff_output.h"

#include <cstddef>
#include <type_traits>

namespace qel {

namespace {

template <typename Form>
void WriteUnifiedOutline(const TOutlineDiff& diff, std::string_view oldName,
                         std::string_view newName, BufferedOutput& out) {
    if (diff.Equal())
        return;
    out.Append("--- ");
    out.Append(oldName);
    out.Append("\n+++ ");
    out.Append(newName);
    out.Put('\n');
    Form form(out);
    // i is advanced by hand because item.end is taken as the index just past the item's subtree,
    // so an unchanged item with no change below it skips its whole subtree in one step.
    for (std::size_t i = 0; i < diff.Count();) {
        const auto index = static_cast<TDiffItem>(i);
        const TOutlineDiff::Item& item = diff.At(index);
        switch (item.state) {
        case DiffState::Same:
            if (!item.holdsChanges) {
                i = item.end; // nothing to show in its subtree
                continue;
            }
            out.Put(' ');
            break;
        case DiffState::Removed:
            out.Put('-');
            break;
        case DiffState::Added:
            out.Put('+');
            break;
        case DiffState::Changed:
            // A changed item takes two lines at the same depth: the old caption under "-", then
            // the new caption under "+".
            out.Put('-');
            form.Item(item.depth, diff.OldCaption(index));
            out.Put('+');
            break;
        }
        form.Item(item.depth, diff.Caption(index));
        ++i;
    }
    form.Finish();
}

void WriteJsonDiff(const TOutlineDiff& diff, BufferedOutput& out) {
    static constexpr std::string_view kStates[] = {"same", "removed", "added", "changed"};
    out.Append("{\"diff\":");
    if (diff.Count() == 0)
        out.Append("null");
    std::size_t open = 0; // items whose children are being written
    for (std::size_t i = 0; i < diff.Count(); ++i) {
        const auto index = static_cast<TDiffItem>(i);
        const TOutlineDiff::Item& item = diff.At(index);
        // The items it follows in pre-order and is no child of are complete; it is their sibling
        // or follows one.
        const std::size_t closes = open - item.depth;
        for (std::size_t k = 0; k < closes; ++k)
            out.Append("]}");
        if (closes != 0)
            out.Put(',');
        open = item.depth + 1;
        out.Append("{\"caption\":");
        JsonForm::WriteString(diff.Caption(index), out);
        out.Append(",\"state\":\"");
        out.Append(kStates[static_cast<std::size_t>(item.state)]);
        out.Put('"');
        if (item.state == DiffState::Changed) {
            out.Append(",\"old\":");
            JsonForm::WriteString(diff.OldCaption(index), out);
        }
        out.Append(",\"children\":[");
    }
    for (; open != 0; --open)
        out.Append("]}");
    out.Append("}\n");
}

} // namespace

void WriteOutlineDiff(const TOutlineDiff& diff, std::string_view oldName, std::string_view newName,
                      OutputForm form, BufferedOutput& out) {
    WithOutputForm(form, [&]<typename Form>(std::type_identity<Form>) {
        if constexpr (std::is_same_v<Form, JsonForm>)
            WriteJsonDiff(diff, out);
        else
            WriteUnifiedOutline<Form>(diff, oldName, newName, out);
    });
    out.Flush();
}

} // namespace qel

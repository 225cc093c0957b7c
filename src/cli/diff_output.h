// qeloutline --diff: a comparison of two outlines (TOutlineDiff) written as a unified outline
// (text, --utf8) or as the merged outline in JSON (--json).
#pragma once

#include "buffered_output.h"
#include "outline_diff.h"
#include "output_forms.h"

#include <string_view>

namespace qel {

// Text and --utf8: nothing when the outlines are equal; else "--- OLD" and "+++ NEW" (the names as
// given), then in pre-order each removed item as "-", each added one as "+", a changed one as its
// "-" line (old caption) and its "+" line (new caption), and each unchanged item that holds a
// difference below it as context, " ". Each line is that mark, then the item's line as the text
// form writes it (two blanks per depth, the caption), so that --utf8 writes captions as the
// outline does. Unchanged items without a difference below them are left out.
//
// --json: {"diff":ITEM} and LF, where ITEM is {"caption":STR,"state":STATE,"children":[ITEM,...]}
// or, for a changed item, {"caption":NEW,"state":"changed","old":OLD,"children":[...]}, STATE one
// of "same", "removed", "added", "changed"; ITEM is null when neither file has an outline. Every
// item of the merged outline is written, strings as in the outline's JSON. (Outlines built by
// BuildOutline have at most one root, so the merged outline has at most one top-level item.)
//
// out is flushed.
void WriteOutlineDiff(const TOutlineDiff& diff, std::string_view oldName, std::string_view newName,
                      OutputForm form, BufferedOutput& out);

} // namespace qel

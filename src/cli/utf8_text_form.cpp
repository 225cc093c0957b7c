#include "utf8_text_form.h"

#include "windows1252_table.h"

namespace qel {

void Utf8TextForm::Item(std::size_t depth, std::string_view caption) {
    out_.AppendBlanks(2 * depth);
    for (const char c : caption)
        out_.Append(kWindows1252Utf8[static_cast<unsigned char>(c)].View());
    out_.Put('\n');
}

} // namespace qel

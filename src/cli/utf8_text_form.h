// The text form for terminals (--utf8): as TextForm, with each byte of a caption written as the
// character the window shows for it (windows1252_table.h), in UTF-8.
#pragma once

#include "text_form.h"

#include <cstddef>
#include <string_view>

namespace qel {

class Utf8TextForm : public TextFormBase {
public:
    using TextFormBase::TextFormBase;

    void Item(std::size_t depth, std::string_view caption);
};

} // namespace qel

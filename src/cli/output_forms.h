// qeloutline's output forms and the one place where a form is chosen.
//
// Each form is a class in a file of its own, on one pattern, so that the streaming outline
// (OutlineStream) and the replay of a stored outline (outline_replay.h) drive every form alike:
//
//   explicit Form(BufferedOutput& out);
//   static constexpr bool kWantsRemaining;       // whether it writes the lines that are no item
//   void Item(std::size_t depth, std::string_view caption);   // in pre-order; the root has depth 0
//   void Remaining(std::string_view line);       // a line that is no item, in file order
//   void Finish();                               // after the last item and line
//
// The views passed are valid only during the call. A form may also overload Item and Remaining
// for a PaddedText (padded_text.h): the stream passes one for a line inside the block being read,
// whose bytes may then be tested and copied in fixed-size pieces that run past its end; the plain
// overload must give the same output. A new form adds its file, its value below and its case in
// WithOutputForm.
#pragma once

#include "json_form.h"
#include "text_form.h"
#include "utf8_text_form.h"

#include <type_traits>

namespace qel {

enum class OutputForm {
    Text,     // the captions' bytes as they are (TextForm)
    TextUtf8, // each byte as the character the window shows for it, in UTF-8 (Utf8TextForm)
    Json,     // the outline and the remaining lines as one JSON object (JsonForm)
};

// Calls visit(std::type_identity<Form>{}) with the class of form, and returns what it returns.
template <typename Visit> decltype(auto) WithOutputForm(OutputForm form, Visit&& visit) {
    switch (form) {
    case OutputForm::TextUtf8:
        return visit(std::type_identity<Utf8TextForm>{});
    case OutputForm::Json:
        return visit(std::type_identity<JsonForm>{});
    case OutputForm::Text:
        break;
    }
    return visit(std::type_identity<TextForm>{});
}

} // namespace qel

/*
 * Replays a stored outline through the form class that a run-time OutputForm selects.
 */
#include "outline_replay.h"

namespace qel {

void ReplayOutline(const TTreeNodes& nodes, const TStringList& remaining, OutputForm form,
                   BufferedOutput& out) {
    WithOutputForm(form, [&]<typename Form>(std::type_identity<Form>) {
        Form writer(out);
        ReplayOutline(nodes, remaining, writer);
    });
    // Runs after the form's Finish, so the last bytes it buffered are sent.
    out.Flush();
}

} // namespace qel

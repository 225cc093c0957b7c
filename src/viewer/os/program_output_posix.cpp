/*
 * Writes the text, in the locale's 8-bit encoding, to stdout or stderr.
 */
#include "os/program_output.h"

#include <cstdio>

namespace qel::os {

void ShowProgramOutput(const QString& text, OutputStream stream) {
    std::fputs(text.toLocal8Bit().constData(), stream == OutputStream::Out ? stdout : stderr);
}

} // namespace qel::os

// Where qelview's --help, --version and wrong usage go, one implementation per system
// (program_output_posix.cpp, program_output_win32.cpp), chosen by CMake. On POSIX standard output
// or standard error, as for any program. On Windows qelview is a window program, which has no
// console of its own: the text goes to the file or pipe its output is redirected to, else to the
// console of the program that started it, else into a message box.
#pragma once

#include <QString>

namespace qel::os {

enum class OutputStream { Out, Error };

void ShowProgramOutput(const QString& text, OutputStream stream);

} // namespace qel::os

/*
 * Tries three places in turn: the process's own standard handle, then the console of the parent
 * process, attached only for this text, then a message box. A console gets UTF-16 characters
 * through WriteConsoleW, and any other handle gets UTF-8 bytes through WriteFile. Both writers
 * loop until everything is written, and give up on an error or on a write of zero.
 */
#include "os/program_output.h"

#include <QByteArray>

#include <windows.h>

namespace qel::os {

namespace {

bool WriteBytes(HANDLE handle, const QByteArray& bytes) {
    // WriteFile may write less than asked; a count of zero is taken as failure so that the loop
    // cannot spin.
    for (qsizetype done = 0; done < bytes.size();) {
        DWORD written = 0;
        if (::WriteFile(handle, bytes.constData() + done, static_cast<DWORD>(bytes.size() - done),
                        &written, nullptr) == 0 ||
            written == 0)
            return false;
        done += written;
    }
    return true;
}

bool WriteCharacters(HANDLE console, const QString& text) {
    for (qsizetype done = 0; done < text.size();) {
        DWORD written = 0;
        // done and written count UTF-16 code units, the same units as QString's size.
        if (::WriteConsoleW(console, reinterpret_cast<const wchar_t*>(text.utf16()) + done,
                            static_cast<DWORD>(text.size() - done), &written, nullptr) == 0 ||
            written == 0)
            return false;
        done += written;
    }
    return true;
}

// The console of the program that started this one (cmd.exe, PowerShell), for the time of one
// text. Its prompt is already back when a window program writes, so the text starts a new line.
bool WriteToParentConsole(const QString& text) {
    if (::AttachConsole(ATTACH_PARENT_PROCESS) == 0)
        return false;
    const HANDLE console =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    bool written = false;
    if (console != INVALID_HANDLE_VALUE) {
        written = WriteCharacters(console, u'\n' + text);
        ::CloseHandle(console);
    }
    ::FreeConsole();
    return written;
}

} // namespace

void ShowProgramOutput(const QString& text, OutputStream stream) {
    const HANDLE handle =
        ::GetStdHandle(stream == OutputStream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    // A missing handle, or one of unknown type, falls through to the parent's console.
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE &&
        ::GetFileType(handle) != FILE_TYPE_UNKNOWN) {
        DWORD mode = 0;
        // GetConsoleMode succeeds only on a console handle.
        const bool written = ::GetConsoleMode(handle, &mode) != 0
                                 ? WriteCharacters(handle, text)
                                 : WriteBytes(handle, text.toUtf8());
        if (written)
            return;
    }
    if (WriteToParentConsole(text))
        return;
    const UINT icon = stream == OutputStream::Out ? MB_ICONINFORMATION : MB_ICONERROR;
    ::MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text.utf16()), L"QEL Viewer",
                  MB_OK | icon);
}

} // namespace qel::os

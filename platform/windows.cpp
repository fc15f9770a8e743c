// SPDX-License-Identifier: GPL-3.0-or-later
// The game on Windows.
#include "platform/platform.hpp"

#include <QByteArray>
#include <QCoreApplication>
#include <QMetaObject>

#include <utility>

#include <windows.h>

namespace {

std::function<void()> &endRequested()
{
    static std::function<void()> end;
    return end;
}

LRESULT CALLBACK endRequestWindowProcedure(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam)
{
    if (message == WM_CLOSE) {
        // The installer waits for the program to end, not for an answer: the
        // game ends from its own event loop, after what it is doing now. The
        // window stays until the program ends.
        QMetaObject::invokeMethod(QCoreApplication::instance(), endRequested(),
                                  Qt::QueuedConnection);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

namespace platform {

QStringList fontFamilies(const QString &family)
{
    // Windows keeps "MS Sans Serif" as an old bitmap font of a few fixed
    // sizes, which would be blurred or jagged at any other scale, and maps
    // the name to its outline successor for its own dialogs: so does the game.
    if (family.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial")};
    return {family};
}

// Windows readers (Narrator, NVDA) learn of visibility through the showing
// events Qt sends already.
void tellVisibleChanged(QAccessibleInterface *, bool) {}

// Windows always has its desktop.
bool hasDisplay(int, char *[])
{
    return true;
}

void showCommandLineAnswer(const QString &text, bool mistake)
{
    // Started with its output taken, by a pipe or into a file: write there,
    // in UTF-8 as on Linux.
    const HANDLE taken = GetStdHandle(mistake ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    const DWORD kind =
        taken && taken != INVALID_HANDLE_VALUE ? GetFileType(taken) : FILE_TYPE_UNKNOWN;
    if (kind == FILE_TYPE_DISK || kind == FILE_TYPE_PIPE) {
        const QByteArray bytes = text.toUtf8();
        DWORD written = 0;
        WriteFile(taken, bytes.constData(), DWORD(bytes.size()), &written, nullptr);
        return;
    }
    // Started from a console: the answer goes there, in its own characters.
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, 0, nullptr);
        if (console != INVALID_HANDLE_VALUE) {
            // The shell has already printed its prompt again: start below it.
            const QString shown = QLatin1Char('\n') + text;
            DWORD written = 0;
            WriteConsoleW(console, reinterpret_cast<const wchar_t *>(shown.utf16()),
                          DWORD(shown.size()), &written, nullptr);
            CloseHandle(console);
        }
        FreeConsole();
        return;
    }
    // Started from the desktop or a shortcut: a message box.
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t *>(text.utf16()), L"Black Jack",
                MB_OK | (mistake ? MB_ICONWARNING : MB_ICONINFORMATION));
}

void acceptEndRequests(std::function<void()> end)
{
    endRequested() = std::move(end);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = endRequestWindowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"BlackJack.EndRequests";
    RegisterClassW(&windowClass);
    // Message-only: never shown, in no taskbar, seen by no screen reader.
    CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                    instance, nullptr);
}

} // namespace platform

// SPDX-License-Identifier: GPL-3.0-or-later
// The command line on Windows: where a window program's answer is shown.
#include "platform/platform.hpp"

#include <QByteArray>

#include <cwchar>
#include <iterator>
#include <utility>

#include <windows.h>

namespace {

// The hook that finds the command line's message box as Windows makes it, and
// the box's own window procedure, which the game wraps.
HHOOK messageBoxHook = nullptr;
WNDPROC messageBoxProcedure = nullptr;

// The width a window's title bar needs to show `title` whole: the text in the
// caption font, the small icon, the frame's margins, and room for the three
// title-bar buttons that some desktops give every window and for the space
// they keep between the buttons and the text.
int titleBarWidth(HWND window, const wchar_t *title)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        return 0;
    const HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
    const HDC dc = GetDC(window);
    const HGDIOBJ previous = SelectObject(dc, font);
    SIZE text{};
    GetTextExtentPoint32W(dc, title, int(wcslen(title)), &text);
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    DeleteObject(font);
    const int margins = 6 * GetSystemMetrics(SM_CXFRAME) + 4 * GetSystemMetrics(SM_CXEDGE);
    return text.cx + GetSystemMetrics(SM_CXSMICON) + 5 * GetSystemMetrics(SM_CXSIZE) + margins;
}

// Once the box has laid itself out: the game's icon in its title bar (a
// message box has none of its own, and some desktops then show a stranger's),
// and room for its whole title (Windows sizes it by its text and buttons
// alone), its content moved along to stay in the middle.
void shapeMessageBox(HWND box)
{
    const HINSTANCE program = GetModuleHandleW(nullptr);
    const std::pair<WPARAM, int> icons[] = {{ICON_BIG, SM_CXICON}, {ICON_SMALL, SM_CXSMICON}};
    for (const auto &[kind, size] : icons) {
        const int pixels = GetSystemMetrics(size);
        if (const auto icon = static_cast<HICON>(
                LoadImageW(program, MAKEINTRESOURCEW(1), IMAGE_ICON, pixels, pixels, LR_SHARED)))
            SendMessageW(box, WM_SETICON, kind, LPARAM(icon));
    }

    wchar_t title[64] = {};
    GetWindowTextW(box, title, int(std::size(title)));
    RECT frame{};
    GetWindowRect(box, &frame);
    const int missing = titleBarWidth(box, title) - (frame.right - frame.left);
    if (missing <= 0)
        return;
    SetWindowPos(box, nullptr, frame.left - missing / 2, frame.top,
                 frame.right - frame.left + missing, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    EnumChildWindows(
        box,
        [](HWND child, LPARAM shift) -> BOOL {
            RECT place{};
            GetWindowRect(child, &place);
            MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT *>(&place), 2);
            SetWindowPos(child, nullptr, place.left + int(shift), place.top, 0, 0,
                         SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
            return TRUE;
        },
        LPARAM(missing / 2));
}

LRESULT CALLBACK wrappedMessageBox(HWND box, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CallWindowProcW(messageBoxProcedure, box, message, wParam, lParam);
    if (message == WM_INITDIALOG)
        shapeMessageBox(box);
    return result;
}

// The first dialog window made on this thread once the hook is set is the
// message box: its procedure is wrapped, and the hook has done its work.
LRESULT CALLBACK findMessageBox(int code, WPARAM wParam, LPARAM lParam)
{
    const LRESULT next = CallNextHookEx(messageBoxHook, code, wParam, lParam);
    if (code == HCBT_CREATEWND) {
        const auto window = reinterpret_cast<HWND>(wParam);
        wchar_t kind[16] = {};
        GetClassNameW(window, kind, int(std::size(kind)));
        if (wcscmp(kind, L"#32770") == 0) {
            messageBoxProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
                window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(wrappedMessageBox)));
            UnhookWindowsHookEx(messageBoxHook);
            messageBoxHook = nullptr;
        }
    }
    return next;
}

} // namespace

namespace platform {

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
    messageBoxHook = SetWindowsHookExW(WH_CBT, findMessageBox, nullptr, GetCurrentThreadId());
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t *>(text.utf16()), L"Black Jack",
                MB_OK | (mistake ? MB_ICONWARNING : MB_ICONINFORMATION));
    if (messageBoxHook) {
        UnhookWindowsHookEx(messageBoxHook);
        messageBoxHook = nullptr;
    }
}

} // namespace platform

// SPDX-License-Identifier: GPL-3.0-or-later
// An installer's request that the game end, through a hidden window it finds
// by its class.
#include "platform/platform.hpp"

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

LRESULT CALLBACK endRequestWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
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

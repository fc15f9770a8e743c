// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the game speaks to Windows readers itself, besides what Qt tells them:
// Windows' UI Automation core, and a top-level window's own element, which
// the news is raised on.

#include <QString>

#include <windows.h>

#include <oleauto.h>
#include <uiautomationcore.h>

class QWidget;

namespace platform::windows {

// The few functions of Windows' UI Automation core the game calls itself,
// taken from the system folder only (as Qt takes them), so that no file
// beside the program can stand in for them. Each is null where this Windows
// lacks it: notifications came with Windows 10 version 1709.
class AutomationCore
{
public:
    using RaiseNotification = HRESULT(WINAPI *)(IRawElementProviderSimple *, int, int, BSTR, BSTR);
    using RaiseEvent = HRESULT(WINAPI *)(IRawElementProviderSimple *, EVENTID);
    using HostProvider = HRESULT(WINAPI *)(HWND, IRawElementProviderSimple **);
    using ClientsAreListening = BOOL(WINAPI *)();

    RaiseNotification raiseNotification = nullptr;
    RaiseEvent raiseEvent = nullptr;
    HostProvider hostProvider = nullptr;
    ClientsAreListening clientsAreListening = nullptr;

    static const AutomationCore &get();

    // Whether a reader (or any other client) listens, and the window can be told.
    bool listening() const { return hostProvider && clientsAreListening && clientsAreListening(); }

private:
    AutomationCore();

    template <typename Function>
    static void resolve(HMODULE core, const char *name, Function &function);
};

BSTR toBstr(const QString &text);

// The element UI Automation knows for `window` (whose handle is `handle`),
// with one reference for the caller to release.
IRawElementProviderSimple *newWindowElement(HWND handle, QWidget *window);

// The handle of a window that is on the desktop, or null: a window that has
// not been shown yet is not made native for this.
HWND handleOf(QWidget *window);

} // namespace platform::windows

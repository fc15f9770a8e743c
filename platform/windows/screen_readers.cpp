// SPDX-License-Identifier: GPL-3.0-or-later
// Windows screen readers (Narrator, NVDA), which read the game through UI
// Automation: Qt's bridge tells them the elements, through the game's filter
// (accessibility_filter.hpp); the game tells them its news itself.
#include "platform/platform.hpp"
#include "platform/windows/accessibility_filter.hpp"
#include "platform/windows/window_element.hpp"

#include <QAccessible>
#include <QWidget>

namespace {

// UI Automation's notifications, newer than MinGW's headers.
constexpr int notificationKindOther = 4;
// Spoken after what the reader is saying, never cutting it off: NVDA drops
// its speech for the "most recent" kinds, and the focus has just moved.
constexpr int notificationProcessingImportantAll = 0;
constexpr EVENTID windowOpenedEvent = 20016;

} // namespace

namespace platform {

using windows::AutomationCore;
using windows::handleOf;
using windows::toBstr;

QAccessible::Role textLineRole()
{
    return QAccessible::StaticText;
}

void tellNews(QWidget *window, const QString &text)
{
    const HWND handle = handleOf(window);
    const AutomationCore &core = AutomationCore::get();
    if (!handle || text.isEmpty() || !core.listening())
        return;
    if (!core.raiseNotification) {
        // Before notifications, Qt tells a text as the window's new value.
        if (QAccessible::isActive()) {
            QAccessibleValueChangeEvent changed(window, text);
            QAccessible::updateAccessibility(&changed);
        }
        return;
    }
    IRawElementProviderSimple *element = windows::newWindowElement(handle, window);
    const BSTR words = toBstr(text);
    const BSTR activity = SysAllocString(L"BlackJack.News");
    core.raiseNotification(element, notificationKindOther, notificationProcessingImportantAll,
                           words, activity);
    SysFreeString(activity);
    SysFreeString(words);
    element->Release();
}

void startScreenReaderSupport()
{
    windows::installAccessibilityFilter();
}

void tellWindowOpened(QWidget *window)
{
    const HWND handle = handleOf(window);
    const AutomationCore &core = AutomationCore::get();
    if (!handle || !core.raiseEvent || !core.listening())
        return;
    IRawElementProviderSimple *element = windows::newWindowElement(handle, window);
    core.raiseEvent(element, windowOpenedEvent);
    element->Release();
}

// Windows readers (Narrator, NVDA) ask an element whether it is on screen;
// Qt answers them from the element's own state.
void tellVisibleChanged(QAccessibleInterface *, bool) {}

} // namespace platform

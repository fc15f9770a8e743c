// SPDX-License-Identifier: GPL-3.0-or-later
// The game on Windows.
#include "platform/platform.hpp"

#include <QAccessible>
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QtGui/private/qguiapplication_p.h>

#include <cwchar>
#include <iterator>
#include <utility>

#include <windows.h>

#include <oleauto.h>
#include <uiautomationclient.h>
#include <uiautomationcore.h>

namespace {

// UI Automation's notifications, newer than MinGW's headers.
constexpr int notificationKindOther = 4;
// Spoken after what the reader is saying, never cutting it off: NVDA drops
// its speech for the "most recent" kinds, and the focus has just moved.
constexpr int notificationProcessingImportantAll = 0;
constexpr EVENTID windowOpenedEvent = 20016;
// As uiautomationcoreapi.h has them (MinGW's cannot be read by C++).
constexpr int uiaAppendRuntimeId = 3;
constexpr HRESULT uiaNotSupported = HRESULT(0x80040204);
constexpr int windowControlType = 50032;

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

    static const AutomationCore &get()
    {
        static const AutomationCore core;
        return core;
    }

    // Whether a reader (or any other client) listens, and the window can be told.
    bool listening() const { return hostProvider && clientsAreListening && clientsAreListening(); }

private:
    AutomationCore()
    {
        const HMODULE core =
            LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!core)
            return;
        resolve(core, "UiaRaiseNotificationEvent", raiseNotification);
        resolve(core, "UiaRaiseAutomationEvent", raiseEvent);
        resolve(core, "UiaHostProviderFromHwnd", hostProvider);
        resolve(core, "UiaClientsAreListening", clientsAreListening);
    }

    template <typename Function>
    static void resolve(HMODULE core, const char *name, Function &function)
    {
        // Through the plain function type, which converts to any other.
        function = reinterpret_cast<Function>(
            reinterpret_cast<void (*)()>(GetProcAddress(core, name)));
    }
};

BSTR toBstr(const QString &text)
{
    return SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.utf16()), UINT(text.size()));
}

// A top-level window as UI Automation knows it from the window itself (its
// handle): the news is raised on it, since NVDA drops notifications of
// elements that have no window handle of their own. It is the very element
// Qt gives readers for the same window: the same runtime id (which is how UI
// Automation tells elements apart), name, kind and automation id; the rest
// it leaves to the window.
class WindowElement final : public IRawElementProviderSimple,
                            public IRawElementProviderFragment,
                            public IRawElementProviderFragmentRoot
{
public:
    WindowElement(HWND window, QWidget *widget)
        : m_window(window), m_name(widget->windowTitle()), m_id(widget->objectName())
    {
        // Qt's element of a window is that of the window's accessible
        // interface, whose runtime id is this number after
        // UiaAppendRuntimeId (the core puts the window handle's in front).
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget))
            m_uniqueId = int(QAccessible::uniqueId(iface));
    }
    WindowElement(const WindowElement &) = delete;
    WindowElement &operator=(const WindowElement &) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override
    {
        if (!object)
            return E_INVALIDARG;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IRawElementProviderSimple))
            *object = static_cast<IRawElementProviderSimple *>(this);
        else if (iid == __uuidof(IRawElementProviderFragment))
            *object = static_cast<IRawElementProviderFragment *>(this);
        else if (iid == __uuidof(IRawElementProviderFragmentRoot))
            *object = static_cast<IRawElementProviderFragmentRoot *>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&m_references)); }

    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = InterlockedDecrement(&m_references);
        if (left == 0)
            delete this;
        return ULONG(left);
    }

    // --- IRawElementProviderSimple

    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions *options) override
    {
        if (!options)
            return E_INVALIDARG;
        *options = ProviderOptions(ProviderOptions_ServerSideProvider |
                                   ProviderOptions_UseComThreading);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID, IUnknown **pattern) override
    {
        if (!pattern)
            return E_INVALIDARG;
        *pattern = nullptr;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT *value) override
    {
        if (!value)
            return E_INVALIDARG;
        VariantInit(value);
        switch (property) {
        case UIA_NamePropertyId:
            value->vt = VT_BSTR;
            value->bstrVal = toBstr(m_name);
            break;
        case UIA_AutomationIdPropertyId:
            value->vt = VT_BSTR;
            value->bstrVal = toBstr(m_id);
            break;
        case UIA_ControlTypePropertyId:
            value->vt = VT_I4;
            value->lVal = windowControlType;
            break;
        default:
            break;
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple **host) override
    {
        if (!host)
            return E_INVALIDARG;
        *host = nullptr;
        const AutomationCore &core = AutomationCore::get();
        return core.hostProvider ? core.hostProvider(m_window, host) : E_FAIL;
    }

    // --- IRawElementProviderFragment: the window's own element, whose
    // place among the desktop's windows and whose size the core takes from
    // the window handle.

    HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection,
                                       IRawElementProviderFragment **found) override
    {
        if (!found)
            return E_INVALIDARG;
        *found = nullptr;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY **id) override
    {
        if (!id)
            return E_INVALIDARG;
        *id = nullptr;
        if (m_uniqueId == 0)
            return S_OK;
        const int parts[] = {uiaAppendRuntimeId, m_uniqueId};
        *id = SafeArrayCreateVector(VT_I4, 0, 2);
        if (!*id)
            return E_OUTOFMEMORY;
        for (LONG i = 0; i < 2; ++i)
            SafeArrayPutElement(*id, &i, const_cast<int *>(&parts[i]));
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect *place) override
    {
        if (!place)
            return E_INVALIDARG;
        *place = UiaRect{};
        RECT frame{};
        if (GetWindowRect(m_window, &frame)) {
            *place = UiaRect{double(frame.left), double(frame.top),
                             double(frame.right - frame.left), double(frame.bottom - frame.top)};
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY **roots) override
    {
        if (!roots)
            return E_INVALIDARG;
        *roots = nullptr;
        return S_OK;
    }

    // The window takes the focus through its handle, as Windows gives it.
    HRESULT STDMETHODCALLTYPE SetFocus() override { return uiaNotSupported; }

    HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot **root) override
    {
        if (!root)
            return E_INVALIDARG;
        *root = static_cast<IRawElementProviderFragmentRoot *>(this);
        AddRef();
        return S_OK;
    }

    // --- IRawElementProviderFragmentRoot: what lies inside the window is
    // Qt's to tell.

    HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double, double,
                                                       IRawElementProviderFragment **found) override
    {
        if (!found)
            return E_INVALIDARG;
        *found = nullptr;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment **found) override
    {
        if (!found)
            return E_INVALIDARG;
        *found = nullptr;
        return S_OK;
    }

private:
    ~WindowElement() = default;

    LONG m_references = 1;
    HWND m_window;
    QString m_name;
    QString m_id;
    int m_uniqueId = 0;
};

// The handle of a window that is on the desktop, or null: a window that has
// not been shown yet is not made native for this.
HWND handleOf(QWidget *window)
{
    if (!window || !window->isWindow() || !window->windowHandle())
        return nullptr;
    return reinterpret_cast<HWND>(window->winId());
}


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
        if (const auto icon = static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                            pixels, pixels, LR_SHARED)))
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

// Sits between the game and Qt's bridge to UI Automation, where Qt would tell
// Windows readers more than happens:
// - Each time a window becomes active, Qt says "window opened" and moves the
//   focus to its focused element a second time: a window that comes back to
//   the front has not opened, and the focus is told once (by the focus move
//   itself). A new side window is told opened by the game (tellWindowOpened).
// - While a menu is open, Qt may give the focus to an element of the window
//   behind it, as one menu closes and the next opens: the menu has the
//   keyboard, and that is not told.
// - Qt tells some moves of the focus twice in a row: they are told once.
// - A menu that closes hands the focus back to the window for a moment, also
//   when the next menu opens at once or when its command opens a window or
//   moves the focus: that return is told only if the focus is still there a
//   moment later, so that a player who leaves the menu hears where the focus
//   is, and one who goes on hears only where it goes.
class AccessibilityFilter : public QObject
{
public:
    static void install()
    {
        if (s_filter)
            return;
        s_filter = new AccessibilityFilter;
        QCoreApplication::instance()->installEventFilter(s_filter);
        QAccessible::installUpdateHandler(&AccessibilityFilter::update);
    }

    ~AccessibilityFilter() override
    {
        QAccessible::installUpdateHandler(nullptr);
        s_filter = nullptr;
    }

protected:
    // Qt moves the focus back from a closing menu with this reason, just
    // before it tells readers of the move.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
            const bool fromMenu = static_cast<QFocusEvent *>(event)->reason() == Qt::PopupFocusReason;
            m_backFromMenu = fromMenu ? static_cast<QWidget *>(watched) : nullptr;
        }
        // A player who comes back from another program is told the focus again.
        if (event->type() == QEvent::ApplicationDeactivate)
            m_lastFocus = nullptr;

        return QObject::eventFilter(watched, event);
    }

private:
    AccessibilityFilter() : QObject(QCoreApplication::instance())
    {
        m_settle.setSingleShot(true);
        m_settle.setInterval(menuSettleTime);
        connect(&m_settle, &QTimer::timeout, this, [this] {
            QWidget *widget = m_heldFocus;
            m_heldFocus = nullptr;
            if (widget && QApplication::focusWidget() == widget && !QApplication::activePopupWidget()) {
                QAccessibleEvent focus(widget, QAccessible::Focus);
                tellFocus(&focus);
            }
        });
    }

    static void update(QAccessibleEvent *event)
    {
        if (s_filter)
            s_filter->filter(event);
        else
            forward(event);
    }

    static void forward(QAccessibleEvent *event)
    {
        if (QPlatformAccessibility *bridge =
                QGuiApplicationPrivate::platformIntegration()->accessibility())
            bridge->notifyAccessibilityUpdate(event);
    }

    void filter(QAccessibleEvent *event)
    {
        if (event->type() == QAccessible::StateChanged) {
            auto *change = static_cast<QAccessibleStateChangeEvent *>(event);
            QObject *object = event->object();
            if (change->changedStates().active && object && object->isWidgetType() &&
                static_cast<QWidget *>(object)->isWindow()) {
                QAccessible::State others = change->changedStates();
                others.active = false;
                if (others == QAccessible::State())
                    return;
                QAccessibleStateChangeEvent rest(object, others);
                forward(&rest);
                return;
            }
        }
        if (event->type() == QAccessible::Focus) {
            QObject *object = event->object();
            // While a menu is open it has the keyboard: a window's element
            // that Qt gives the focus meanwhile (as one menu closes and the
            // next opens) does not have it for the player.
            const QWidget *menu = QApplication::activePopupWidget();
            if (menu && object && object->isWidgetType() &&
                static_cast<QWidget *>(object)->window() != menu &&
                !object->inherits("QMenuBar"))
                return;
            // Qt tells some moves twice (a menu's first item as it opens): a
            // reader is told once where the focus is.
            if (object && object == m_lastFocus && event->child() == m_lastFocusChild)
                return;
            // Any other move of the focus makes a return from a menu stale.
            m_settle.stop();
            m_heldFocus = nullptr;
            if (object && object == m_backFromMenu && event->child() < 0) {
                m_backFromMenu = nullptr;
                m_heldFocus = static_cast<QWidget *>(object);
                m_settle.start();
                return;
            }
            m_backFromMenu = nullptr;
            tellFocus(event);
            return;
        }
        forward(event);
    }

    // Tells readers of a move of the focus, and remembers it.
    void tellFocus(QAccessibleEvent *focus)
    {
        forward(focus);
        m_lastFocus = focus->object();
        m_lastFocusChild = focus->child();
    }

    // Longer than Windows takes to activate a window a menu command opens.
    static constexpr int menuSettleTime = 250;
    static inline AccessibilityFilter *s_filter = nullptr;
    QPointer<QWidget> m_backFromMenu;
    QPointer<QWidget> m_heldFocus;
    QTimer m_settle;
    // The last move of the focus readers were told of.
    QPointer<QObject> m_lastFocus;
    int m_lastFocusChild = -1;
};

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
    auto *element = new WindowElement(handle, window);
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
    AccessibilityFilter::install();
}

void tellWindowOpened(QWidget *window)
{
    const HWND handle = handleOf(window);
    const AutomationCore &core = AutomationCore::get();
    if (!handle || !core.raiseEvent || !core.listening())
        return;
    auto *element = new WindowElement(handle, window);
    core.raiseEvent(element, windowOpenedEvent);
    element->Release();
}

QStringList fontFamilies(const QString &family)
{
    // Windows keeps "MS Sans Serif" as an old bitmap font of a few fixed
    // sizes, which would be blurred or jagged at any other scale, and maps
    // the name to its outline successor for its own dialogs: so does the game.
    if (family.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial")};
    return {family};
}

// Windows readers (Narrator, NVDA) ask an element whether it is on screen;
// Qt answers them from the element's own state.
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
    messageBoxHook = SetWindowsHookExW(WH_CBT, findMessageBox, nullptr, GetCurrentThreadId());
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t *>(text.utf16()), L"Black Jack",
                MB_OK | (mistake ? MB_ICONWARNING : MB_ICONINFORMATION));
    if (messageBoxHook) {
        UnhookWindowsHookEx(messageBoxHook);
        messageBoxHook = nullptr;
    }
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

// The table is a window of the desktop.
void gameShown(QWidget *) {}

} // namespace platform

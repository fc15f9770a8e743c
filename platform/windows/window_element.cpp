// SPDX-License-Identifier: GPL-3.0-or-later
// A top-level window's own element for UI Automation, and the few functions
// of the UI Automation core the game calls itself.
#include "platform/windows/window_element.hpp"

#include <QAccessible>
#include <QWidget>

#include <uiautomationclient.h>

namespace platform::windows {

namespace {

// As uiautomationcoreapi.h has them (MinGW's cannot be read by C++).
constexpr int uiaAppendRuntimeId = 3;
constexpr HRESULT uiaNotSupported = HRESULT(0x80040204);
constexpr int windowControlType = 50032;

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
        *options =
            ProviderOptions(ProviderOptions_ServerSideProvider | ProviderOptions_UseComThreading);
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

} // namespace

const AutomationCore &AutomationCore::get()
{
    static const AutomationCore core;
    return core;
}

template <typename Function>
void AutomationCore::resolve(HMODULE core, const char *name, Function &function)
{
    // Through the plain function type, which converts to any other.
    function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(core, name)));
}

AutomationCore::AutomationCore()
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

BSTR toBstr(const QString &text)
{
    return SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.utf16()), UINT(text.size()));
}

IRawElementProviderSimple *newWindowElement(HWND handle, QWidget *window)
{
    return new WindowElement(handle, window);
}

HWND handleOf(QWidget *window)
{
    if (!window || !window->isWindow() || !window->windowHandle())
        return nullptr;
    return reinterpret_cast<HWND>(window->winId());
}

} // namespace platform::windows

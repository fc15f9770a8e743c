// SPDX-License-Identifier: GPL-3.0-or-later
// A recording stand-in for Windows' UIAutomationCore.dll, for testing what
// the game tells Windows screen readers (NVDA, Narrator) under Wine, whose own
// UI Automation cannot be used as a client. Put in a Wine prefix's system32
// with a native override, it is what Qt's UIA bridge (and the game) load: a
// screen reader's first request turns the bridge on, and from then on every
// event, property change and notification the game raises is written to the
// file named by BLACKJACK_UIA_LOG, one line each, written through at once so
// that a test can read it while the game runs:
//
//   <ms>\t<what>\t<fields...>
//
// <ms> is QueryPerformanceCounter in milliseconds, one clock for every
// process. The element that raises (the sender) is described as the reader
// would first see it, by asking its provider there and then, on the thread
// that raises (the game's GUI thread): four fields, its control type, its
// name, its automation id (Qt makes it from the object names, "frmZarn.
// table.cmdHit") and, when it stands on a window handle, "window:<title>"
// ("-" otherwise); a sender without a name is named by its window's title.
//
//   attached        <program>  <process id>
//   reader-request  <window title>  <lParam>
//   focus           <sender>
//   event           <event>  <sender>
//   notification    <kind>  <processing>  <activity id>  <sender>  <text>
//   property        <property>  <old value>  <new value>  <sender>
//   structure       <change>  <runtime id>  <sender>
//   disconnect      <sender>  |  disconnect-all
//
// Tabs, line ends and backslashes inside texts are written as \t, \n, \r and
// \\, so that a line is always one call. Unknown numbers are written as
// numbers. Nothing here may bring the game down: every answer a provider
// gives is checked and freed, and what the caller passes stays the caller's.
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#include <uiautomationcore.h>

#include <cstdio>
#include <new>
#include <string>

namespace {

// What the MinGW headers leave out (values as Windows defines them).
enum NotificationKind {
    NotificationKind_ItemAdded = 0,
    NotificationKind_ItemRemoved = 1,
    NotificationKind_ActionCompleted = 2,
    NotificationKind_ActionAborted = 3,
    NotificationKind_Other = 4
};
enum NotificationProcessing {
    NotificationProcessing_ImportantAll = 0,
    NotificationProcessing_ImportantMostRecent = 1,
    NotificationProcessing_All = 2,
    NotificationProcessing_MostRecent = 3,
    NotificationProcessing_CurrentThenMostRecent = 4
};
enum StructureChangeType {
    StructureChangeType_ChildAdded = 0,
    StructureChangeType_ChildRemoved = 1,
    StructureChangeType_ChildrenInvalidated = 2,
    StructureChangeType_ChildrenBulkAdded = 3,
    StructureChangeType_ChildrenBulkRemoved = 4,
    StructureChangeType_ChildrenReordered = 5
};
enum AsyncContentLoadedState {
    AsyncContentLoadedState_Beginning = 0,
    AsyncContentLoadedState_Progress = 1,
    AsyncContentLoadedState_Completed = 2
};

constexpr PROPERTYID controlTypeProperty = 30003;
constexpr PROPERTYID nameProperty = 30005;
constexpr PROPERTYID automationIdProperty = 30011;
constexpr PROPERTYID nativeWindowHandleProperty = 30020;
constexpr EVENTID focusChangedEvent = 20005;

struct Named
{
    int id;
    const char *name;
};

constexpr Named eventNames[] = {
    {20000, "ToolTipOpened"},
    {20001, "ToolTipClosed"},
    {20002, "StructureChanged"},
    {20003, "MenuOpened"},
    {20004, "AutomationPropertyChanged"},
    {20005, "AutomationFocusChanged"},
    {20006, "AsyncContentLoaded"},
    {20007, "MenuClosed"},
    {20008, "LayoutInvalidated"},
    {20009, "Invoke_Invoked"},
    {20010, "SelectionItem_ElementAddedToSelection"},
    {20011, "SelectionItem_ElementRemovedFromSelection"},
    {20012, "SelectionItem_ElementSelected"},
    {20013, "Selection_Invalidated"},
    {20014, "Text_TextSelectionChanged"},
    {20015, "Text_TextChanged"},
    {20016, "WindowOpened"},
    {20017, "WindowClosed"},
    {20018, "MenuModeStart"},
    {20019, "MenuModeEnd"},
    {20020, "InputReachedTarget"},
    {20021, "InputReachedOtherElement"},
    {20022, "InputDiscarded"},
    {20023, "SystemAlert"},
    {20024, "LiveRegionChanged"},
    {20025, "HostedFragmentRootsInvalidated"},
    {20032, "TextEdit_TextChanged"},
    {20033, "TextEdit_ConversionTargetChanged"},
    {20034, "Changes"},
    {20035, "Notification"},
    {20036, "ActiveTextPositionChanged"},
};

constexpr Named propertyNames[] = {
    {30001, "BoundingRectangle"},
    {30003, "ControlType"},
    {30005, "Name"},
    {30007, "AcceleratorKey"},
    {30008, "HasKeyboardFocus"},
    {30009, "IsKeyboardFocusable"},
    {30010, "IsEnabled"},
    {30011, "AutomationId"},
    {30013, "HelpText"},
    {30019, "IsPassword"},
    {30022, "IsOffscreen"},
    {30045, "ValueValue"},
    {30046, "ValueIsReadOnly"},
    {30047, "RangeValueValue"},
    {30070, "ExpandCollapseState"},
    {30079, "SelectionItemIsSelected"},
    {30086, "ToggleState"},
    {30135, "LiveSetting"},
    {30159, "FullDescription"},
};

constexpr Named controlTypeNames[] = {
    {50000, "Button"},   {50001, "Calendar"},  {50002, "CheckBox"},     {50003, "ComboBox"},
    {50004, "Edit"},     {50005, "Hyperlink"}, {50006, "Image"},        {50007, "ListItem"},
    {50008, "List"},     {50009, "Menu"},      {50010, "MenuBar"},      {50011, "MenuItem"},
    {50012, "ProgressBar"}, {50013, "RadioButton"}, {50014, "ScrollBar"}, {50015, "Slider"},
    {50016, "Spinner"},  {50017, "StatusBar"}, {50018, "Tab"},          {50019, "TabItem"},
    {50020, "Text"},     {50021, "ToolBar"},   {50022, "ToolTip"},      {50023, "Tree"},
    {50024, "TreeItem"}, {50025, "Custom"},    {50026, "Group"},        {50027, "Thumb"},
    {50028, "DataGrid"}, {50029, "DataItem"},  {50030, "Document"},     {50031, "SplitButton"},
    {50032, "Window"},   {50033, "Pane"},      {50034, "Header"},       {50035, "HeaderItem"},
    {50036, "Table"},    {50037, "TitleBar"},  {50038, "Separator"},    {50039, "SemanticZoom"},
    {50040, "AppBar"},
};

constexpr Named kindNames[] = {
    {NotificationKind_ItemAdded, "ItemAdded"},
    {NotificationKind_ItemRemoved, "ItemRemoved"},
    {NotificationKind_ActionCompleted, "ActionCompleted"},
    {NotificationKind_ActionAborted, "ActionAborted"},
    {NotificationKind_Other, "Other"},
};

constexpr Named processingNames[] = {
    {NotificationProcessing_ImportantAll, "ImportantAll"},
    {NotificationProcessing_ImportantMostRecent, "ImportantMostRecent"},
    {NotificationProcessing_All, "All"},
    {NotificationProcessing_MostRecent, "MostRecent"},
    {NotificationProcessing_CurrentThenMostRecent, "CurrentThenMostRecent"},
};

constexpr Named structureNames[] = {
    {StructureChangeType_ChildAdded, "ChildAdded"},
    {StructureChangeType_ChildRemoved, "ChildRemoved"},
    {StructureChangeType_ChildrenInvalidated, "ChildrenInvalidated"},
    {StructureChangeType_ChildrenBulkAdded, "ChildrenBulkAdded"},
    {StructureChangeType_ChildrenBulkRemoved, "ChildrenBulkRemoved"},
    {StructureChangeType_ChildrenReordered, "ChildrenReordered"},
};

constexpr Named loadedNames[] = {
    {AsyncContentLoadedState_Beginning, "Beginning"},
    {AsyncContentLoadedState_Progress, "Progress"},
    {AsyncContentLoadedState_Completed, "Completed"},
};

template <std::size_t N>
std::string nameOf(const Named (&names)[N], int id)
{
    for (const Named &named : names) {
        if (named.id == id)
            return named.name;
    }
    return std::to_string(id);
}

// UTF-8, with what would break a line or a field written as escapes.
std::string text(const wchar_t *wide, int length = -1)
{
    if (!wide)
        return {};
    if (length < 0)
        length = int(wcslen(wide));
    std::string utf8;
    if (length > 0) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
        utf8.resize(size_t(size > 0 ? size : 0));
        if (size > 0)
            WideCharToMultiByte(CP_UTF8, 0, wide, length, utf8.data(), size, nullptr, nullptr);
    }
    std::string escaped;
    for (const char c : utf8) {
        switch (c) {
        case '\t': escaped += "\\t"; break;
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        case '\\': escaped += "\\\\"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string text(BSTR string)
{
    return string ? text(string, int(SysStringLen(string))) : std::string();
}

std::string windowTitle(HWND hwnd)
{
    // Read from the window's own record, without a message to its
    // procedure: the caller may be inside that procedure.
    wchar_t title[512] = {};
    const int length = InternalGetWindowText(hwnd, title, 512);
    return text(title, length > 0 ? length : 0);
}

std::string variantText(const VARIANT &value)
{
    switch (value.vt) {
    case VT_EMPTY: return "(empty)";
    case VT_BSTR: return text(value.bstrVal);
    case VT_I4: return std::to_string(value.lVal);
    case VT_INT: return std::to_string(value.intVal);
    case VT_BOOL: return value.boolVal ? "true" : "false";
    case VT_R8: {
        char number[64];
        std::snprintf(number, sizeof number, "%g", value.dblVal);
        return number;
    }
    default: return "(vt " + std::to_string(value.vt) + ")";
    }
}

// --- The log ---------------------------------------------------------------

CRITICAL_SECTION logLock;
HANDLE logFile = INVALID_HANDLE_VALUE;
LARGE_INTEGER clockFrequency;

void openLog()
{
    wchar_t path[MAX_PATH * 2] = {};
    const DWORD length = GetEnvironmentVariableW(L"BLACKJACK_UIA_LOG", path, MAX_PATH * 2);
    if (length == 0 || length >= MAX_PATH * 2)
        return;
    logFile = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// One line per call, written through at once.
void writeLine(const std::string &what)
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const double ms = clockFrequency.QuadPart
                          ? double(now.QuadPart) * 1000.0 / double(clockFrequency.QuadPart)
                          : 0.0;
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%.3f\t", ms);
    const std::string line = stamp + what + "\n";
    EnterCriticalSection(&logLock);
    if (logFile != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(logFile, line.data(), DWORD(line.size()), &written, nullptr);
    }
    LeaveCriticalSection(&logLock);
}

// --- The host provider of a window handle ----------------------------------

// Tells the stand-in's own host providers from anyone else's.
const IID hostIid = {0x6f1c5a2e, 0x3b7d, 0x4c1a, {0x9e, 0x52, 0x1d, 0x8a, 0x40, 0x7b, 0xc3, 0x11}};

class HostProvider : public IRawElementProviderSimple
{
public:
    explicit HostProvider(HWND hwnd) : m_hwnd(hwnd) {}
    HWND hwnd() const { return m_hwnd; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IRawElementProviderSimple) ||
            IsEqualIID(iid, hostIid)) {
            *object = static_cast<IRawElementProviderSimple *>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&m_references)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = InterlockedDecrement(&m_references);
        if (left == 0)
            delete this;
        return ULONG(left);
    }
    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions *options) override
    {
        if (!options)
            return E_POINTER;
        *options = ProviderOptions_ServerSideProvider;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID, IUnknown **pattern) override
    {
        if (!pattern)
            return E_POINTER;
        *pattern = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT *value) override
    {
        if (!value)
            return E_POINTER;
        VariantInit(value);
        if (property == nativeWindowHandleProperty) {
            value->vt = VT_I4;
            value->lVal = LONG(reinterpret_cast<LONG_PTR>(m_hwnd));
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple **host) override
    {
        if (!host)
            return E_POINTER;
        *host = nullptr;
        return S_OK;
    }

private:
    virtual ~HostProvider() = default;
    HWND m_hwnd;
    LONG m_references = 1;
};

// --- Describing a sender ---------------------------------------------------

// The window handle a provider stands on: its host's, when the host is one
// of ours, or the one it names itself (UIA takes either).
HWND hostWindow(IRawElementProviderSimple *provider)
{
    HWND hwnd = nullptr;
    IRawElementProviderSimple *host = nullptr;
    if (SUCCEEDED(provider->get_HostRawElementProvider(&host)) && host) {
        IUnknown *ours = nullptr;
        if (SUCCEEDED(host->QueryInterface(hostIid, reinterpret_cast<void **>(&ours))) && ours) {
            hwnd = static_cast<HostProvider *>(static_cast<IRawElementProviderSimple *>(ours))->hwnd();
            ours->Release();
        }
        host->Release();
    }
    if (hwnd)
        return hwnd;
    VARIANT value;
    VariantInit(&value);
    if (SUCCEEDED(provider->GetPropertyValue(nativeWindowHandleProperty, &value)) &&
        value.vt == VT_I4 && value.lVal != 0) {
        const HWND named = reinterpret_cast<HWND>(static_cast<LONG_PTR>(value.lVal));
        if (IsWindow(named))
            hwnd = named;
    }
    VariantClear(&value);
    return hwnd;
}

// A text property, or an empty text.
std::string textProperty(IRawElementProviderSimple *provider, PROPERTYID property)
{
    std::string result;
    VARIANT value;
    VariantInit(&value);
    if (SUCCEEDED(provider->GetPropertyValue(property, &value)) && value.vt == VT_BSTR)
        result = text(value.bstrVal);
    VariantClear(&value);
    return result;
}

// "<control type>\t<name>\t<automation id>\t<window:title or ->".
std::string sender(IRawElementProviderSimple *provider)
{
    if (!provider)
        return "(none)\t\t\t-";
    std::string type = "?";
    VARIANT value;
    VariantInit(&value);
    if (SUCCEEDED(provider->GetPropertyValue(controlTypeProperty, &value))) {
        if (value.vt == VT_I4)
            type = nameOf(controlTypeNames, value.lVal);
        else if (value.vt == VT_EMPTY)
            type = "(none)";
    }
    VariantClear(&value);
    std::string name = textProperty(provider, nameProperty);
    const std::string id = textProperty(provider, automationIdProperty);
    const HWND hwnd = hostWindow(provider);
    const std::string window = hwnd ? "window:" + windowTitle(hwnd) : std::string("-");
    if (name.empty() && hwnd)
        name = window;
    return type + "\t" + name + "\t" + id + "\t" + window;
}

} // namespace

// --- What Qt and the game call -----------------------------------------------

extern "C" {

BOOL WINAPI UiaClientsAreListening()
{
    return TRUE;
}

LRESULT WINAPI UiaReturnRawElementProvider(HWND hwnd, WPARAM, LPARAM lParam, IRawElementProviderSimple *)
{
    writeLine("reader-request\t" + windowTitle(hwnd) + "\t" + std::to_string(LONG_PTR(lParam)));
    return 0;
}

HRESULT WINAPI UiaHostProviderFromHwnd(HWND hwnd, IRawElementProviderSimple **provider)
{
    if (!provider)
        return E_INVALIDARG;
    *provider = nullptr;
    if (!hwnd || !IsWindow(hwnd))
        return E_INVALIDARG;
    *provider = new (std::nothrow) HostProvider(hwnd);
    return *provider ? S_OK : E_OUTOFMEMORY;
}

HRESULT WINAPI UiaRaiseAutomationEvent(IRawElementProviderSimple *provider, EVENTID id)
{
    if (id == focusChangedEvent)
        writeLine("focus\t" + sender(provider));
    else
        writeLine("event\t" + nameOf(eventNames, id) + "\t" + sender(provider));
    return S_OK;
}

HRESULT WINAPI UiaRaiseAutomationPropertyChangedEvent(IRawElementProviderSimple *provider, PROPERTYID id,
                                                      VARIANT oldValue, VARIANT newValue)
{
    writeLine("property\t" + nameOf(propertyNames, id) + "\t" + variantText(oldValue) + "\t" +
              variantText(newValue) + "\t" + sender(provider));
    return S_OK;
}

HRESULT WINAPI UiaRaiseNotificationEvent(IRawElementProviderSimple *provider, int kind, int processing,
                                         BSTR displayString, BSTR activityId)
{
    writeLine("notification\t" + nameOf(kindNames, kind) + "\t" + nameOf(processingNames, processing) +
              "\t" + text(activityId) + "\t" + sender(provider) + "\t" + text(displayString));
    return S_OK;
}

HRESULT WINAPI UiaRaiseStructureChangedEvent(IRawElementProviderSimple *provider, int change,
                                             int *runtimeId, int runtimeIdLength)
{
    std::string id;
    for (int i = 0; runtimeId && i < runtimeIdLength && i < 16; ++i) {
        if (i > 0)
            id += '.';
        id += std::to_string(runtimeId[i]);
    }
    writeLine("structure\t" + nameOf(structureNames, change) + "\t" + id + "\t" + sender(provider));
    return S_OK;
}

HRESULT WINAPI UiaRaiseAsyncContentLoadedEvent(IRawElementProviderSimple *provider, int state,
                                               double percentComplete)
{
    char percent[32];
    std::snprintf(percent, sizeof percent, "%g", percentComplete);
    writeLine("loaded\t" + nameOf(loadedNames, state) + "\t" + percent + "\t" + sender(provider));
    return S_OK;
}

HRESULT WINAPI UiaDisconnectProvider(IRawElementProviderSimple *provider)
{
    writeLine("disconnect\t" + sender(provider));
    return S_OK;
}

HRESULT WINAPI UiaDisconnectAllProviders()
{
    writeLine("disconnect-all");
    return S_OK;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        InitializeCriticalSection(&logLock);
        QueryPerformanceFrequency(&clockFrequency);
        openLog();
        wchar_t program[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
        const wchar_t *base = program;
        for (DWORD i = 0; i < length; ++i) {
            if (program[i] == L'\\' || program[i] == L'/')
                base = program + i + 1;
        }
        writeLine("attached\t" + text(base) + "\t" + std::to_string(GetCurrentProcessId()));
    } else if (reason == DLL_PROCESS_DETACH) {
        if (logFile != INVALID_HANDLE_VALUE)
            CloseHandle(logFile);
        logFile = INVALID_HANDLE_VALUE;
    }
    return TRUE;
}

} // extern "C"

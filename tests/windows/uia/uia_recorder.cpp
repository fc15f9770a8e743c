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
//   runtime-id      <runtime id>  <sender>     (after each notification)
//
// A reader's own request can also carry a command for the stand-in, so that
// a test can act as a reader browsing the window: the request's wParam is a
// global atom (blackjack_reader_request --command), whose text is one of
//
//   tree:<label>        every element the reader can reach from the window's
//                       root, one "tree" line each, depth first
//   invoke:<a>;<b>...   Invoke on the elements named a, b, ... one at once
//                       after the other (as a reader that presses quickly)
//   setfocus-unfocusable  SetFocus on every element that says it cannot
//                       take the focus
//   maximize            SetVisualState(Maximized) on the window's element
//
// and what it does is logged, on the game's GUI thread, inside the request:
//
//   tree       <label>  <depth>  <control type>  <name>  <automation id>
//              <states>  <patterns>  <runtime id>  <rectangle>
//   invoke     <name>  <result>
//   setfocus   <name>  <automation id>  <result>
//   maximize   <result>
//   command    <text>  done
//
// <states> lists focusable, focused, disabled, offscreen and
// labeledby=<name>; <patterns> lists each pattern the element offers, a
// Value with its text and "ro" or "rw", a Window with its visual state and
// whether it can be maximized. A runtime id is written as the real core
// makes it: UiaAppendRuntimeId (3) at the front stands for the runtime id of
// the window handle that hosts the element or its fragment ("42.<handle>"),
// and a provider that gives none and stands on a window handle has that one.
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

namespace recorder {

// The pattern interfaces the stand-in calls as a reader would, laid out as
// Windows defines them (MinGW's headers leave them out). Outside the unnamed
// namespace: GCC takes a call through an interface that nothing in this file
// implements, if only this file can see it, for one that never happens.
enum VisualState
{
    VisualState_Normal = 0,
    VisualState_Maximized = 1,
    VisualState_Minimized = 2
};

struct InvokePattern : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};
const IID invokePatternIid = {
    0x54fcb24b, 0xe18e, 0x47a2, {0xb4, 0xd3, 0xec, 0xcb, 0xe7, 0x75, 0x99, 0xa2}};

struct ValuePattern : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Value(BSTR *value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL *readOnly) = 0;
};
const IID valuePatternIid = {
    0xc7935180, 0x6fb3, 0x4201, {0xb1, 0x74, 0x7d, 0xf7, 0x3a, 0xdb, 0xf6, 0x4a}};

struct WindowPattern : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE SetVisualState(int state) = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    virtual HRESULT STDMETHODCALLTYPE WaitForInputIdle(int milliseconds, BOOL *idle) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanMaximize(BOOL *can) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanMinimize(BOOL *can) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsModal(BOOL *modal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WindowVisualState(int *state) = 0;
};
const IID windowPatternIid = {
    0x987df77b, 0xdb06, 0x4d77, {0x8f, 0x8a, 0x86, 0xa9, 0xc3, 0xbb, 0x90, 0xb9}};

} // namespace recorder

namespace {

using namespace recorder;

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

constexpr PATTERNID invokePatternId = 10000;
constexpr PATTERNID valuePatternId = 10002;
constexpr PATTERNID windowPatternId = 10009;

constexpr PROPERTYID controlTypeProperty = 30003;
constexpr PROPERTYID hasKeyboardFocusProperty = 30008;
constexpr PROPERTYID isKeyboardFocusableProperty = 30009;
constexpr PROPERTYID isEnabledProperty = 30010;
constexpr PROPERTYID labeledByProperty = 30018;
constexpr PROPERTYID isOffscreenProperty = 30022;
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

constexpr Named patternNames[] = {
    {10000, "Invoke"},       {10001, "Selection"},     {10002, "Value"},
    {10003, "RangeValue"},   {10004, "Scroll"},        {10005, "ExpandCollapse"},
    {10006, "Grid"},         {10007, "GridItem"},      {10008, "MultipleView"},
    {10009, "Window"},       {10010, "SelectionItem"}, {10011, "Dock"},
    {10012, "Table"},        {10013, "TableItem"},     {10014, "Text"},
    {10015, "Toggle"},       {10016, "Transform"},     {10017, "ScrollItem"},
    {10024, "TextPattern2"},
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

// --- Acting as a reader that browses ---------------------------------------

bool boolProperty(IRawElementProviderSimple *provider, PROPERTYID property)
{
    bool result = false;
    VARIANT value;
    VariantInit(&value);
    if (SUCCEEDED(provider->GetPropertyValue(property, &value)) && value.vt == VT_BOOL)
        result = value.boolVal != VARIANT_FALSE;
    VariantClear(&value);
    return result;
}

std::string controlType(IRawElementProviderSimple *provider)
{
    std::string type = "(none)";
    VARIANT value;
    VariantInit(&value);
    if (SUCCEEDED(provider->GetPropertyValue(controlTypeProperty, &value)) && value.vt == VT_I4)
        type = nameOf(controlTypeNames, value.lVal);
    VariantClear(&value);
    return type;
}

// The fragment side of a provider, or null (the caller releases it).
IRawElementProviderFragment *fragmentOf(IUnknown *provider)
{
    IRawElementProviderFragment *fragment = nullptr;
    if (!provider || FAILED(provider->QueryInterface(IID_IRawElementProviderFragment,
                                                     reinterpret_cast<void **>(&fragment))))
        return nullptr;
    return fragment;
}

// The runtime id as the core makes it (see the top of this file).
std::string runtimeId(IRawElementProviderSimple *provider)
{
    std::string id;
    bool fromHost = false;
    if (IRawElementProviderFragment *fragment = fragmentOf(provider)) {
        SAFEARRAY *parts = nullptr;
        if (SUCCEEDED(fragment->GetRuntimeId(&parts)) && parts) {
            LONG low = 0, high = -1;
            SafeArrayGetLBound(parts, 1, &low);
            SafeArrayGetUBound(parts, 1, &high);
            for (LONG i = low; i <= high && i - low < 16; ++i) {
                int part = 0;
                SafeArrayGetElement(parts, &i, &part);
                if (i == low && part == 3) {
                    fromHost = true;
                    continue;
                }
                if (!id.empty())
                    id += '.';
                id += std::to_string(part);
            }
            SafeArrayDestroy(parts);
        }
        fragment->Release();
    }
    if (id.empty() || fromHost) {
        // The window handle that hosts the element, or else its fragment's.
        HWND hwnd = hostWindow(provider);
        if (!hwnd) {
            if (IRawElementProviderFragment *fragment = fragmentOf(provider)) {
                IRawElementProviderFragmentRoot *root = nullptr;
                if (SUCCEEDED(fragment->get_FragmentRoot(&root)) && root) {
                    IRawElementProviderSimple *simple = nullptr;
                    if (SUCCEEDED(root->QueryInterface(IID_IRawElementProviderSimple,
                                                       reinterpret_cast<void **>(&simple)))) {
                        hwnd = hostWindow(simple);
                        simple->Release();
                    }
                    root->Release();
                }
                fragment->Release();
            }
        }
        if (!hwnd)
            return id.empty() ? std::string("(none)") : std::string("?.").append(id);
        const std::string host = "42." + std::to_string(LONG_PTR(hwnd));
        return id.empty() ? host : host + "." + id;
    }
    return id;
}

// A pattern's interface, or null (the caller releases it).
template <typename Pattern> Pattern *typedPattern(IUnknown *unknown, const IID &iid)
{
    Pattern *typed = nullptr;
    if (!unknown || FAILED(unknown->QueryInterface(iid, reinterpret_cast<void **>(&typed))))
        return nullptr;
    return typed;
}

template <typename Pattern>
Pattern *pattern(IRawElementProviderSimple *provider, PATTERNID id, const IID &iid)
{
    IUnknown *unknown = nullptr;
    if (FAILED(provider->GetPatternProvider(id, &unknown)) || !unknown)
        return nullptr;
    Pattern *typed = typedPattern<Pattern>(unknown, iid);
    unknown->Release();
    return typed;
}

std::string patterns(IRawElementProviderSimple *provider)
{
    std::string list;
    for (const Named &named : patternNames) {
        IUnknown *unknown = nullptr;
        if (FAILED(provider->GetPatternProvider(named.id, &unknown)) || !unknown)
            continue;
        std::string shown = named.name;
        if (named.id == valuePatternId) {
            if (auto *value = typedPattern<ValuePattern>(unknown, valuePatternIid)) {
                BSTR current = nullptr;
                BOOL readOnly = FALSE;
                value->get_Value(&current);
                value->get_IsReadOnly(&readOnly);
                shown += "(\"" + text(current) + "\"," + (readOnly ? "ro" : "rw") + ")";
                SysFreeString(current);
                value->Release();
            }
        } else if (named.id == windowPatternId) {
            if (auto *window = typedPattern<WindowPattern>(unknown, windowPatternIid)) {
                BOOL canMaximize = FALSE;
                int state = -1;
                window->get_CanMaximize(&canMaximize);
                window->get_WindowVisualState(&state);
                shown += std::string("(") +
                         (state == VisualState_Maximized   ? "maximized"
                          : state == VisualState_Minimized ? "minimized"
                          : state == VisualState_Normal    ? "normal"
                                                           : "?") +
                         (canMaximize ? ",can-maximize" : ",cannot-maximize") + ")";
                window->Release();
            }
        }
        unknown->Release();
        if (!list.empty())
            list += ' ';
        list += shown;
    }
    return list.empty() ? "-" : list;
}

std::string states(IRawElementProviderSimple *provider)
{
    std::string list;
    const auto add = [&list](const std::string &state) {
        if (!list.empty())
            list += ',';
        list += state;
    };
    if (boolProperty(provider, isKeyboardFocusableProperty))
        add("focusable");
    if (boolProperty(provider, hasKeyboardFocusProperty))
        add("focused");
    if (!boolProperty(provider, isEnabledProperty))
        add("disabled");
    if (boolProperty(provider, isOffscreenProperty))
        add("offscreen");
    VARIANT value;
    VariantInit(&value);
    if (SUCCEEDED(provider->GetPropertyValue(labeledByProperty, &value)) &&
        value.vt == VT_UNKNOWN && value.punkVal) {
        IRawElementProviderSimple *label = nullptr;
        if (SUCCEEDED(value.punkVal->QueryInterface(IID_IRawElementProviderSimple,
                                                    reinterpret_cast<void **>(&label)))) {
            add("labeledby=" + textProperty(label, nameProperty));
            label->Release();
        }
    }
    VariantClear(&value);
    return list.empty() ? "-" : list;
}

std::string rectangle(IRawElementProviderSimple *provider)
{
    std::string shown = "-";
    if (IRawElementProviderFragment *fragment = fragmentOf(provider)) {
        UiaRect place{};
        if (SUCCEEDED(fragment->get_BoundingRectangle(&place))) {
            char written[96];
            std::snprintf(written, sizeof written, "%gx%g@%g,%g", place.width, place.height,
                          place.left, place.top);
            shown = written;
        }
        fragment->Release();
    }
    return shown;
}

// Visits the element and everything under it, depth first, as a reader's
// object navigation does (first child, then next sibling), up to a limit
// that no window of the game comes near.
template <typename Visit>
void walk(IRawElementProviderSimple *provider, int depth, int &left, const Visit &visit)
{
    if (!provider || left-- <= 0 || depth > 16)
        return;
    visit(provider, depth);
    IRawElementProviderFragment *fragment = fragmentOf(provider);
    if (!fragment)
        return;
    IRawElementProviderFragment *child = nullptr;
    if (FAILED(fragment->Navigate(NavigateDirection_FirstChild, &child)))
        child = nullptr;
    fragment->Release();
    while (child && left > 0) {
        IRawElementProviderSimple *simple = nullptr;
        if (SUCCEEDED(child->QueryInterface(IID_IRawElementProviderSimple,
                                            reinterpret_cast<void **>(&simple)))) {
            walk(simple, depth + 1, left, visit);
            simple->Release();
        }
        IRawElementProviderFragment *next = nullptr;
        if (FAILED(child->Navigate(NavigateDirection_NextSibling, &next)))
            next = nullptr;
        child->Release();
        child = next;
    }
    if (child)
        child->Release();
}

template <typename Visit> void walk(IRawElementProviderSimple *root, const Visit &visit)
{
    int left = 1000;
    walk(root, 0, left, visit);
}

std::string hresult(HRESULT result)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(result));
    return text;
}

void dumpTree(IRawElementProviderSimple *root, const std::string &label)
{
    walk(root, [&label](IRawElementProviderSimple *element, int depth) {
        writeLine("tree\t" + label + "\t" + std::to_string(depth) + "\t" + controlType(element) +
                  "\t" + textProperty(element, nameProperty) + "\t" +
                  textProperty(element, automationIdProperty) + "\t" + states(element) + "\t" +
                  patterns(element) + "\t" + runtimeId(element) + "\t" + rectangle(element));
    });
}

void invokeNamed(IRawElementProviderSimple *root, const std::string &names)
{
    std::string rest = names;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        const std::string name = rest.substr(0, end);
        rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
        IRawElementProviderSimple *found = nullptr;
        walk(root, [&](IRawElementProviderSimple *element, int) {
            if (!found && textProperty(element, nameProperty) == name) {
                found = element;
                found->AddRef();
            }
        });
        if (!found) {
            writeLine("invoke\t" + name + "\tnot found");
            continue;
        }
        auto *invoke = pattern<InvokePattern>(found, invokePatternId, invokePatternIid);
        writeLine("invoke\t" + name + "\t" + (invoke ? hresult(invoke->Invoke()) : "no Invoke"));
        if (invoke)
            invoke->Release();
        found->Release();
    }
}

void setFocusOnUnfocusable(IRawElementProviderSimple *root)
{
    walk(root, [](IRawElementProviderSimple *element, int depth) {
        if (depth == 0 || boolProperty(element, isKeyboardFocusableProperty))
            return;
        IRawElementProviderFragment *fragment = fragmentOf(element);
        const std::string result = fragment ? hresult(fragment->SetFocus()) : "no fragment";
        if (fragment)
            fragment->Release();
        writeLine("setfocus\t" + textProperty(element, nameProperty) + "\t" +
                  textProperty(element, automationIdProperty) + "\t" + result);
    });
}

void maximize(IRawElementProviderSimple *root)
{
    auto *window = pattern<WindowPattern>(root, windowPatternId, windowPatternIid);
    writeLine("maximize\t" +
              (window ? hresult(window->SetVisualState(VisualState_Maximized)) : "no Window"));
    if (window)
        window->Release();
}

// A command carried by a reader's request (see the top of this file).
void runCommand(IRawElementProviderSimple *root, const std::string &command)
{
    if (!root) {
        writeLine("command\t" + command + "\tno root element");
        return;
    }
    if (command.rfind("tree:", 0) == 0)
        dumpTree(root, command.substr(5));
    else if (command.rfind("invoke:", 0) == 0)
        invokeNamed(root, command.substr(7));
    else if (command == "setfocus-unfocusable")
        setFocusOnUnfocusable(root);
    else if (command == "maximize")
        maximize(root);
    else {
        writeLine("command\t" + command + "\tunknown");
        return;
    }
    writeLine("command\t" + command + "\tdone");
}

} // namespace

// --- What Qt and the game call -----------------------------------------------

extern "C" {

BOOL WINAPI UiaClientsAreListening()
{
    return TRUE;
}

LRESULT WINAPI UiaReturnRawElementProvider(HWND hwnd, WPARAM wParam, LPARAM lParam,
                                           IRawElementProviderSimple *provider)
{
    writeLine("reader-request\t" + windowTitle(hwnd) + "\t" + std::to_string(LONG_PTR(lParam)));
    // A command for the stand-in comes as a global atom; a reader's own
    // request has 0 there.
    wchar_t command[256] = {};
    if (wParam >= 0xC000 && wParam <= 0xFFFF &&
        GlobalGetAtomNameW(ATOM(wParam), command, int(sizeof command / sizeof *command)) > 0)
        runCommand(provider, text(command, int(wcslen(command))));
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
    if (provider)
        writeLine("runtime-id\t" + runtimeId(provider) + "\t" + sender(provider));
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

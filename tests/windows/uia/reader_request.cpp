// SPDX-License-Identifier: GPL-3.0-or-later
// Asks the game's window what a Windows screen reader asks first when it
// meets a window: the UI Automation root element (WM_GETOBJECT with
// UiaRootObjectId). That request is what turns the game's UI Automation on.
//
//   blackjack_reader_request [--count N] [--title TITLE] [--command TEXT]
//
// The window is the one visible top-level window with a title bar titled
// exactly "Black Jack" (or TITLE): an open menu is a window of the same title
// without one. It is asked N times (1 by default), each waiting for its
// answer. Exit code: 0 every request was answered, 1 a request went
// unanswered within 10 s, 2 no such window, 3 more than one, 4 a wrong
// command line.
//
// With --command, each request also carries TEXT for the recording stand-in
// of UIAutomationCore.dll (uia_recorder.cpp), as a global atom in the
// request's wParam, where a reader's own request has 0: the stand-in then
// acts on the window as a reader that browses it would, and logs it.
#include <windows.h>

#include <cwchar>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// UiaRootObjectId, as Windows defines it.
constexpr LPARAM uiaRootObjectId = -25;

struct Search
{
    const wchar_t *title;
    std::vector<HWND> found;
};

BOOL CALLBACK lookAt(HWND hwnd, LPARAM data)
{
    auto *search = reinterpret_cast<Search *>(data);
    if (!IsWindowVisible(hwnd) || (GetWindowLongW(hwnd, GWL_STYLE) & WS_CAPTION) != WS_CAPTION)
        return TRUE;
    wchar_t title[256] = {};
    const int length = GetWindowTextW(hwnd, title, 256);
    if (length > 0 && std::wcscmp(title, search->title) == 0)
        search->found.push_back(hwnd);
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    int count = 1;
    const wchar_t *title = L"Black Jack";
    const wchar_t *command = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::wcscmp(argv[i], L"--count") == 0 && i + 1 < argc) {
            wchar_t *end = nullptr;
            const long n = std::wcstol(argv[++i], &end, 10);
            if (!end || *end != L'\0' || n < 1 || n > 100) {
                std::fprintf(stderr, "--count takes a number from 1 to 100\n");
                return 4;
            }
            count = int(n);
        } else if (std::wcscmp(argv[i], L"--title") == 0 && i + 1 < argc) {
            title = argv[++i];
        } else if (std::wcscmp(argv[i], L"--command") == 0 && i + 1 < argc) {
            command = argv[++i];
        } else {
            std::fprintf(stderr, "usage: blackjack_reader_request [--count N] [--title TITLE] "
                                 "[--command TEXT]\n");
            return 4;
        }
    }

    Search search{title, {}};
    EnumWindows(lookAt, reinterpret_cast<LPARAM>(&search));
    if (search.found.empty()) {
        std::fprintf(stderr, "no visible window with that title\n");
        return 2;
    }
    if (search.found.size() > 1) {
        std::fprintf(stderr, "%zu visible windows with that title\n", search.found.size());
        return 3;
    }
    const HWND window = search.found.front();
    const ATOM atom = command ? GlobalAddAtomW(command) : 0;
    if (command && !atom) {
        std::fprintf(stderr, "the command could not be made an atom (error %lu)\n", GetLastError());
        return 4;
    }
    for (int i = 1; i <= count; ++i) {
        DWORD_PTR answer = 0;
        if (!SendMessageTimeoutW(window, WM_GETOBJECT, WPARAM(atom), uiaRootObjectId,
                                 SMTO_ABORTIFHUNG | SMTO_BLOCK, 10000, &answer)) {
            std::fprintf(stderr, "request %d of %d went unanswered (error %lu)\n", i, count,
                         GetLastError());
            if (atom)
                GlobalDeleteAtom(atom);
            return 1;
        }
        std::printf("request %d of %d answered: %llu\n", i, count,
                    static_cast<unsigned long long>(answer));
    }
    if (atom)
        GlobalDeleteAtom(atom);
    std::fflush(stdout);
    return 0;
}

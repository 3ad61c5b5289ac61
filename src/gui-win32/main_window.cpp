// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui-win32/main_window.h"

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <exception>
#include <vector>

#include "gui-win32/login_dialog.h"
#include "gui-win32/texts.h"
#include "platform/paths.h"
#include "platform/settings_folders.h"
#include "platform/wide_path.h"

namespace kolmar::win32 {

namespace {

// Repainting while a pass runs is throttled to this interval, so that a world-size run is
// not slowed down by it.
constexpr ULONGLONG kRepaintIntervalMs = 40;

// Sizes in pixels at 96 DPI, scaled to the window's DPI.
constexpr int kWindowWidth = 632;
constexpr int kMargin = 8;
constexpr int kGap = 6;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kEditHeight = 21;
constexpr int kGaugeHeight = 18;
constexpr int kPercentWidth = 40;
constexpr int kFontPoints = 9;

enum ControlId : int { kStartId = 1001, kDirId, kBrowseId, kDirbId };

// The window's DPI: that of its monitor where Windows tells it (Windows 10 and later), else
// the system's.
UINT windowDpi(HWND window) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow)
        if (const UINT dpi = getDpiForWindow(window)) return dpi;
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

std::wstring windowText(HWND control) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

void setText(HWND control, const std::wstring& text) {
    if (windowText(control) != text) SetWindowTextW(control, text.c_str());  // no flicker when unchanged
}

void showControl(HWND control, bool visible) { ShowWindow(control, visible ? SW_SHOWNA : SW_HIDE); }

// Moves and sizes a control, leaving its place among its siblings and the focus as they are.
void place(HWND control, int x, int y, int width, int height) {
    SetWindowPos(control, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// True when the control is shown itself, also while its window is not (yet) on the screen.
bool shown(HWND control) { return (GetWindowLongPtrW(control, GWL_STYLE) & WS_VISIBLE) != 0; }

std::wstring joined(const std::vector<std::wstring>& parts, const std::wstring& separator) {
    std::wstring text;
    for (const std::wstring& part : parts) {
        if (!text.empty()) text += separator;
        text += part;
    }
    return text;
}

// The deepest folder of `path` that exists: the path itself, else the nearest folder above it.
std::wstring nearestExistingFolder(std::wstring folder) {
    while (!folder.empty()) {
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return folder;
        const size_t separator = folder.find_last_of(L"\\/");
        if (separator == std::wstring::npos) return {};
        folder.resize(separator);
    }
    return {};
}

int CALLBACK browseProcedure(HWND dialog, UINT message, LPARAM, LPARAM start) {
    if (message == BFFM_INITIALIZED && start) SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, start);
    return 0;
}

}  // namespace

MainWindow::MainWindow(std::string home) {
    app::FormHost host;
    host.pumpMessages = [this] { pumpMessages(); };
    host.login = [this](const std::string& name) { return askLogin(window_, name); };
    host.close = [this] {
        showRunSummary(true);
        closingByForm_ = true;
        PostMessageW(window_, WM_CLOSE, 0, 0);
    };
    form_ = std::make_unique<app::TForm1>(std::move(host), std::move(home));
}

MainWindow::~MainWindow() {
    if (window_) DestroyWindow(window_);
    if (font_) DeleteObject(font_);
}

std::wstring MainWindow::title() const { return tr(u8"Konverze Kolmar FS Wilco -> X-plane"); }

void MainWindow::show(int showCommand) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);  // the dialog face colour
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass);
    // Enter and Esc, Tab between the controls: the window is driven like a dialog.
    CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, title().c_str(),
                    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, CW_USEDEFAULT,
                    CW_USEDEFAULT, kWindowWidth, 200, nullptr, nullptr, windowClass.hInstance, this);
    dpi_ = windowDpi(window_);
    createControls();
    applyFont();
    try {
        form_->FormShow();
    } catch (const std::exception& error) {
        MessageBoxW(window_, errorBoxText(error).c_str(), title().c_str(), MB_ICONSTOP | MB_OK);
    }
    render();
    // In the middle of the free area of the screen the window opens on.
    RECT frame;
    GetWindowRect(window_, &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& area = monitor.rcWork;
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    SetWindowPos(window_, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(window_, showCommand);
    UpdateWindow(window_);
}

void MainWindow::createControls() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    auto make = [&](const wchar_t* className, const std::wstring& text, DWORD style, int id = 0, DWORD exStyle = 0) {
        return CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | style, 0, 0, 0, 0, window_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    };
    // Screen readers name a field by the label before it: each label is made before its control.
    caption1_ = make(L"STATIC", tr(u8"Databáze FS Wilco:"), SS_NOPREFIX);
    label1_ = make(L"STATIC", L"", SS_NOPREFIX | SS_PATHELLIPSIS);
    caption2_ = make(L"STATIC", tr(u8"X-Plane:"), SS_NOPREFIX);
    label2_ = make(L"STATIC", L"", SS_NOPREFIX | SS_PATHELLIPSIS);
    button2_ = make(L"BUTTON", tr(u8"Start"), WS_TABSTOP | BS_PUSHBUTTON | WS_VISIBLE, kStartId);
    notice_ = make(L"STATIC", L"", SS_NOPREFIX);
    layoutLabel_ = make(L"STATIC", L"", SS_NOPREFIX);
    question_ = make(L"STATIC", L"", SS_NOPREFIX);
    dir_ = make(L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, kDirId, WS_EX_CLIENTEDGE);
    browse_ = make(L"BUTTON", tr(u8"Vybrat složku…"), WS_TABSTOP | BS_PUSHBUTTON, kBrowseId);
    dirb_ = make(L"BUTTON", tr(u8"Potvrdit složku"), WS_TABSTOP | BS_PUSHBUTTON, kDirbId);
    label3_ = make(L"STATIC", L"", SS_NOPREFIX | SS_CENTER);
    gauge1_ = make(PROGRESS_CLASSW, L"", 0);
    percent_ = make(L"STATIC", L"", SS_NOPREFIX | SS_RIGHT);
    EnableWindow(button2_, FALSE);
}

int MainWindow::scaled(int pixels) const { return MulDiv(pixels, static_cast<int>(dpi_), 96); }

void MainWindow::applyFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONTW face = metrics.lfMessageFont;
    face.lfHeight = -MulDiv(kFontPoints, static_cast<int>(dpi_), 72);
    face.lfWidth = 0;
    HFONT font = CreateFontIndirectW(&face);
    for (HWND child = GetWindow(window_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (font_) DeleteObject(font_);
    font_ = font;
}

std::wstring MainWindow::question() const {
    return form_->AskingForDatabase ? tr(u8"Složka databáze FS Wilco (ta, ve které leží nd.mdb):")
                                    : tr(u8"Složka X-Plane (ta, ve které je Resources):");
}

std::wstring MainWindow::missingSettingsNotice() const {
    // Only the folders where the user should put the file, not every folder searched.
    std::vector<std::wstring> places;
    for (const std::string& folder : platform::settingsFilePlaces(form_->settingsFolders()))
        places.push_back(fromPath(folder));
    std::wstring example = platform::wideFromUtf8(platform::settingsFileExample());
    while (!example.empty() && iswspace(example.back())) example.pop_back();
    std::wstring text = arg(tr(u8"Soubor kolmar.ini není v %1."), {joined(places, tr(u8" ani v "))}) + L" " +
                        tr(u8"Zadejte složky níže.") + L"\n\n" +
                        tr(u8"kolmar.ini obsahuje oddíl [Main] se dvěma klíči: CestaND, složku Flight Simulatoru 9 "
                           u8"(jeho databáze leží pod ní ve feelthere/nd/), a CestaXP, složku X-Plane (tu, ve které je "
                           u8"Resources). Písmeno jednotky značí tuto jednotku prefixu Wine a ~ domovskou složku; pro "
                           u8"Flight Simulator 9 pod Wine a X-Plane 12 nainstalovaný pro Linux:") +
                        L"\n" + example;
    // Static controls break lines at CR LF.
    std::wstring shown;
    for (wchar_t c : text) {
        if (c == L'\n') shown += L'\r';
        if (c != L'\r') shown += c;
    }
    return shown;
}

std::wstring MainWindow::layoutLine() const {
    const app::FormControls& c = form_->controls;
    if (!c.layout) return fromAnsi(c.layoutLabel);  // why no layout can be written
    const std::wstring folder = fromPath(c.layout->folder);
    if (c.layout->classic()) return arg(tr(u8"X-Plane 8 až 10 (navaidy 810, fixy 600, airways 640) do %1"), {folder});
    return arg(tr(u8"X-Plane 11 a 12 (navaidy %1, fixy 1101, airways 1100) do %2"),
               {std::to_wstring(c.layout->navVersion), folder});
}

void MainWindow::render() {
    const app::FormControls& c = form_->controls;
    const bool running = form_->running();
    // Start is pressed once per run: while one runs it is disabled.
    EnableWindow(button2_, c.Button2Enabled && !running);
    // The folders show once both files are found; before that, why they are asked for.
    const bool foldersKnown = c.Button2Enabled;
    for (HWND folderRow : {caption1_, label1_, caption2_, label2_}) showControl(folderRow, foldersKnown);
    setText(label1_, fromPath(c.Label1));
    setText(label2_, fromPath(c.Label2));
    const platform::SettingsFolders& settings = form_->settingsFolders();
    const bool noticeShown = !foldersKnown && !settings.settingsFileFound && !settings.searched.empty();
    if (noticeShown) setText(notice_, missingSettingsNotice());
    showControl(notice_, noticeShown);
    setText(layoutLabel_, layoutLine());
    showControl(layoutLabel_, foldersKnown && !c.dirVisible);

    setText(question_, question());
    showControl(question_, c.dirVisible);
    if (GetFocus() != dir_) setText(dir_, fromPath(c.dirText));
    showControl(dir_, c.dirVisible);
    showControl(browse_, c.dirVisible);
    showControl(dirb_, c.dirbVisible);

    // The panel shows the progress of a run in progress; a run that ended leaves none.
    const bool panelShown = c.Panel3Visible && running;
    for (HWND part : {label3_, gauge1_, percent_}) showControl(part, panelShown);
    setText(label3_, formText(c.Label3));
    const int range = std::max(c.gaugeMaximum - c.gaugeMinimum, 1);
    SendMessageW(gauge1_, PBM_SETRANGE32, 0, range);
    SendMessageW(gauge1_, PBM_SETPOS, std::min(std::max(c.gaugeProgress - c.gaugeMinimum, 0), range), 0);
    setText(percent_, std::to_wstring(c.gaugePercent()) + L" %");
    placeControls();
}

// The window's font selected into a device context of the window, to measure the controls'
// texts by, and the sizes at the window's DPI that the controls are placed by.
struct MainWindow::Placement {
    Placement(const MainWindow& owner, int clientWidth);
    ~Placement() {
        SelectObject(dc, oldFont);
        ReleaseDC(window, dc);
    }
    Placement(const Placement&) = delete;
    Placement& operator=(const Placement&) = delete;

    int textWidth(HWND control) const {
        const std::wstring text = windowText(control);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
    }
    // The height of the control's text wrapped at `width`.
    int wrappedHeight(HWND control, int width) const {
        std::wstring text = windowText(control);
        RECT box{0, 0, width, 0};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        return static_cast<int>(box.bottom);
    }

    HWND window;
    HDC dc;
    HGDIOBJ oldFont;
    TEXTMETRICW metrics{};
    int margin = 0;
    int gap = 0;
    int line = 0;  // the height of a line of text
    int buttonWidth = 0;
    int buttonHeight = 0;
    int contentWidth = 0;  // left of Start
    int captionWidth = 0;
};

MainWindow::Placement::Placement(const MainWindow& owner, int clientWidth)
    : window(owner.window_), dc(GetDC(window)), oldFont(SelectObject(dc, owner.font_)) {
    GetTextMetricsW(dc, &metrics);
    margin = owner.scaled(kMargin);
    gap = owner.scaled(kGap);
    line = metrics.tmHeight + owner.scaled(2);
    buttonWidth = std::max(owner.scaled(kButtonWidth), textWidth(owner.button2_) + owner.scaled(16));
    buttonHeight = std::max(owner.scaled(kButtonHeight), line + owner.scaled(6));
    contentWidth = clientWidth - 2 * margin - gap - buttonWidth;
    captionWidth = std::max(textWidth(owner.caption1_), textWidth(owner.caption2_)) + gap;
}

void MainWindow::placeControls() {
    RECT client;
    GetClientRect(window_, &client);
    int height = 0;
    {
        const Placement at(*this, client.right);
        MoveWindow(button2_, client.right - at.margin - at.buttonWidth, at.margin, at.buttonWidth, at.buttonHeight,
                   TRUE);
        int y = at.margin;
        y = placeFolderRows(at, y);
        y = placeWrappedTexts(at, y);
        y = placeFolderPrompt(at, y);
        y = placeProgressPanel(at, y);
        // The client area as high as its contents, at least as high as Start with its margins.
        height = std::max(y - at.gap + at.margin, 2 * at.margin + at.buttonHeight);
    }
    if (height != client.bottom) fitClientHeight(client.right, height);
    InvalidateRect(window_, nullptr, TRUE);
}

int MainWindow::placeFolderRows(const Placement& at, int y) {
    if (!shown(caption1_)) return y;
    place(caption1_, at.margin, y, at.captionWidth, at.line);
    place(label1_, at.margin + at.captionWidth, y, at.contentWidth - at.captionWidth, at.line);
    y += at.line + scaled(2);
    place(caption2_, at.margin, y, at.captionWidth, at.line);
    place(label2_, at.margin + at.captionWidth, y, at.contentWidth - at.captionWidth, at.line);
    return y + at.line + at.gap;
}

int MainWindow::placeWrappedTexts(const Placement& at, int y) {
    for (HWND wrapped : {notice_, layoutLabel_, question_}) {
        if (!shown(wrapped)) continue;
        const int height = at.wrappedHeight(wrapped, at.contentWidth);
        place(wrapped, at.margin, y, at.contentWidth, height);
        y += height + at.gap;
    }
    return y;
}

int MainWindow::placeFolderPrompt(const Placement& at, int y) {
    if (!shown(dir_)) return y;
    const int browseWidth = at.textWidth(browse_) + scaled(16), dirbWidth = at.textWidth(dirb_) + scaled(16);
    const int editHeight = std::max(scaled(kEditHeight), at.line + scaled(6));
    place(dir_, at.margin, y, at.contentWidth - browseWidth - dirbWidth - 2 * scaled(2), editHeight);
    place(browse_, at.margin + at.contentWidth - browseWidth - dirbWidth - scaled(2), y, browseWidth, editHeight);
    place(dirb_, at.margin + at.contentWidth - dirbWidth, y, dirbWidth, editHeight);
    return y + editHeight + at.gap;
}

int MainWindow::placeProgressPanel(const Placement& at, int y) {
    panel3_ = {};
    if (!shown(gauge1_)) return y;
    const int inner = scaled(kGap), gaugeHeight = std::max(scaled(kGaugeHeight), at.line);
    const int percentWidth = scaled(kPercentWidth);
    const int barTop = y + inner + at.line + scaled(4);
    place(label3_, at.margin + inner, y + inner, at.contentWidth - 2 * inner, at.line);
    place(gauge1_, at.margin + inner, barTop, at.contentWidth - 3 * inner - percentWidth, gaugeHeight);
    place(percent_, at.margin + at.contentWidth - inner - percentWidth, barTop, percentWidth, at.line);
    const int panelHeight = 2 * inner + at.line + scaled(4) + gaugeHeight;
    panel3_ = {at.margin, y, at.margin + at.contentWidth, y + panelHeight};
    return y + panelHeight + at.gap;
}

void MainWindow::fitClientHeight(int width, int height) {
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)));
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK MainWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

LRESULT MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kStartId: startClicked(); return 0;
        case kBrowseId: browse(); return 0;
        case kDirbId: dirbClicked(); return 0;
        case kDirId:
            if (HIWORD(wParam) == EN_CHANGE) form_->controls.dirText = toPath(windowText(dir_));
            return 0;
        case IDOK: returnPressed(); return 0;  // Enter
        default: break;
        }
        break;
    case WM_PAINT: {
        // The progress panel's raised edge around its caption and bar.
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window_, &paint);
        if (!IsRectEmpty(&panel3_)) DrawEdge(dc, &panel3_, EDGE_RAISED, BF_RECT);
        EndPaint(window_, &paint);
        return 0;
    }
    case WM_DPICHANGED: {
        dpi_ = HIWORD(wParam);
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        applyFont();
        placeControls();
        return 0;
    }
    case WM_CLOSE:
        if (form_->running() && !closingByForm_) {
            // Closing does not interrupt the run: the program ends when the run has finished.
            closeWhenRunEnds_ = true;
            return 0;
        }
        DestroyWindow(window_);
        return 0;
    case WM_DESTROY:
        window_ = nullptr;
        PostQuitMessage(0);
        return 0;
    default: break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void MainWindow::startClicked() {
    if (form_->running()) return;
    try {
        form_->Button2Click();
    } catch (const std::exception& error) {
        render();
        MessageBoxW(window_, errorBoxText(error).c_str(), title().c_str(), MB_ICONSTOP | MB_OK);
        showRunSummary(false);
    }
    if (!window_) return;
    render();
    if (closeWhenRunEnds_) {
        closingByForm_ = true;
        PostMessageW(window_, WM_CLOSE, 0, 0);
    }
}

void MainWindow::returnPressed() {
    if (shown(dir_)) {
        dirbClicked();
    } else if (IsWindowEnabled(button2_)) {
        startClicked();
    }
}

void MainWindow::dirbClicked() {
    form_->controls.dirText = toPath(windowText(dir_));
    form_->dirbClick();
    render();
}

void MainWindow::browse() {
    // The folder of the text when it exists, else the nearest one above it; an empty text
    // opens the folder last picked.
    const std::wstring text = windowText(dir_);
    const std::wstring start = text.empty() ? lastBrowsedFolder_ : nearestExistingFolder(text);
    std::wstring prompt = formText(form_->controls.dirBrowsePrompt);
    if (prompt.empty()) prompt = question();
    BROWSEINFOW info{};
    info.hwndOwner = window_;
    info.lpszTitle = prompt.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = browseProcedure;
    info.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
    PIDLIST_ABSOLUTE picked = SHBrowseForFolderW(&info);
    if (!picked) return;  // cancelled: the text stays
    std::wstring folder(MAX_PATH * 8, L'\0');
    const bool named = SHGetPathFromIDListEx(picked, folder.data(), static_cast<DWORD>(folder.size()), GPFIDL_DEFAULT);
    CoTaskMemFree(picked);
    if (!named) return;
    folder.resize(wcslen(folder.c_str()));
    lastBrowsedFolder_ = folder;
    SetWindowTextW(dir_, folder.c_str());
    form_->controls.dirText = toPath(folder);
}

void MainWindow::pumpMessages() {
    // The form's gauge advances once per row; the window shows it at most every interval.
    const ULONGLONG now = GetTickCount64();
    if (now - lastRepaint_ < kRepaintIntervalMs) return;
    lastRepaint_ = now;
    render();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {  // for the main loop, after the run
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (!window_ || !IsDialogMessageW(window_, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

std::wstring MainWindow::doneText() const {
    std::vector<std::wstring> done;
    // The files under the folder they were written into, each with its lines.
    std::wstring folder;
    std::vector<std::wstring> files;
    for (const navdata::WrittenFile& file : form_->state.written) {
        const std::wstring path = fromPath(file.path);
        const size_t separator = path.find_last_of(L'\\');
        const size_t nameStart = separator == std::wstring::npos ? 0 : separator + 1;
        if (files.empty() || path.substr(0, nameStart) != folder) {
            if (!files.empty()) done.push_back(joined(files, L"\n"));
            folder = path.substr(0, nameStart);
            files = {arg(tr(u8"Zapsáno do %1:"), {folder})};
        }
        files.push_back(L"    " + arg(tr(u8"%1 (řádků: %2)"), {path.substr(nameStart), std::to_wstring(file.lines)}));
    }
    if (!files.empty()) done.push_back(joined(files, L"\n"));
    const std::wstring database = fromPath(form_->state.NdPath + "nd.mdb");
    if (form_->keepDatabase || form_->state.db.ND.keepsCreatedTables())
        done.push_back(arg(tr(u8"%1 zůstal beze změny: tabulka keys byla jen v paměti běhu."), {database}));
    else
        done.push_back(arg(tr(u8"V %1 byla znovu vytvořena tabulka keys, klíčů úseků airways: %2."),
                           {database, std::to_wstring(form_->state.db.keys.recordCount())}));
    return joined(done, L"\n\n");
}

std::wstring MainWindow::notesText() const {
    std::vector<std::wstring> notes;
    const xp11::LayoutRun* run = form_->layoutRun();
    if (run && run->complete && (run->unresolved.total() > 0 || run->unresolved.madeFixes > 0))
        notes.push_back(
            arg(tr(u8"Vynecháno jako nevyřešené: fixy %1, navaidy %2, úseky airways %3; fixy vytvořené pro konce "
                   u8"airways: %4."),
                {std::to_wstring(run->unresolved.fixes), std::to_wstring(run->unresolved.navaids),
                 std::to_wstring(run->unresolved.segments), std::to_wstring(run->unresolved.madeFixes)}) +
            L" " +
            arg(tr(u8"To není chyba: X-Plane 11 a 12 nepřijmou fix ani airway, které nelze přiřadit jedinému "
                   u8"místu; které řádky to jsou a proč, uvádí %1."),
                {fromPath(form_->leftOutReport())}));
    for (const std::string& warning : form_->state.warnings) notes.push_back(fromAnsi(warning));
    return joined(notes, L"\n\n");
}

void MainWindow::showRunSummary(bool completed) {
    // What the run could not do for the safety of the user's files comes first, then what the
    // run did, and below it what it could not do as expected; after a failed run no account
    // of what it did.
    std::vector<std::wstring> parts;
    for (const std::string& warning : form_->state.dataWarnings) parts.push_back(fromAnsi(warning));
    if (completed)
        if (std::wstring done = doneText(); !done.empty()) parts.push_back(done);
    if (std::wstring notes = notesText(); !notes.empty()) parts.push_back(notes);
    if (parts.empty()) return;
    const bool warned = !form_->state.dataWarnings.empty() || !form_->state.warnings.empty();
    MessageBoxW(window_, joined(parts, L"\n\n").c_str(), title().c_str(),
                (warned ? MB_ICONWARNING : MB_ICONINFORMATION) | MB_OK);
}

}  // namespace kolmar::win32

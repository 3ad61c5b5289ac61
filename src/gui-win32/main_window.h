// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Windows desktop window: shows the form's state in native controls and forwards clicks;
// the conversion itself is the form's. The two folders with their captions and Start beside
// them, the layout line below, the folder question with its field and browse button, and the
// progress panel below all of them, placed by the font's size at the window's DPI.

#include <windows.h>

#include <memory>
#include <string>

#include "app/form.h"

namespace kolmar::win32 {

class MainWindow {
public:
    // `home` stands for the program's folder when given.
    explicit MainWindow(std::string home);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Makes and shows the window, then runs the form's start-up check.
    void show(int showCommand);
    HWND handle() const { return window_; }

    // The window class's name, by which the window can be found (FindWindowW).
    static constexpr const wchar_t* kClassName = L"KolmarMainWindow";

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    void createControls();
    void applyFont();
    // Shows the form's state in the controls and places them.
    void render();
    void placeControls();
    // The font's measures and the sizes at the window's DPI that the controls are placed by.
    struct Placement;
    // Each places its controls, when shown, from the top `y` on, and returns the top of what
    // follows below them.
    int placeFolderRows(const Placement& at, int y);
    int placeWrappedTexts(const Placement& at, int y);
    int placeFolderPrompt(const Placement& at, int y);
    int placeProgressPanel(const Placement& at, int y);
    // Sizes the window to a client area of `width` by `height`, leaving it where it is.
    void fitClientHeight(int width, int height);
    int scaled(int pixels) const;

    void startClicked();
    // Enter: confirms the folder while it is asked for, else presses Start.
    void returnPressed();
    void dirbClicked();
    void browse();
    void pumpMessages();
    // The box of what the run did, before the window closes, or of its warnings after it failed.
    void showRunSummary(bool completed);
    std::wstring doneText() const;
    std::wstring notesText() const;
    std::wstring layoutLine() const;
    std::wstring question() const;
    std::wstring missingSettingsNotice() const;
    std::wstring title() const;

    std::unique_ptr<app::TForm1> form_;
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    UINT dpi_ = 96;
    bool closeWhenRunEnds_ = false;
    bool closingByForm_ = false;
    ULONGLONG lastRepaint_ = 0;
    std::wstring lastBrowsedFolder_;

    HWND caption1_ = nullptr;
    HWND label1_ = nullptr;
    HWND caption2_ = nullptr;
    HWND label2_ = nullptr;
    HWND notice_ = nullptr;
    HWND layoutLabel_ = nullptr;
    HWND button2_ = nullptr;
    HWND question_ = nullptr;
    HWND dir_ = nullptr;
    HWND browse_ = nullptr;
    HWND dirb_ = nullptr;
    RECT panel3_{};  // the progress panel's edge, drawn around its caption and bar; empty when hidden
    HWND label3_ = nullptr;
    HWND gauge1_ = nullptr;
    HWND percent_ = nullptr;
};

}  // namespace kolmar::win32

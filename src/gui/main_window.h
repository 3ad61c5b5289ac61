// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop window: shows the form's state and forwards clicks; the conversion itself is the
// form's. Its controls are placed by Qt's layouts, so that they fit any font and scale: the
// two folders with their captions and Start beside them, the layout line below, the folder
// question with its field, and the progress panel below all of them.

#include <QElapsedTimer>
#include <QWidget>
#include <memory>

#include "app/form.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QFrame;

namespace kolmar::gui {

class PathLabel;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // `exeDir` stands for the program's folder when given.
    explicit MainWindow(std::string exeDir = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    app::TForm1& form() { return *form_; }

    QLabel* caption1() const { return caption1_; }
    QLabel* caption2() const { return caption2_; }
    PathLabel* label1() const { return label1_; }
    PathLabel* label2() const { return label2_; }
    // Why the folders are asked for (the settings file was not found), while they are.
    QLabel* noticeLabel() const { return notice_; }
    QLabel* layoutLabel() const { return layoutLabel_; }
    // The layouts a run writes and their folder, in the window's language: the text of
    // layoutLabel() without the places where it may wrap.
    QString layoutLine(const app::FormControls& controls) const;
    QPushButton* startButton() const { return button2_; }
    // Which folder the prompt asks for and why.
    QLabel* questionLabel() const { return question_; }
    QLineEdit* dirEdit() const { return dir_; }
    QToolButton* dirbButton() const { return dirb_; }
    QFrame* panel3() const { return panel3_; }
    QLabel* label3() const { return label3_; }
    QProgressBar* gauge1() const { return gauge1_; }

    // Shows the form's state in the controls.
    void render();
    // What a completed run wrote and changed in nd.mdb, in the box shown before the window closes.
    QString doneText() const;
    // What the run left out and could not do as expected, below it (or alone after a failed run).
    QString notesText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The form's calls back into the window: pumping events, asking for the login, closing.
    app::FormHost formHost();
    // Title, font and face colour.
    void setUpWindow();
    // The two folders with their captions, the notice of the missing settings file and the
    // layout line.
    void createFolderRows();
    // Start, pressed with Return or Enter too.
    void createStartButton();
    // The folder question, its field with the browse action and the button that confirms it;
    // hidden until a folder is asked for.
    void createFolderPrompt();
    // The caption and bar of a run's progress; hidden until a run starts.
    void createProgressPanel();
    // Places the controls in a grid: the folders in two columns, Start beside them, the rest below.
    void layOutControls();

    void startClicked();
    // Return: confirms the folder while it is asked for, else presses Start.
    void returnPressed();
    // The box of what the run did, before the window closes, or of its warnings after it failed.
    void showRunSummary(bool completed);
    void dirbClicked();
    void browse();
    void pumpMessages();
    // A size that fits the contents and the screen, centred in the screen's free area.
    void placeOnScreen();
    QString question() const;
    // Where to put the missing kolmar.ini and what it holds, while the folders are asked for.
    QString missingSettingsNotice(const platform::SettingsFolders& settings) const;

    std::unique_ptr<app::TForm1> form_;
    bool shown_ = false;
    bool closeWhenRunEnds_ = false;
    bool closingByForm_ = false;
    QString lastBrowsedFolder_;
    QElapsedTimer sinceRepaint_;

    QLabel* caption1_;
    PathLabel* label1_;
    QLabel* caption2_;
    PathLabel* label2_;
    QLabel* notice_;
    QLabel* layoutLabel_;  // the layouts a run writes and their folder
    QPushButton* button2_;
    QLabel* question_;
    QLineEdit* dir_;
    QToolButton* dirb_;
    QFrame* panel3_;
    QLabel* label3_;
    QProgressBar* gauge1_;
};

}  // namespace kolmar::gui

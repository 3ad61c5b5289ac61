// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop window: shows the form's state and forwards clicks; the conversion itself is the
// form's.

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

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // `exeDir` stands for the program's folder when given.
    explicit MainWindow(std::string exeDir = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    app::TForm1& form() { return *form_; }

    QLabel* label1() const { return label1_; }
    QLabel* label2() const { return label2_; }
    QLabel* layoutLabel() const { return layoutLabel_; }
    // The layouts a run writes and their folder, in the window's language: the text of
    // layoutLabel() before it is shortened to the window's width.
    QString layoutLine(const app::FormControls& controls) const;
    QPushButton* startButton() const { return button2_; }
    QLineEdit* dirEdit() const { return dir_; }
    QToolButton* dirbButton() const { return dirb_; }
    QFrame* panel3() const { return panel3_; }
    QLabel* label3() const { return label3_; }
    QProgressBar* gauge1() const { return gauge1_; }

    // Shows the form's state in the controls.
    void render();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void startClicked();
    // What the run could not do as expected without failing, in one warning box.
    void showWarnings();
    void dirbClicked();
    void browse();
    void pumpMessages();

    std::unique_ptr<app::TForm1> form_;
    bool shown_ = false;
    bool closeWhenRunEnds_ = false;
    bool closingByForm_ = false;
    QString lastBrowsedFolder_;
    QElapsedTimer sinceRepaint_;

    QLabel* label1_;
    QLabel* label2_;
    QLabel* layoutLabel_;  // the layouts a run writes and their folder
    QPushButton* button2_;
    QLineEdit* dir_;
    QToolButton* dirb_;
    QFrame* panel3_;
    QLabel* label3_;
    QProgressBar* gauge1_;
};

}  // namespace kolmar::gui

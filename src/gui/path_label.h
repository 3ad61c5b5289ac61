// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A label of one folder path: the whole path when it fits, else shortened in its middle to the
// label's width, so that its start and its last folders stay readable; the whole path is the
// label's tool tip and part of what a screen reader says.

#include <QLabel>

namespace kolmar::gui {

class PathLabel : public QLabel {
    Q_OBJECT
public:
    explicit PathLabel(QWidget* parent = nullptr);

    void setPath(const QString& path);
    const QString& path() const { return path_; }
    // The caption before the label, for the name a screen reader gives it.
    void setCaption(const QString& caption);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPath();

    QString path_;
    QString caption_;
};

}  // namespace kolmar::gui

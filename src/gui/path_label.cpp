// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/path_label.h"

namespace kolmar::gui {

namespace {
// The fewest characters a shortened path keeps, with the ellipsis between them.
constexpr int kShortestPathCharacters = 12;
}  // namespace

PathLabel::PathLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void PathLabel::setPath(const QString& path) {
    if (path == path_) return;  // the window shows its state many times a second during a run
    path_ = path;
    setToolTip(path);
    setAccessibleName(caption_.isEmpty() ? path : caption_ + ' ' + path);
    showPath();
    updateGeometry();
}

void PathLabel::setCaption(const QString& caption) {
    caption_ = caption;
    setAccessibleName(path_.isEmpty() ? caption : caption + ' ' + path_);
}

QSize PathLabel::sizeHint() const {
    return {fontMetrics().horizontalAdvance(path_) + 2 * margin() + 2, QLabel::sizeHint().height()};
}

QSize PathLabel::minimumSizeHint() const {
    return {fontMetrics().averageCharWidth() * kShortestPathCharacters, QLabel::minimumSizeHint().height()};
}

void PathLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    showPath();
}

void PathLabel::showPath() {
    const QString shown = fontMetrics().elidedText(path_, Qt::ElideMiddle, contentsRect().width() - 2 * margin());
    if (text() != shown) setText(shown);
}

}  // namespace kolmar::gui

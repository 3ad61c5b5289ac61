// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <exception>

#include "gui/login_dialog.h"
#include "gui/texts.h"
#include "gui/translation.h"

namespace kolmar::gui {

namespace {

// Repainting while a pass runs is throttled to this interval, so that a world-size run is
// not slowed down by it.
constexpr qint64 kRepaintIntervalMs = 40;

// The picture of `dirb`: a hand pointing to the right.
QIcon pointingHandIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(255, 224, 189));
    QPainterPath hand;
    hand.addRoundedRect(QRectF(1.5, 5.5, 7, 8), 2, 2);        // palm and folded fingers
    hand.addRoundedRect(QRectF(6.5, 5.5, 8.5, 3), 1.5, 1.5);  // the pointing finger
    painter.drawPath(hand.simplified());
    painter.drawLine(QPointF(2.5, 9.5), QPointF(7.5, 9.5));
    painter.drawLine(QPointF(2.5, 11.5), QPointF(7.5, 11.5));
    return QIcon(pixmap);
}

QFont windowFont() {
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace

MainWindow::MainWindow(std::string exeDir, QWidget* parent) : QWidget(parent) {
    app::FormHost host;
    host.pumpMessages = [this] { pumpMessages(); };
    host.login = [this](const std::string& name) { return LoginDialog::ask(name, this); };
    host.close = [this] {
        showWarnings();
        closingByForm_ = true;
        QTimer::singleShot(0, this, &QWidget::close);
    };
    form_ = std::make_unique<app::TForm1>(std::move(host), std::move(exeDir));

    setWindowTitle(tr("Konverze Kolmar FS Wilco -> X-plane"));
    setFont(windowFont());
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);  // the dialog face colour

    label1_ = new QLabel(this);
    label1_->move(48, 8);
    label2_ = new QLabel(this);
    label2_->move(48, 32);
    layoutLabel_ = new QLabel(this);
    layoutLabel_->move(48, 56);

    button2_ = new QPushButton(tr("Start"), this);
    button2_->setGeometry(432, 32, 75, 25);
    button2_->setEnabled(false);
    connect(button2_, &QPushButton::clicked, this, &MainWindow::startClicked);

    dir_ = new QLineEdit(this);
    dir_->setGeometry(48, 67, 305, 21);
    QAction* browseAction = dir_->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    browseAction->setObjectName(QStringLiteral("browse"));
    connect(browseAction, &QAction::triggered, this, &MainWindow::browse);
    connect(dir_, &QLineEdit::textEdited, this, [this](const QString& text) { form_->controls.dirText = toPath(text); });
    connect(dir_, &QLineEdit::returnPressed, this, &MainWindow::dirbClicked);
    dir_->hide();

    dirb_ = new QToolButton(this);
    dirb_->setGeometry(352, 67, 23, 20);
    dirb_->setIcon(pointingHandIcon());
    connect(dirb_, &QToolButton::clicked, this, &MainWindow::dirbClicked);
    dirb_->hide();

    panel3_ = new QFrame(this);
    panel3_->setGeometry(48, 8, 377, 81);
    panel3_->setFrameShape(QFrame::Panel);
    panel3_->setFrameShadow(QFrame::Raised);
    panel3_->setAutoFillBackground(true);
    label3_ = new QLabel(panel3_);
    label3_->move(59, 12);
    gauge1_ = new QProgressBar(panel3_);
    gauge1_->setGeometry(27, 32, 329, 28);
    gauge1_->setOrientation(Qt::Horizontal);
    gauge1_->setAlignment(Qt::AlignCenter);
    gauge1_->setTextVisible(true);
    panel3_->hide();
    panel3_->raise();  // covers the labels and the prompt when shown

    // Position and outer size of the window; the frame is taken off once it is known.
    move(113, 305);
    resize(632, 194);
    sinceRepaint_.start();
}

MainWindow::~MainWindow() = default;

void MainWindow::render() {
    const app::FormControls& c = form_->controls;
    button2_->setEnabled(c.Button2Enabled);
    if (!c.Button2Enabled && !form_->settingsFolders().settingsFileFound && !form_->settingsFolders().searched.empty()) {
        // Before the folders are found the labels say that the settings file is missing.
        QStringList searched;
        for (const std::string& folder : form_->settingsFolders().searched) searched << fromPath(folder);
        label1_->setText(tr("Soubor kolmar.ini nebyl nalezen (hledán v: %1).").arg(searched.join(QStringLiteral(", "))));
        label2_->setText(tr("Zadejte složky níže."));
    } else {
        label1_->setText(fromPath(c.Label1));
        label2_->setText(fromPath(c.Label2));
    }
    label1_->adjustSize();
    label2_->adjustSize();
    // The layouts and their folder on one line, a long folder shortened in its middle; the
    // whole line shows as the label's tool tip.
    const QString layoutText = layoutLine(c);
    const int layoutWidth = width() - layoutLabel_->x() - 8;
    layoutLabel_->setText(layoutLabel_->fontMetrics().elidedText(layoutText, Qt::ElideMiddle, layoutWidth));
    layoutLabel_->setToolTip(layoutText);
    layoutLabel_->adjustSize();
    layoutLabel_->setVisible(c.Button2Enabled && !c.dirVisible);
    QString dirText = fromPath(c.dirText);
    if (dir_->text() != dirText) dir_->setText(dirText);
    dir_->setVisible(c.dirVisible);
    dirb_->setVisible(c.dirbVisible);
    panel3_->setVisible(c.Panel3Visible);
    label3_->setText(formText(c.Label3));
    label3_->adjustSize();
    // A bar with a maximum of 0 would show a busy indicator; it shows 0 % instead.
    gauge1_->setRange(0, std::max(c.gaugeMaximum - c.gaugeMinimum, 1));
    gauge1_->setValue(std::min(std::max(c.gaugeProgress - c.gaugeMinimum, 0), gauge1_->maximum()));
    gauge1_->setFormat(QStringLiteral("%1 %").arg(c.gaugePercent()));
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) return;
    shown_ = true;
    // The outer size is 632 x 194: the client area is what the frame leaves of it.
    QSize frame = frameGeometry().size() - geometry().size();
    if (frame.isValid() && (frame.width() > 0 || frame.height() > 0)) resize(632 - frame.width(), 194 - frame.height());
    try {
        form_->FormShow();
    } catch (const std::exception& error) {
        QMessageBox::critical(this, windowTitle(), errorBoxText(error));
    }
    render();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (form_->running() && !closingByForm_) {
        // Closing does not interrupt the run: the program ends when the run has finished.
        closeWhenRunEnds_ = true;
        event->ignore();
        return;
    }
    event->accept();
}

void MainWindow::startClicked() {
    if (form_->running()) return;
    try {
        form_->Button2Click();
    } catch (const std::exception& error) {
        render();
        QMessageBox box(QMessageBox::Critical, windowTitle(), errorBoxText(error),
                        QMessageBox::Ok, this);
        box.exec();
        showWarnings();
    }
    render();
    if (closeWhenRunEnds_) {
        closingByForm_ = true;
        close();
    }
}

QString MainWindow::layoutLine(const app::FormControls& c) const {
    if (!c.layout) return fromAnsi(c.layoutLabel);  // why no layout can be written
    const QString folder = fromPath(c.layout->folder);
    if (c.layout->classic()) return tr("X-Plane 8 až 10 (navaidy 810, fixy 600, airways 640) do %1").arg(folder);
    return tr("X-Plane 11 a 12 (navaidy %1, fixy 1101, airways 1100) do %2").arg(c.layout->navVersion).arg(folder);
}

void MainWindow::showWarnings() {
    const data::ConversionState& state = form_->state;
    const xp11::LayoutRun* run = form_->layoutRun();
    const bool leftOut = run && (run->unresolved.total() > 0 || run->unresolved.madeFixes > 0);
    if (state.dataWarnings.empty() && state.warnings.empty() && !leftOut) return;
    QStringList lines;
    for (const auto* warnings : {&state.dataWarnings, &state.warnings})
        for (const std::string& warning : *warnings) lines << fromAnsi(warning);
    if (leftOut)
        lines << tr("Vynecháno jako nevyřešené: fixy %1, navaidy %2, úseky airways %3; fixy vytvořené pro konce "
                    "airways: %4. Seznam s důvody: %5")
                     .arg(run->unresolved.fixes)
                     .arg(run->unresolved.navaids)
                     .arg(run->unresolved.segments)
                     .arg(run->unresolved.madeFixes)
                     .arg(fromPath(form_->leftOutReport()));
    QMessageBox box(QMessageBox::Warning, windowTitle(), lines.join(QStringLiteral("\n\n")), QMessageBox::Ok, this);
    box.exec();
}

void MainWindow::dirbClicked() {
    form_->controls.dirText = toPath(dir_->text());
    form_->dirbClick();
    render();
}

void MainWindow::browse() {
    QString text = dir_->text();
    QString start;
    if (text.isEmpty()) {
        start = lastBrowsedFolder_.isEmpty() ? QDir::rootPath() : lastBrowsedFolder_;
    } else {
        start = QDir(text).exists() ? text : QDir::rootPath();
    }
    QString picked = QFileDialog::getExistingDirectory(this, formText(form_->controls.dirBrowsePrompt), start);
    if (picked.isEmpty()) return;  // cancelled: the text stays
    lastBrowsedFolder_ = picked;
    dir_->setText(QDir::toNativeSeparators(picked));
    form_->controls.dirText = toPath(dir_->text());
}

void MainWindow::pumpMessages() {
    // The form's gauge advances once per row; the window shows it at most every interval.
    if (sinceRepaint_.elapsed() < kRepaintIntervalMs) return;
    sinceRepaint_.restart();
    render();
    QCoreApplication::processEvents();
}

}  // namespace kolmar::gui

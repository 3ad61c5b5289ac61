// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/main_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "gui/login_dialog.h"
#include "gui/path_label.h"
#include "gui/texts.h"
#include "gui/translation.h"
#include "platform/paths.h"
#include "platform/settings_folders.h"

namespace kolmar::gui {

namespace {

// Repainting while a pass runs is throttled to this interval, so that a world-size run is
// not slowed down by it.
constexpr qint64 kRepaintIntervalMs = 40;

// The outer size the window opens with when the screen has room for it.
constexpr QSize kWindowSize(632, 194);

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

// Screen readers announce the main window as a window, as they do a dialog as a dialog.
QAccessibleInterface* accessibleMainWindow(const QString&, QObject* object) {
    if (auto* window = qobject_cast<MainWindow*>(object)) return new QAccessibleWidget(window, QAccessible::Window);
    return nullptr;
}

// A text that word wrap may break after each folder separator as well as at blanks, so that
// a long folder wraps instead of widening the window.
QString breakableAtSeparators(QString text) {
    static const QString separatorAndBreak = QStringLiteral("/") + QChar(0x200B);
    return text.replace(QLatin1Char('/'), separatorAndBreak);
}

// The deepest folder of `path` that exists: the path itself, else the nearest folder above it.
QString nearestExistingFolder(const QString& path) {
    QString folder = QDir::cleanPath(QDir::fromNativeSeparators(path));
    while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const QString above = QFileInfo(folder).path();
        if (above == folder || above == QLatin1String(".")) return {};
        folder = above;
    }
    return folder;
}

QLabel* wrappingLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

MainWindow::MainWindow(std::string exeDir, QWidget* parent) : QWidget(parent) {
    static const bool accessibleAsWindow = (QAccessible::installFactory(accessibleMainWindow), true);
    (void)accessibleAsWindow;

    form_ = std::make_unique<app::TForm1>(formHost(), std::move(exeDir));
    setUpWindow();
    // The controls in the order that Tab moves through them.
    createFolderRows();
    createStartButton();
    createFolderPrompt();
    createProgressPanel();
    layOutControls();

    sinceRepaint_.start();
}

app::FormHost MainWindow::formHost() {
    app::FormHost host;
    host.pumpMessages = [this] { pumpMessages(); };
    host.login = [this](const std::string& name) { return LoginDialog::ask(name, this); };
    host.close = [this] {
        showRunSummary(true);
        closingByForm_ = true;
        QTimer::singleShot(0, this, &QWidget::close);
    };
    return host;
}

void MainWindow::setUpWindow() {
    setWindowTitle(tr("Konverze Kolmar FS Wilco -> X-plane"));
    setAccessibleName(windowTitle());
    setFont(windowFont());
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);  // the dialog face colour
}

void MainWindow::createFolderRows() {
    caption1_ = new QLabel(tr("Databáze FS Wilco:"), this);
    label1_ = new PathLabel(this);
    label1_->setCaption(caption1_->text());
    caption2_ = new QLabel(tr("X-Plane:"), this);
    label2_ = new PathLabel(this);
    label2_->setCaption(caption2_->text());
    notice_ = wrappingLabel(this);
    layoutLabel_ = wrappingLabel(this);
}

void MainWindow::createStartButton() {
    button2_ = new QPushButton(tr("Start"), this);
    button2_->setEnabled(false);
    connect(button2_, &QPushButton::clicked, this, &MainWindow::startClicked);
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, &MainWindow::returnPressed);
    }
}

void MainWindow::createFolderPrompt() {
    question_ = wrappingLabel(this);
    dir_ = new QLineEdit(this);
    question_->setBuddy(dir_);
    QAction* browseAction = dir_->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    browseAction->setObjectName(QStringLiteral("browse"));
    browseAction->setText(tr("Vybrat složku…"));
    browseAction->setToolTip(browseAction->text());
    connect(browseAction, &QAction::triggered, this, &MainWindow::browse);
    connect(dir_, &QLineEdit::textEdited, this, [this](const QString& text) { form_->controls.dirText = toPath(text); });
    dir_->hide();

    dirb_ = new QToolButton(this);
    dirb_->setIcon(pointingHandIcon());
    dirb_->setToolTip(tr("Potvrdit složku"));
    dirb_->setAccessibleName(dirb_->toolTip());
    connect(dirb_, &QToolButton::clicked, this, &MainWindow::dirbClicked);
    dirb_->hide();
}

void MainWindow::createProgressPanel() {
    panel3_ = new QFrame(this);
    panel3_->setFrameShape(QFrame::Panel);
    panel3_->setFrameShadow(QFrame::Raised);
    label3_ = new QLabel(panel3_);
    label3_->setAlignment(Qt::AlignCenter);
    gauge1_ = new QProgressBar(panel3_);
    gauge1_->setOrientation(Qt::Horizontal);
    gauge1_->setAlignment(Qt::AlignCenter);
    gauge1_->setTextVisible(true);
    gauge1_->setAccessibleName(tr("Průběh převodu"));
    auto* panelLayout = new QVBoxLayout(panel3_);
    panelLayout->addWidget(label3_);
    panelLayout->addWidget(gauge1_);
    panel3_->hide();
}

void MainWindow::layOutControls() {
    // Captions and folders in two columns, Start in a third beside them with nothing below it;
    // the layout line, the prompt and the progress panel below the folders, as wide as they.
    auto* grid = new QGridLayout(this);
    grid->addWidget(caption1_, 0, 0);
    grid->addWidget(label1_, 0, 1);
    grid->addWidget(caption2_, 1, 0);
    grid->addWidget(label2_, 1, 1);
    grid->addWidget(notice_, 2, 0, 1, 2);
    grid->addWidget(layoutLabel_, 3, 0, 1, 2);
    grid->addWidget(question_, 4, 0, 1, 2);
    auto* prompt = new QHBoxLayout;
    prompt->setSpacing(0);
    prompt->addWidget(dir_, 1);
    prompt->addWidget(dirb_);
    grid->addLayout(prompt, 5, 0, 1, 2);
    grid->addWidget(panel3_, 6, 0, 1, 2);
    grid->addWidget(button2_, 0, 2, 2, 1, Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(7, 1);
}

MainWindow::~MainWindow() = default;

QString MainWindow::question() const {
    return form_->AskingForDatabase ? tr("Složka databáze FS Wilco (ta, ve které leží nd.mdb):")
                                    : tr("Složka X-Plane (ta, ve které je Resources):");
}

QString MainWindow::missingSettingsNotice(const platform::SettingsFolders& settings) const {
    // Only the folders where the user should put the file, not every folder searched.
    QStringList places;
    for (const std::string& folder : platform::settingsFilePlaces(settings)) places << fromPath(folder);
    return tr("Soubor kolmar.ini není v %1.").arg(places.join(tr(" ani v "))) + ' ' + tr("Zadejte složky níže.") +
           "\n\n" +
           tr("kolmar.ini obsahuje oddíl [Main] se dvěma klíči: CestaND, složku Flight Simulatoru 9 (jeho databáze "
              "leží pod ní ve feelthere/nd/), a CestaXP, složku X-Plane (tu, ve které je Resources). Písmeno "
              "jednotky značí tuto jednotku prefixu Wine a ~ domovskou složku; pro Flight Simulator 9 pod Wine a "
              "X-Plane 12 nainstalovaný pro Linux:") +
           "\n" + QString::fromStdString(platform::settingsFileExample()).trimmed();
}

void MainWindow::render() {
    const app::FormControls& c = form_->controls;
    const bool running = form_->running();
    // Start is pressed once per run: while one runs it is disabled.
    button2_->setEnabled(c.Button2Enabled && !running);
    // The folders show once both files are found; before that, why they are asked for.
    const bool foldersKnown = c.Button2Enabled;
    for (QWidget* folderRow : {static_cast<QWidget*>(caption1_), static_cast<QWidget*>(label1_),
                               static_cast<QWidget*>(caption2_), static_cast<QWidget*>(label2_)})
        folderRow->setVisible(foldersKnown);
    label1_->setPath(fromPath(c.Label1));
    label2_->setPath(fromPath(c.Label2));
    const platform::SettingsFolders& settings = form_->settingsFolders();
    if (!foldersKnown && !settings.settingsFileFound && !settings.searched.empty()) {
        notice_->setText(missingSettingsNotice(settings));
        notice_->show();
    } else {
        notice_->hide();
    }
    // The layouts and their folder, wrapped over as many lines as the window's width needs;
    // the whole line shows as the label's tool tip.
    const QString layoutText = layoutLine(c);
    layoutLabel_->setText(breakableAtSeparators(layoutText));
    layoutLabel_->setToolTip(layoutText);
    layoutLabel_->setAccessibleName(layoutText);
    layoutLabel_->setVisible(foldersKnown && !c.dirVisible);

    question_->setText(question());
    question_->setVisible(c.dirVisible);
    dir_->setAccessibleName(question());
    QString dirText = fromPath(c.dirText);
    if (dir_->text() != dirText) dir_->setText(dirText);
    dir_->setVisible(c.dirVisible);
    dirb_->setVisible(c.dirbVisible);

    // The panel shows the progress of a run in progress; a run that ended leaves none.
    panel3_->setVisible(c.Panel3Visible && running);
    label3_->setText(formText(c.Label3));
    gauge1_->setAccessibleDescription(label3_->text());
    // A bar with a maximum of 0 would show a busy indicator; it shows 0 % instead.
    gauge1_->setRange(0, std::max(c.gaugeMaximum - c.gaugeMinimum, 1));
    gauge1_->setValue(std::min(std::max(c.gaugeProgress - c.gaugeMinimum, 0), gauge1_->maximum()));
    gauge1_->setFormat(QStringLiteral("%1 %").arg(c.gaugePercent()));
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) return;
    shown_ = true;
    try {
        form_->FormShow();
    } catch (const std::exception& error) {
        QMessageBox::critical(this, windowTitle(), errorBoxText(error));
    }
    render();
    placeOnScreen();
}

void MainWindow::placeOnScreen() {
    const QRect area = screen()->availableGeometry();
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize room = area.size() - frame;
    // The width first, then the height the contents need at that width. The layout takes in
    // the rows render() has just shown or hidden before it is asked.
    layout()->activate();
    int width = std::min(std::max(kWindowSize.width() - frame.width(), minimumSizeHint().width()), room.width());
    int height = std::max(kWindowSize.height() - frame.height(), layout()->totalHeightForWidth(width));
    height = std::min(height, room.height());
    resize(width, height);
    move(area.center() - QPoint((width + frame.width()) / 2, (height + frame.height()) / 2));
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
        showRunSummary(false);
    }
    render();
    if (closeWhenRunEnds_) {
        closingByForm_ = true;
        close();
    }
}

void MainWindow::returnPressed() {
    if (dir_->isVisible()) {
        dirbClicked();
    } else if (button2_->isEnabled()) {
        button2_->click();
    }
}

QString MainWindow::layoutLine(const app::FormControls& c) const {
    if (!c.layout) return fromAnsi(c.layoutLabel);  // why no layout can be written
    const QString folder = fromPath(c.layout->folder);
    if (c.layout->classic()) return tr("X-Plane 8 až 10 (navaidy 810, fixy 600, airways 640) do %1").arg(folder);
    return tr("X-Plane 11 a 12 (navaidy %1, fixy 1101, airways 1100) do %2").arg(c.layout->navVersion).arg(folder);
}

QString MainWindow::doneText() const {
    QStringList done;
    // The files under the folder they were written into, each with its lines.
    QString folder;
    QStringList files;
    for (const navdata::WrittenFile& file : form_->state.written) {
        const QString path = fromPath(file.path);
        const qsizetype nameStart = path.lastIndexOf(QChar::fromLatin1(platform::pathSeparator())) + 1;
        if (files.isEmpty() || path.left(nameStart) != folder) {
            if (!files.isEmpty()) done << files.join('\n');
            folder = path.left(nameStart);
            files = QStringList{tr("Zapsáno do %1:").arg(folder)};
        }
        files << QStringLiteral("    ") + tr("%1 (řádků: %2)").arg(path.mid(nameStart)).arg(file.lines);
    }
    if (!files.isEmpty()) done << files.join('\n');
    const QString database = fromPath(form_->state.NdPath + "nd.mdb");
    if (form_->keepDatabase || form_->state.db.ND.keepsCreatedTables())
        done << tr("%1 zůstal beze změny: tabulka keys byla jen v paměti běhu.").arg(database);
    else
        done << tr("V %1 byla znovu vytvořena tabulka keys, klíčů úseků airways: %2.")
                    .arg(database)
                    .arg(form_->state.db.keys.recordCount());
    return done.join(QStringLiteral("\n\n"));
}

QString MainWindow::notesText() const {
    QStringList notes;
    const xp11::LayoutRun* run = form_->layoutRun();
    if (run && run->complete && (run->unresolved.total() > 0 || run->unresolved.madeFixes > 0))
        notes << tr("Vynecháno jako nevyřešené: fixy %1, navaidy %2, úseky airways %3; fixy vytvořené pro konce "
                    "airways: %4.")
                         .arg(run->unresolved.fixes)
                         .arg(run->unresolved.navaids)
                         .arg(run->unresolved.segments)
                         .arg(run->unresolved.madeFixes) +
                     ' ' +
                     tr("To není chyba: X-Plane 11 a 12 nepřijmou fix ani airway, které nelze přiřadit jedinému "
                        "místu; které řádky to jsou a proč, uvádí %1.")
                         .arg(fromPath(form_->leftOutReport()));
    for (const std::string& warning : form_->state.warnings) notes << fromAnsi(warning);
    return notes.join(QStringLiteral("\n\n"));
}

void MainWindow::showRunSummary(bool completed) {
    // What the run could not do for the safety of the user's files comes first, then what the
    // run did, and below it what it could not do as expected; after a failed run no account
    // of what it did.
    QStringList above;
    for (const std::string& warning : form_->state.dataWarnings) above << fromAnsi(warning);
    if (const QString done = completed ? doneText() : QString(); !done.isEmpty()) above << done;
    const QString notes = notesText();
    if (above.isEmpty() && notes.isEmpty()) return;
    const bool warned = !form_->state.dataWarnings.empty() || !form_->state.warnings.empty();
    QMessageBox box(warned ? QMessageBox::Warning : QMessageBox::Information, windowTitle(),
                    above.isEmpty() ? notes : above.join(QStringLiteral("\n\n")), QMessageBox::Ok, this);
    if (!above.isEmpty()) box.setInformativeText(notes);
    box.exec();
}

void MainWindow::dirbClicked() {
    form_->controls.dirText = toPath(dir_->text());
    form_->dirbClick();
    render();
}

void MainWindow::browse() {
    // The folder of the text when it exists, else the nearest one above it; an empty text
    // opens the folder last picked.
    const QString text = dir_->text();
    QString start = text.isEmpty() ? lastBrowsedFolder_ : nearestExistingFolder(text);
    if (start.isEmpty()) start = QDir::rootPath();
    QString title = formText(form_->controls.dirBrowsePrompt);
    if (title.isEmpty()) title = question().chopped(1);  // without its colon
    QString picked = QFileDialog::getExistingDirectory(this, title, start);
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

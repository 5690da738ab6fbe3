#include "main_window.h"

#include "app_info.h"
#include "decode_tab.h"
#include "encode_tab.h"
#include "has_image_lib.h"
#include "info_tab.h"
#include "resource_path.h"
#include "set_app_user_model_id.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString GEOMETRY_KEY = QStringLiteral("geometry");
// What the user has to install when image support is missing.
const char* const IMAGE_LIB_NAME = QT_TRANSLATE_NOOP("MainWindow", "Qt image plugins");

constexpr int DEFAULT_WIDTH = 800;
constexpr int DEFAULT_HEIGHT = 640;

// Rounds down, also when the window is larger than the screen and the difference is negative.
int floor_half(int value) {
    return static_cast<int>(std::floor(value / 2.0));
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), settings(ORG_NAME, APP_NAME) {
    _build_ui();
    _restore_geometry();
}

void MainWindow::_build_ui() {
    setWindowTitle(APP_NAME + QLatin1String("  v") + APP_VERSION);
    setMinimumSize(680, 560);
    _set_icon();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_build_header());

    encode_tab = new EncodeTab;
    decode_tab = new DecodeTab;
    info_tab = new InfoTab;

    tabs = new QTabWidget(central);
    tabs->addTab(encode_tab, tr("⚡  Encode"));
    tabs->addTab(decode_tab, tr("🔍  Decode"));
    tabs->addTab(info_tab, tr("ℹ   About"));
    // The tabs' pictographs mean nothing to a screen reader.
    tabs->tabBar()->setAccessibleTabName(0, tr("Encode"));
    tabs->tabBar()->setAccessibleTabName(1, tr("Decode"));
    tabs->tabBar()->setAccessibleTabName(2, tr("About"));
    layout->addWidget(tabs);
    setCentralWidget(central);

    status = new QStatusBar(this);
    setStatusBar(status);
    status->showMessage(tr("Ready."));

    connect(encode_tab, &EncodeTab::status_msg, this, &MainWindow::_show_status);
    connect(decode_tab, &DecodeTab::status_msg, this, &MainWindow::_show_status);
}

QWidget* MainWindow::_build_header() {
    auto* header = new QWidget;
    header->setFixedHeight(64);
    header->setStyleSheet(QStringLiteral("background-color: #111; border-bottom: 1px solid #3a3a3a;"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 0, 20, 0);

    auto* skull = new QLabel(QStringLiteral("☠"));
    skull->setStyleSheet(QStringLiteral("font-size: 28px; color: #cc0000;"));
    skull->setAccessibleName(tr("%1 emblem").arg(APP_NAME));
    row->addWidget(skull);

    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    auto* name = new QLabel(APP_NAME);
    name->setObjectName(QStringLiteral("header_label"));
    names->addWidget(name);
    auto* maker = new QLabel(ORG_NAME + QStringLiteral("  ·  v") + APP_VERSION);
    maker->setObjectName(QStringLiteral("sub_label"));
    names->addWidget(maker);
    row->addLayout(names);
    row->addStretch();

    if (!quenvale::HAS_IMAGE_LIB) {
        const QString library = tr(IMAGE_LIB_NAME);
        auto* warning = new QLabel(tr("⚠  %1 not installed — image steg disabled").arg(library));
        warning->setStyleSheet(QStringLiteral("color: #ff6600; font-size: 11px;"));
        warning->setAccessibleName(tr("Warning: %1 not installed — image steg disabled").arg(library));
        row->addWidget(warning);
    }
    return header;
}

void MainWindow::_set_icon() {
    quenvale::set_app_user_model_id();
    for (const QString& name : {QStringLiteral("icon.ico"), QStringLiteral("icon.png")}) {
        const QString path = quenvale::_resource_path(name);
        if (QFile::exists(path)) {
            setWindowIcon(QIcon(path));
            return;
        }
    }
}

void MainWindow::_restore_geometry() {
    const QByteArray stored = settings.value(GEOMETRY_KEY).toByteArray();
    // A value the toolkit rejects would leave the window at an arbitrary size, so it gets the
    // first-run placement instead.
    if (!stored.isEmpty() && restoreGeometry(stored)) {
        return;
    }
    resize(DEFAULT_WIDTH, DEFAULT_HEIGHT);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    move(floor_half(available.width() - width()), floor_half(available.height() - height()));
}

void MainWindow::_show_status(const QString& text, int timeout) {
    status->showMessage(text, timeout);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    settings.setValue(GEOMETRY_KEY, saveGeometry());
    // A running job finishes its output before the program ends, so no file is left half-written.
    encode_tab->wait_for_job();
    decode_tab->wait_for_job();
    QMainWindow::closeEvent(event);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "start_up.h"

#include "app_info.h"
#include "create_splash.h"
#include "dark_style.h"
#include "file_argument.h"
#include "load_translation.h"
#include "main_window.h"
#include "resource_path.h"
#include "set_app_user_model_id.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QIcon>
#include <QSplashScreen>
#include <QThread>

namespace quenvale {

const std::array<const char*, 5> STARTUP_MESSAGES = {
    QT_TRANSLATE_NOOP("StartUp", "Initializing steganography engine…"),
    QT_TRANSLATE_NOOP("StartUp", "Loading cryptographic routines…"),
    QT_TRANSLATE_NOOP("StartUp", "Preparing pixel manipulation…"),
    QT_TRANSLATE_NOOP("StartUp", "Checking audio codecs…"),
    QT_TRANSLATE_NOOP("StartUp", "Almost ready…"),
};

void prepare_application(QApplication& app) {
    QApplication::setApplicationName(APP_NAME);
    QApplication::setOrganizationName(ORG_NAME);
    QApplication::setApplicationVersion(APP_VERSION);
    app.setStyleSheet(DARK_STYLE);
    const QString icon = _resource_path(QStringLiteral("icon.ico"));
    if (QFile::exists(icon)) {
        QApplication::setWindowIcon(QIcon(icon));
    }
}

void play_start_up_messages(QSplashScreen* splash, std::chrono::milliseconds pause) {
    for (const char* message : STARTUP_MESSAGES) {
        if (splash != nullptr) {
            // The line feeds lift the text off the bottom edge, clear of the maker's name.
            splash->showMessage(QString(10, QLatin1Char('\n')) + QCoreApplication::translate("StartUp", message),
                                Qt::AlignBottom | Qt::AlignHCenter, QColor(200, 200, 200));
            QApplication::processEvents();
        }
        QThread::msleep(static_cast<unsigned long>(pause.count()));
    }
}

int start_up(int& argc, char** argv) {
    // Before the splash screen: the taskbar groups a window by the identity its process had when
    // the window first showed. The main window sets it again, for windows made without start-up.
    set_app_user_model_id();
    // Qt 6 always scales for high-DPI screens, so there are no attributes to set for it.
    QApplication app(argc, argv);
    load_translation(QLocale::system());
    prepare_application(app);

    const std::unique_ptr<QSplashScreen> splash = create_splash();
    if (splash) {
        splash->show();
        QApplication::processEvents();
    }
    play_start_up_messages(splash.get(), STARTUP_PAUSE);

    MainWindow window;
    // Qt has taken its own options (-platform, -style, ...) out of the arguments by now.
    if (const QString file = file_argument(QApplication::arguments()); !file.isEmpty())
        window.open_file(file);
    window.show();
    if (splash) {
        splash->finish(&window);
    }
    return QApplication::exec();
}

} // namespace quenvale

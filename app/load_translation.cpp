// SPDX-License-Identifier: GPL-3.0-or-later
#include "load_translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace quenvale {

namespace {

// Beside the program in the build tree, and where the install rules put the translations.
QString translations_dir() {
    return QDir::cleanPath(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(QUENVALE_TRANSLATIONS_DIR)));
}

} // namespace

bool load_translation(const QLocale& locale) {
    static QTranslator program;
    static QTranslator toolkit;
    QCoreApplication::removeTranslator(&program);
    QCoreApplication::removeTranslator(&toolkit);
    if (toolkit.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&toolkit);
    return program.load(locale, QStringLiteral("quenvale"), QStringLiteral("_"), translations_dir()) &&
           QCoreApplication::installTranslator(&program);
}

} // namespace quenvale

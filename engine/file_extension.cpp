// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_extension.h"

namespace quenvale {

namespace {

qsizetype last_component_start(const QString& path) {
#ifdef Q_OS_WIN
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
#else
    const qsizetype slash = path.lastIndexOf(u'/');
#endif
    return slash + 1;
}

// Index of the extension's dot in path, or -1 where the last component has none.
qsizetype extension_start(const QString& path) {
    qsizetype start = last_component_start(path);
    while (start < path.size() && path.at(start) == u'.')
        ++start;
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot >= start ? dot : -1;
}

} // namespace

QString file_extension(const QString& path) {
    const qsizetype dot = extension_start(path);
    return dot < 0 ? QString() : path.mid(dot);
}

QString file_stem(const QString& path) {
    const qsizetype start = last_component_start(path);
    const qsizetype dot = extension_start(path);
    return path.mid(start, (dot < 0 ? path.size() : dot) - start);
}

QString replace_extension(const QString& path, const QString& new_extension) {
    const qsizetype dot = extension_start(path);
    return (dot < 0 ? path : path.left(dot)) + new_extension;
}

} // namespace quenvale

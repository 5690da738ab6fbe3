// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/picture/image_plugin_messages.h"

#include <QImageReader>
#include <QtGlobal>

#include <mutex>

namespace quenvale {

namespace {

// A damaged file can make a plug-in say the same thing for every row: the first few tell why.
constexpr qsizetype MOST_MESSAGES = 4;

thread_local ImagePluginMessages* gathering = nullptr;

QtMessageHandler handler_before = nullptr;
std::once_flag handler_installed;

void gather_or_pass_on(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (gathering && type != QtFatalMsg) {
        gathering->keep(message);
        return;
    }
    if (handler_before)
        handler_before(type, context, message);
}

} // namespace

void ImagePluginMessages::keep(const QString& message) {
    const QString said = message.trimmed();
    if (_messages.size() < MOST_MESSAGES && !_messages.contains(said))
        _messages.append(said);
}

void ImagePluginMessages::keep_on_this_thread(const QString& message) {
    if (gathering)
        gathering->keep(message);
}

ImagePluginMessages::ImagePluginMessages() : _previous(gathering) {
    std::call_once(handler_installed, [] { handler_before = qInstallMessageHandler(gather_or_pass_on); });
    gathering = this;
}

ImagePluginMessages::~ImagePluginMessages() {
    gathering = _previous;
}

QString ImagePluginMessages::text() const {
    return _messages.join(QStringLiteral("; "));
}

QString whole_picture_failure(const QString& shown, const QImageReader& reader, const ImagePluginMessages& messages) {
    QString text = QStringLiteral("Cannot read image ") + shown + QStringLiteral(": ") + reader.errorString();
    if (const QString said = messages.text(); !said.isEmpty())
        text += QStringLiteral(" (") + said + QStringLiteral(")");
    return text;
}

} // namespace quenvale

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QImageReader;

namespace quenvale {

// For its lifetime, keeps what Qt's image plug-ins say on this thread (their warnings about a
// damaged file, libtiff's through Qt's TIFF plug-in) off the standard error: it is gathered for the
// text of a failure instead. Messages from other threads go on as before.
class ImagePluginMessages final {
public:
    ImagePluginMessages();
    ~ImagePluginMessages();
    ImagePluginMessages(const ImagePluginMessages&) = delete;
    ImagePluginMessages& operator=(const ImagePluginMessages&) = delete;

    // What was said, joined into one sentence's worth; empty if nothing was.
    QString text() const;

    // Keeps one message said on this thread while this is the innermost gathering.
    void keep(const QString& message);

    // Keeps a message said on this thread by a library under a plug-in (libtiff under Qt's TIFF
    // plug-in) in the innermost gathering, and drops it where none is open.
    static void keep_on_this_thread(const QString& message);

private:
    ImagePluginMessages* _previous;
    QStringList _messages;
};

// The text of a failed whole-picture read of the file shown by reader: the reader's reason, and what
// its plug-in said, which often tells more.
QString whole_picture_failure(const QString& shown, const QImageReader& reader, const ImagePluginMessages& messages);

} // namespace quenvale

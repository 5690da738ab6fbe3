#include "file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace {

QString failure(const QString& what, const QString& path, const QString& reason) {
    return what + u' ' + QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason;
}

} // namespace

QString read_whole_file(const QString& path, QByteArray* contents) {
    QFile file(path);
    if (QFileInfo(path).isDir())
        return failure(QStringLiteral("Cannot read"), path, QStringLiteral("Is a directory"));
    if (!file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("Cannot read"), path, file.errorString());
    const qint64 size = file.size();
    if (size > 0 && size < (qint64(1) << 40)) {
        // Sized up front so a large carrier is read with one allocation.
        contents->resize(size);
        qint64 done = 0;
        while (done < size) {
            const qint64 got = file.read(contents->data() + done, size - done);
            if (got < 0)
                return failure(QStringLiteral("Cannot read"), path, file.errorString());
            if (got == 0)
                break;
            done += got;
        }
        contents->resize(done);
    } else {
        *contents = file.readAll();
    }
    if (file.error() != QFileDevice::NoError)
        return failure(QStringLiteral("Cannot read"), path, file.errorString());
    return {};
}

QString write_atomically(const QString& path, std::initializer_list<QByteArrayView> parts) {
    if (QFileInfo(path).isDir())
        return failure(QStringLiteral("Cannot write"), path, QStringLiteral("Is a directory"));
    QSaveFile file(path);
    // Unbuffered, so that a failing write reports the system's reason (a full disk, say).
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failure(QStringLiteral("Cannot write"), path, file.errorString());
    for (const QByteArrayView part : parts) {
        errno = 0;
        if (file.write(part.data(), part.size()) != part.size()) {
            // Qt's own text for a failed write can be "Unknown error"; the system's is clearer.
            const QString reason = errno != 0 ? qt_error_string(errno) : file.errorString();
            file.cancelWriting();
            return failure(QStringLiteral("Cannot write"), path, reason);
        }
    }
    if (!file.commit())
        return failure(QStringLiteral("Cannot write"), path, file.errorString());
    return {};
}

#include "file_io.h"

#include "cancellation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include "replacement_file.h"
#endif

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace {

QString failure(const QString& what, const QString& path, const QString& reason) {
    return what + u' ' + QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason;
}

// Passes writes on to a file and keeps the reason for the first one that fails, before any
// later call can overwrite errno: image writers report a failed write with a text of their own
// that says nothing of a full disk. From that failure on, writes are accepted and dropped, so
// the encoder finishes normally; libpng would otherwise unwind past Qt's writer and leak its
// buffers. The caller cancels the save once the encoder returns.
class FailureKeepingDevice final : public QIODevice {
public:
    explicit FailureKeepingDevice(QFileDevice* file) : _file(file) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    bool failed = false;
    int system_error = 0;
    QString file_error;

    bool isSequential() const override { return false; }
    qint64 size() const override { return _file->size(); }
    bool seek(qint64 pos) override { return QIODevice::seek(pos) && (failed || _file->seek(pos)); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (failed)
            return size;
        if (quenvale::cancel_requested()) {
            failed = true;
            file_error = quenvale::CANCELLED;
            return size;
        }
        errno = 0;
        if (_file->write(data, size) != size) {
            failed = true;
            system_error = errno;
            file_error = _file->errorString();
        }
        return size;
    }

private:
    QFileDevice* _file;
};

constexpr qint64 READ_SLICE = 8 * 1024 * 1024;

} // namespace

QString open_regular_file(const QString& path, QFile* file) {
    // Checked before opening: opening a FIFO waits for a writer, and a device never ends.
    std::error_code error;
    const std::filesystem::file_status status =
        std::filesystem::status(std::filesystem::path(QFile::encodeName(path).toStdString()), error);
    if (status.type() == std::filesystem::file_type::directory)
        return failure(QStringLiteral("Cannot read"), path, QStringLiteral("Is a directory"));
    if (!error && status.type() != std::filesystem::file_type::regular)
        return failure(QStringLiteral("Cannot read"), path,
                       QStringLiteral("not a regular file (a pipe, device or socket cannot be a carrier)"));
    file->setFileName(path);
    if (!file->open(QIODevice::ReadOnly))
        return failure(QStringLiteral("Cannot read"), path, file->errorString());
    return {};
}

QString read_whole_file(const QString& path, QByteArray* contents) {
    QFile file;
    if (QString error = open_regular_file(path, &file); !error.isEmpty())
        return error;
    const qint64 size = file.size();
    if (size > 0 && size < (qint64(1) << 40)) {
        // Sized up front so a large carrier is read with one allocation.
        contents->resize(size);
        qint64 done = 0;
        while (done < size) {
            if (quenvale::cancel_requested())
                return quenvale::CANCELLED;
            // In slices, so that a stop is seen while a large file is read.
            const qint64 got = file.read(contents->data() + done, std::min(size - done, READ_SLICE));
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

QString write_atomically(const QString& path, std::initializer_list<QByteArrayView> parts, const ReadBack& read_back) {
    return write_atomically(
        path,
        [parts](QIODevice* device) -> QString {
            for (const QByteArrayView part : parts) {
                if (device->write(part.data(), part.size()) != part.size())
                    return device->errorString();
            }
            return {};
        },
        read_back);
}

QString write_atomically(const QString& path, const std::function<QString(QIODevice*)>& write,
                         const ReadBack& read_back) {
    if (QFileInfo(path).isDir())
        return failure(QStringLiteral("Cannot write"), path, QStringLiteral("Is a directory"));
#ifdef Q_OS_UNIX
    quenvale::ReplacementFile replacement(path);
    if (const quenvale::Status opened = replacement.open(); !opened.ok())
        return failure(QStringLiteral("Cannot write"), path, opened.error());
    QFile file;
    if (!file.open(replacement.handle(), QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        return failure(QStringLiteral("Cannot write"), path, file.errorString());
#else
    // Elsewhere Qt's save file does the replacing; its temporary file cannot be read back.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failure(QStringLiteral("Cannot write"), path, file.errorString());
#endif
    FailureKeepingDevice device(&file);
    QString reason = write(&device);
    // Qt's own text for a failed write can be "Unknown error"; the system's is clearer.
    if (device.failed)
        reason = device.system_error != 0 ? qt_error_string(device.system_error) : device.file_error;
    if (quenvale::cancel_requested())
        return quenvale::CANCELLED;
    if (!reason.isEmpty())
        return failure(QStringLiteral("Cannot write"), path, reason);
#ifdef Q_OS_UNIX
    if (read_back) {
        if (QString wrong = read_back(replacement.readable_path()); !wrong.isEmpty())
            return wrong;
    }
    // The last moment a stop can still leave everything as it was.
    if (quenvale::cancel_requested())
        return quenvale::CANCELLED;
    if (const quenvale::Status committed = replacement.commit(); !committed.ok())
        return failure(QStringLiteral("Cannot write"), path, committed.error());
#else
    if (quenvale::cancel_requested()) {
        file.cancelWriting();
        return quenvale::CANCELLED;
    }
    if (!file.commit())
        return failure(QStringLiteral("Cannot write"), path, file.errorString());
#endif
    return {};
}

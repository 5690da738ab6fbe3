#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "file_io.h"

// Where and in which format a steg image is written.
struct ImageOutput {
    QString path;
    QByteArray format;
};

// JPEG and GIF output paths become PNG (the one lossy, the other unable to hold 24-bit
// pixels); formats that cannot keep every 8-bit RGB value are refused; any other
// extension goes to Qt's writer, whose own text explains a refusal. Nothing is written.
// Returns an empty text on success, otherwise the reason.
QString resolve_image_output(const QString& requested_path, ImageOutput* output);

// Encodes image in the output's format and replaces the file at its path atomically.
// read_back checks the finished file before it replaces anything (see write_atomically).
QString save_steg_image(const QImage& image, const ImageOutput& output, const ReadBack& read_back = {});

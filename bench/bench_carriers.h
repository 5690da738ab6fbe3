#pragma once

#include <QString>

// Sizes of the carriers the benchmark makes; the quick set keeps a smoke run to seconds.
struct CarrierSizes {
    int photo_width = 6000; // 24 megapixels
    int photo_height = 4000;
    int small_width = 1732; // 2 megapixels
    int small_height = 1155;
    int audio_seconds = 600;
    qint64 text_bytes = 10'000'000;
    qint64 binary_bytes = 200'000'000;
    qint64 short_message = 1'000;
    qint64 long_message = 100'000;

    static CarrierSizes quick();
};

// The carrier files, all inside one folder.
struct Carriers {
    QString photo_png;
    QString photo_bmp;
    QString small_png;
    QString audio;
    QString text;
    QString binary;
    QString short_message;
    QString long_message;
};

// Writes every carrier into folder. The photo is smooth gradients with a little noise,
// so that PNG compresses it about as well as a real photograph.
Carriers make_carriers(const QString& folder, const CarrierSizes& sizes);

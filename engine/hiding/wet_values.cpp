// SPDX-License-Identifier: GPL-3.0-or-later
#include "hiding/wet_values.h"

#include <algorithm>
#include <limits>

namespace quenvale {

namespace {

constexpr float WET = std::numeric_limits<float>::infinity();

void mark_transparent(const quint16* alpha, int channels, qint64 pixels, float* costs) {
    for (qint64 pixel = 0; pixel < pixels; ++pixel)
        if (alpha[pixel] == 0)
            std::fill(costs + pixel * channels, costs + (pixel + 1) * channels, WET);
}

// Whether value, at 0 or at the maximum, fills its 3 × 3 neighbourhood within the band.
bool flat_at_extreme(const quint16* values, qint64 stride, int channels, qint64 width, qint64 rows, qint64 x,
                     qint64 y) {
    const quint16 value = values[y * stride + x * channels];
    for (qint64 dy = std::max<qint64>(0, y - 1); dy <= std::min(rows - 1, y + 1); ++dy)
        for (qint64 dx = std::max<qint64>(0, x - 1); dx <= std::min(width - 1, x + 1); ++dx)
            if (values[dy * stride + dx * channels] != value)
                return false;
    return true;
}

void mark_saturated(const SampleLayout& layout, const quint16* values, qint64 rows, float* costs) {
    const qint64 stride = layout.row_elements;
    const int channels = layout.channels;
    const qint64 width = stride / channels;
    for (qint64 y = 0; y < rows; ++y)
        for (qint64 x = 0; x < width; ++x)
            for (int channel = 0; channel < channels; ++channel) {
                const qint64 at = y * stride + x * channels + channel;
                if ((values[at] == 0 || values[at] == layout.max_value) &&
                    flat_at_extreme(values + channel, stride, channels, width, rows, x, y))
                    costs[at] = WET;
            }
}

// Runs of the silent value along each channel's samples; every channels-th sample of the band is
// one channel's, whichever it starts with.
void mark_silence(const SampleLayout& layout, const quint16* values, qint64 elements, float* costs) {
    const quint16 silent = quint16((quint32(layout.max_value) + 1) / 2);
    const qint64 channels = layout.sound_channels;
    for (qint64 start = 0; start < std::min(channels, elements); ++start) {
        qint64 run = 0;
        for (qint64 i = start; i < elements + channels; i += channels) {
            if (i < elements && values[i] == silent) {
                ++run;
                continue;
            }
            if (run >= SILENT_RUN)
                for (qint64 j = i - run * channels; j < i; j += channels)
                    costs[j] = WET;
            run = 0;
        }
    }
}

} // namespace

void mark_wet_values(const SampleLayout& layout, const quint16* values, const quint16* alpha, qint64 rows,
                     qint64 elements, float* costs) {
    if (!layout.picture) {
        mark_silence(layout, values, elements, costs);
        return;
    }
    if (alpha)
        mark_transparent(alpha, layout.channels, elements / layout.channels, costs);
    mark_saturated(layout, values, rows, costs);
}

} // namespace quenvale

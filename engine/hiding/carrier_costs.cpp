// SPDX-License-Identifier: GPL-3.0-or-later
#include "hiding/carrier_costs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace quenvale {

namespace {

// Keeps a flat area's cost finite, so sums along the trellis stay exact enough.
constexpr float FLAT = 0.01f;

qint64 clamp_index(qint64 i, qint64 size) {
    return i < 0 ? 0 : (i >= size ? size - 1 : i);
}

// Mean over a (2 radius + 1)² window of a width × height plane, in place, by running sums along
// rows and then down columns: the cost per value does not grow with the window.
void box_mean(std::vector<float>& plane, std::vector<float>& out, qint64 width, qint64 height, int radius) {
    const double scale = 1.0 / double(2 * radius + 1);
    // Each row with radius copies of its end values on either side, so the sums need no bounds checks.
    std::vector<float> padded(size_t(width + 2 * radius));
    for (qint64 y = 0; y < height; ++y) {
        float* row = &plane[size_t(y * width)];
        std::fill(padded.begin(), padded.begin() + radius, row[0]);
        std::copy(row, row + width, padded.begin() + radius);
        std::fill(padded.begin() + radius + width, padded.end(), row[width - 1]);
        double sum = 0;
        for (int k = 0; k < 2 * radius + 1; ++k)
            sum += padded[size_t(k)];
        for (qint64 x = 0; x < width; ++x) {
            row[x] = float(sum * scale);
            if (x + 1 < width)
                sum += double(padded[size_t(x + 2 * radius + 1)]) - padded[size_t(x)];
        }
    }
    if (height == 1)
        return;
    std::vector<double> sums(size_t(width), 0.0);
    out.resize(plane.size());
    for (qint64 k = -radius; k <= radius; ++k) {
        const float* row = &plane[size_t(clamp_index(k, height) * width)];
        for (qint64 x = 0; x < width; ++x)
            sums[size_t(x)] += row[x];
    }
    for (qint64 y = 0; y < height; ++y) {
        float* target = &out[size_t(y * width)];
        const float* entering = &plane[size_t(clamp_index(y + radius + 1, height) * width)];
        const float* leaving = &plane[size_t(clamp_index(y - radius, height) * width)];
        for (qint64 x = 0; x < width; ++x) {
            target[x] = float(sums[size_t(x)] * scale);
            sums[size_t(x)] += double(entering[x]) - leaving[x];
        }
    }
    plane.swap(out);
}

// One colour channel of a picture: the kernel is the outer product of [1 -2 1] with itself, so
// the residual is a second difference down of a second difference across.
void picture_channel_costs(const quint16* values, qint64 stride, int channels, int channel, qint64 width, qint64 height,
                           float* costs, CostScratch* scratch) {
    // Second differences across each row, the ends repeating their neighbour value.
    std::vector<float>& across = scratch->across;
    across.resize(size_t(width * height));
    for (qint64 y = 0; y < height; ++y) {
        const quint16* row = values + y * stride + channel;
        float* out = &across[size_t(y * width)];
        for (qint64 x = 0; x < width; ++x) {
            const int left = row[clamp_index(x - 1, width) * channels];
            const int right = row[clamp_index(x + 1, width) * channels];
            out[x] = float(left - 2 * int(row[x * channels]) + right);
        }
    }
    std::vector<float>& plane = scratch->plane;
    plane.resize(size_t(width * height));
    for (qint64 y = 0; y < height; ++y) {
        const float* above = &across[size_t(clamp_index(y - 1, height) * width)];
        const float* here = &across[size_t(y * width)];
        const float* below = &across[size_t(clamp_index(y + 1, height) * width)];
        float* out = &plane[size_t(y * width)];
        for (qint64 x = 0; x < width; ++x)
            out[x] = std::abs(above[x] - 2 * here[x] + below[x]);
    }
    box_mean(plane, scratch->out, width, height, 1);
    for (float& value : plane)
        value = 1.0f / (value + FLAT);
    box_mean(plane, scratch->out, width, height, 7);
    for (qint64 y = 0; y < height; ++y)
        for (qint64 x = 0; x < width; ++x)
            costs[size_t(y * stride + x * channels + channel)] = plane[size_t(y * width + x)];
}

// One channel of a recording: count samples from values, stride apart.
void sound_channel_costs(const quint16* values, qint64 stride, qint64 count, float* costs, CostScratch* scratch) {
    auto at = [&](qint64 i) { return int(values[clamp_index(i, count) * stride]); };
    std::vector<float>& samples = scratch->plane;
    samples.resize(size_t(count));
    for (qint64 i = 0; i < count; ++i)
        samples[size_t(i)] = float(std::abs(at(i - 1) - 2 * at(i) + at(i + 1)));
    box_mean(samples, scratch->out, count, 1, 2);
    for (float& value : samples)
        value = 1.0f / (value + FLAT);
    box_mean(samples, scratch->out, count, 1, 7);
    for (qint64 i = 0; i < count; ++i)
        costs[i * stride] = samples[size_t(i)];
}

} // namespace

void carrier_costs(const SampleLayout& layout, const quint16* values, qint64 rows, qint64 elements, float* costs,
                   CostScratch* scratch) {
    if (!layout.picture) {
        // Neighbours in the stream belong to different channels: each channel is filtered alone.
        // Whatever channel a band starts with, every channels-th sample is one channel's.
        const qint64 channels = layout.sound_channels;
        for (qint64 start = 0; start < std::min(channels, elements); ++start)
            sound_channel_costs(values + start, channels, (elements - start + channels - 1) / channels, costs + start,
                                scratch);
        return;
    }
    const qint64 width = layout.row_elements / layout.channels;
    for (int channel = 0; channel < layout.channels; ++channel)
        picture_channel_costs(values, layout.row_elements, layout.channels, channel, width, rows, costs, scratch);
}

} // namespace quenvale

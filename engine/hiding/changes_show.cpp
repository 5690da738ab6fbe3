// SPDX-License-Identifier: GPL-3.0-or-later
#include "hiding/changes_show.h"

#include "cancellation.h"

#include <array>
#include <vector>

namespace quenvale {

namespace {

// The share of the values strictly between a channel's least and greatest that no pixel holds
// while a neighbour is held, so that a change of one would give a pixel that value, in percent.
int comb_gaps_percent(const std::array<qint64, 256>& counts) {
    int least = 0;
    while (least < 255 && counts[size_t(least)] == 0)
        ++least;
    int greatest = 255;
    while (greatest > least && counts[size_t(greatest)] == 0)
        --greatest;
    if (greatest - least < 2)
        return 0;
    int gaps = 0;
    for (int value = least + 1; value < greatest; ++value)
        gaps += counts[size_t(value)] == 0 && (counts[size_t(value - 1)] > 0 || counts[size_t(value + 1)] > 0);
    return gaps * 100 / (greatest - least - 1);
}

} // namespace

Status changes_show_in_layout(const SampleLayout& layout) {
    if (layout.picture && layout.depth < 8)
        return QStringLiteral("This picture's grey has only %1 a value, so any change of one shows: use an 8-bit "
                              "picture.")
            .arg(layout.depth == 1 ? QStringLiteral("1 bit") : QStringLiteral("%1 bits").arg(layout.depth));
    return {};
}

Status changes_show(SampleReader* reader) {
    const SampleLayout layout = reader->layout();
    if (Status status = changes_show_in_layout(layout); !status.ok())
        return status;
    if (!layout.picture || (layout.depth != 8 && layout.depth != 16))
        return {};
    const int channels = layout.channels;
    std::vector<quint16> row(size_t(layout.row_elements));
    std::vector<std::array<qint64, 256>> counts(size_t(channels), std::array<qint64, 256>{});
    bool widened = true;
    for (qint64 y = 0; y < layout.rows; ++y) {
        if (cancel_requested())
            return CANCELLED;
        if (Status status = reader->read_row(row.data()); !status.ok())
            return status;
        const quint16* values = row.data();
        if (layout.depth == 16) {
            for (qint64 i = 0; i < layout.row_elements && widened; ++i)
                widened = values[i] % 257 == 0;
            if (!widened)
                return {};
            continue;
        }
        for (qint64 i = 0; i < layout.row_elements; i += channels)
            for (int channel = 0; channel < channels; ++channel)
                ++counts[size_t(channel)][values[i + channel] & 0xFF];
    }
    if (layout.depth == 16)
        return QStringLiteral("This picture's 16-bit values are 8-bit values widened, so any change of one shows: "
                              "use the 8-bit picture it was made from.");
    for (const std::array<qint64, 256>& channel : counts)
        if (comb_gaps_percent(channel) > STRETCHED_GAPS_PERCENT)
            return QStringLiteral("This picture's contrast was stretched, leaving values between its own that no "
                                  "pixel has, so changes of one fill them and show: use the picture as it was "
                                  "before it was stretched.");
    return {};
}

} // namespace quenvale

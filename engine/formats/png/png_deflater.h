// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <memory>

namespace quenvale {

// Compresses the scanlines of one PNG into a zlib stream, handing on the compressed bytes
// each time its buffer fills.
class PngDeflater final {
public:
    enum class Setting {
        // ISA-L at level 1 with a two-byte window: photographs barely gain from a longer
        // one after filtering, and this is ten times faster than zlib.
        ShortWindow,
        // zlib at its default level, as libpng uses it: flat graphics need the long window.
        Zlib,
    };

    // The compressed bytes go to hand_on in pieces of at most OUTPUT_SIZE.
    using HandOn = std::function<Status(QByteArrayView)>;
    static constexpr qsizetype OUTPUT_SIZE = qsizetype(1) << 18;

    // Whether this build has ISA-L for the short window.
    static bool short_window_available();

    // Trial-compresses sample, the first scanlines of a picture, both ways and takes the
    // short window unless it comes out clearly larger. Without ISA-L, zlib.
    static Setting choose(QByteArrayView sample);

    explicit PngDeflater(Setting setting);
    ~PngDeflater();
    PngDeflater(const PngDeflater&) = delete;
    PngDeflater& operator=(const PngDeflater&) = delete;

    Setting setting() const;

    // Compresses data; last ends the stream, after which nothing more may be added.
    Status add(QByteArrayView data, bool last, const HandOn& hand_on);

private:
    struct State;
    std::unique_ptr<State> _state;
};

} // namespace quenvale

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/samples/sample_rows.h"
#include "hiding/hidden_keys.h"
#include "hiding/row_progress.h"
#include "status.h"

#include <QByteArray>

#include <vector>

namespace quenvale {

// The ±1 changes that hide a message: each a value's index in the carrier (rows in order) shifted
// left once, its low bit set for +1; sorted. The few a message needs are all that is kept between
// reading the carrier and writing it.
using HiddenChanges = std::vector<quint64>;

// What a change of one costs at each value of a carrier, and which ways each value may move: the
// one part of the planning that differs between pixels or samples and a JPEG's coefficients.
class ChangeRules {
public:
    virtual ~ChangeRules() = default;
    // The costs of a band's values (rows rows from first_row, elements values), in their order;
    // alpha holds the band's alpha values, one a pixel, or is null. An infinite cost keeps its
    // value as it is. Bands are asked for in order, at most once each; one without a share of the
    // message may be skipped.
    virtual void band_costs(const quint16* values, const quint16* alpha, qint64 first_row, qint64 rows, qint64 elements,
                            float* costs) = 0;
    // Every value may move at least one way.
    virtual bool can_go_up(quint16 value) const = 0;
    virtual bool can_go_down(quint16 value) const = 0;

protected:
    ChangeRules() = default;
    ChangeRules(const ChangeRules&) = default;
    ChangeRules& operator=(const ChangeRules&) = default;
};

// Reads every row of reader once and plans the changes that hide message (UTF-8) under keys: the
// salt and the masked length coded into band 0's public positions, the sealed message spread over
// the bands in keyed order, each share placed by the trellis over the band's costs. The caller has
// checked that the message fits (HiddenLayout::message_room_bytes). Pictures and recordings take
// HILL costs, never change the values mark_wet_values names and may move the others anywhere
// within their range; other carriers give their rules. When the values left open cannot carry the
// message, planning fails with NO_DRY_ROOM and dry_room_bits, when given, tells how many payload
// bits they would have carried.
inline const QString NO_DRY_ROOM = QStringLiteral("Too few values of this carrier may change to carry the message.");
Status plan_hidden_changes(SampleReader* reader, const QByteArray& message, const HiddenKeys& keys,
                           const unsigned char* salt, RowProgress* progress, HiddenChanges* changes,
                           qint64* dry_room_bits = nullptr);
Status plan_hidden_changes(SampleReader* reader, ChangeRules* rules, const QByteArray& message, const HiddenKeys& keys,
                           const unsigned char* salt, RowProgress* progress, HiddenChanges* changes,
                           qint64* dry_room_bits = nullptr);

} // namespace quenvale

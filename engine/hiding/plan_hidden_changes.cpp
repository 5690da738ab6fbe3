// SPDX-License-Identifier: GPL-3.0-or-later
#include "hiding/plan_hidden_changes.h"

#include "hiding/band_positions.h"
#include "hiding/carrier_costs.h"
#include "hiding/hidden_layout.h"
#include "hiding/hidden_seal.h"
#include "hiding/key_stream.h"
#include "hiding/read_band.h"
#include "hiding/syndrome_trellis.h"
#include "hiding/wet_values.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <optional>

namespace quenvale {

namespace {

// Codes bits into a band's values: the parities and costs the trellis works on, kept from band to
// band so that their memory is allocated once.
class BandCoder final {
public:
    BandCoder(const ChangeRules& rules, const HiddenKeys& keys) : _rules(rules), _keys(keys) {}

    void start_band(qint64 first_element, int band) {
        _first = first_element;
        _directions.emplace(_keys.position.data(), quint64(1) << 63 | quint64(band));
    }

    // Codes bits into the values at positions (indexes into the band), recording each change;
    // false when the values open to change cannot carry them.
    [[nodiscard]] bool code(const quint16* values, const float* costs, const quint32* positions, qint64 count,
                            const quint8* bits, qint64 bit_count, HiddenChanges* changes) {
        _parities.resize(size_t(count));
        _stego.resize(size_t(count));
        _costs.resize(size_t(count));
        for (qint64 j = 0; j < count; ++j) {
            _parities[size_t(j)] = values[positions[j]] & 1;
            _costs[size_t(j)] = costs[positions[j]];
        }
        if (!trellis_embed(_parities.data(), _costs.data(), count, bits, bit_count, _stego.data(), &_trellis).ok())
            return false;
        for (qint64 j = 0; j < count; ++j) {
            if (_stego[size_t(j)] == _parities[size_t(j)])
                continue;
            const quint16 value = values[positions[j]];
            // Where only one way is open it is taken; otherwise the key decides, as both
            // directions cost the same.
            const bool up = _rules.can_go_up(value) && (!_rules.can_go_down(value) || _directions->next_bit());
            changes->push_back(quint64(_first + positions[j]) << 1 | (up ? 1u : 0u));
        }
        return true;
    }

private:
    const ChangeRules& _rules;
    const HiddenKeys& _keys;
    qint64 _first = 0;
    std::optional<KeyStream> _directions;
    std::vector<quint64> _trellis;
    std::vector<quint8> _parities;
    std::vector<quint8> _stego;
    std::vector<float> _costs;
};

// Pixels and samples: HILL costs with the values where any change shows kept wet, and any move
// that stays within the values' range.
class CarrierRules final : public ChangeRules {
public:
    explicit CarrierRules(const SampleLayout& layout) : _layout(layout) {}

    void band_costs(const quint16* values, const quint16* alpha, qint64, qint64 rows, qint64 elements,
                    float* costs) override {
        carrier_costs(_layout, values, rows, elements, costs, &_scratch);
        mark_wet_values(_layout, values, alpha, rows, elements, costs);
    }
    bool can_go_up(quint16 value) const override { return value != _layout.max_value; }
    bool can_go_down(quint16 value) const override { return value != 0; }

private:
    const SampleLayout& _layout;
    CostScratch _scratch;
};

} // namespace

Status plan_hidden_changes(SampleReader* reader, const QByteArray& message, const HiddenKeys& keys,
                           const unsigned char* salt, RowProgress* progress, HiddenChanges* changes,
                           qint64* dry_room_bits) {
    CarrierRules rules(reader->layout());
    return plan_hidden_changes(reader, &rules, message, keys, salt, progress, changes, dry_room_bits);
}

Status plan_hidden_changes(SampleReader* reader, ChangeRules* rules, const QByteArray& message, const HiddenKeys& keys,
                           const unsigned char* salt, RowProgress* progress, HiddenChanges* changes,
                           qint64* dry_room_bits) {
    const SampleLayout& layout = reader->layout();
    const HiddenLayout bands(layout);
    std::array<unsigned char, HiddenLayout::SALT_BYTES + HiddenLayout::LENGTH_BYTES> seed{};
    std::copy(salt, salt + HiddenLayout::SALT_BYTES, seed.begin());
    mask_length(keys, quint32(message.size()), seed.data() + HiddenLayout::SALT_BYTES);
    const QByteArray sealed = seal_hidden(message, keys, layout, seed.data() + HiddenLayout::SALT_BYTES);
    const std::vector<quint8> seed_bits = bytes_to_bits(seed.data(), qsizetype(seed.size()));
    const std::vector<quint8> payload =
        bytes_to_bits(reinterpret_cast<const unsigned char*>(sealed.constData()), sealed.size());
    const qint64 payload_bits = qint64(payload.size());

    std::vector<quint16> values;
    std::vector<quint16> alpha;
    std::vector<float> costs;
    std::vector<quint32> pool;
    changes->clear();
    BandCoder coder(*rules, keys);
    // Values whose costs were worked out, and the ones of them open to change: what the bands
    // seen so far tell of the room the dry values give.
    qint64 costed = 0;
    qint64 dry = 0;
    auto no_dry_room = [&]() -> Status {
        changes->clear();
        if (dry_room_bits)
            *dry_room_bits = qint64(__int128(bands.offered_bits()) * dry / std::max<qint64>(1, costed)) / 8 * 8;
        return NO_DRY_ROOM;
    };
    for (int band = 0; band < bands.bands(); ++band) {
        const qint64 elements = bands.elements(band);
        values.resize(size_t(elements));
        alpha.resize(layout.alpha ? size_t(elements / layout.channels) : 0);
        if (Status status = read_band(reader, bands.first_row(band), bands.rows(band), values.data(), progress,
                                      alpha.empty() ? nullptr : alpha.data());
            !status.ok())
            return status;
        const qint64 start = bands.share_start(band, payload_bits);
        const qint64 share = bands.share_start(band + 1, payload_bits) - start;
        if (band != 0 && share == 0)
            continue;
        costs.resize(size_t(elements));
        rules->band_costs(values.data(), alpha.empty() ? nullptr : alpha.data(), bands.first_row(band),
                          bands.rows(band), elements, costs.data());
        costed += elements;
        dry += std::count_if(costs.begin(), costs.end(), [](float cost) { return std::isfinite(cost); });
        coder.start_band(bands.first_row(band) * layout.row_elements, band);
        qint64 open_from = 0;
        if (band == 0) {
            choose_seed_positions(layout, elements, &pool);
            if (!coder.code(values.data(), costs.data(), pool.data(), HiddenLayout::SEED_ELEMENTS, seed_bits.data(),
                            HiddenLayout::SEED_BITS, changes))
                return no_dry_room();
            open_from = HiddenLayout::SEED_ELEMENTS;
        } else {
            pool.resize(size_t(elements));
            std::iota(pool.begin(), pool.end(), quint32(0));
        }
        if (share == 0)
            continue;
        const qint64 count = bands.trellis_elements(band, share);
        choose_keyed_positions(keys.position.data(), band, &pool, open_from, count);
        if (!coder.code(values.data(), costs.data(), pool.data() + open_from, count, payload.data() + start, share,
                        changes))
            return no_dry_room();
    }
    std::sort(changes->begin(), changes->end());
    return {};
}

} // namespace quenvale

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A carrier's values held in memory behind the sample interfaces, so the hidden form can be
// tested without any file format.

#include "formats/samples/sample_rows.h"

#include <vector>

namespace fixtures {

class MemorySampleReader final : public quenvale::SampleReader {
public:
    // alpha, when given, holds one value a pixel and layout.alpha says so.
    MemorySampleReader(const quenvale::SampleLayout& layout, const std::vector<quint16>& values,
                       const std::vector<quint16>* alpha = nullptr)
        : _values(values), _alpha(alpha) {
        _layout = layout;
    }
    quenvale::Status read_row(quint16* elements) override {
        if (_row >= _layout.rows)
            return QStringLiteral("read past the last row");
        const qint64 first = _row * _layout.row_elements;
        std::copy(_values.begin() + first, _values.begin() + first + _layout.elements_in_row(_row), elements);
        ++_row;
        return {};
    }
    const quint16* alpha_row() const override {
        return _alpha ? _alpha->data() + (_row - 1) * (_layout.row_elements / _layout.channels) : nullptr;
    }

private:
    const std::vector<quint16>& _values;
    const std::vector<quint16>* _alpha;
    qint64 _row = 0;
};

class MemorySampleWriter final : public quenvale::SampleWriter {
public:
    MemorySampleWriter(const quenvale::SampleLayout& layout, std::vector<quint16>* values)
        : _layout(layout), _values(values) {
        _values->clear();
    }
    quenvale::Status write_row(const quint16* elements) override {
        _values->insert(_values->end(), elements, elements + _layout.elements_in_row(_row++));
        return {};
    }

private:
    quenvale::SampleLayout _layout;
    qint64 _row = 0;
    std::vector<quint16>* _values;
};

} // namespace fixtures

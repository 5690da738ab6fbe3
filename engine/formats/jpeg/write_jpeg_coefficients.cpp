// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/jpeg/jpeg_coefficients.h"

#include "formats/jpeg/jpeg_decoder.h"

#include <QBuffer>

#include <algorithm>
#include <array>

namespace quenvale {

namespace {

// libjpeg's compressor with the managers it reports to, destroyed however the writing ends.
struct JpegEncoder {
    jpeg_compress_struct info{};
    JpegErrors errors;
    JpegDeviceDestination destination;
    bool created = false;

    JpegEncoder() = default;
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;
    ~JpegEncoder() {
        if (created)
            jpeg_destroy_compress(&info);
    }

    // Creates the compressor, writing into device.
    Status create(QIODevice* device) {
        info.err = &errors.manager;
        if (Status status = errors.guard([this] { jpeg_create_compress(&info); }); !status.ok())
            return status;
        created = true;
        destination.attach(&info, device);
        return {};
    }
};

bool same_table(const JHUFF_TBL* a, const JHUFF_TBL* b) {
    if (b == nullptr)
        return false;
    int symbols = 0;
    for (int length = 1; length <= 16; ++length)
        symbols += a->bits[length];
    return std::equal(a->bits + 1, a->bits + 17, b->bits + 1) && symbols <= 256 &&
           std::equal(a->huffval, a->huffval + symbols, b->huffval);
}

// Whether every Huffman table the carrier defined is the standard one of its number, which the
// compressor holds by default; a carrier with tables of its own had them optimised.
bool standard_tables(const jpeg_decompress_struct& carrier, const jpeg_compress_struct& standard) {
    for (int n = 0; n < NUM_HUFF_TBLS; ++n) {
        if (carrier.dc_huff_tbl_ptrs[n] != nullptr &&
            !same_table(carrier.dc_huff_tbl_ptrs[n], standard.dc_huff_tbl_ptrs[n]))
            return false;
        if (carrier.ac_huff_tbl_ptrs[n] != nullptr &&
            !same_table(carrier.ac_huff_tbl_ptrs[n], standard.ac_huff_tbl_ptrs[n]))
            return false;
    }
    return true;
}

// Whether the carrier's scans send every bit of every coefficient. A progressive file may stop
// before its last refinement scans; its scans written again would drop a changed low bit.
bool sends_every_bit(const std::vector<jpeg_scan_info>& script, int components) {
    std::vector<std::array<int, 64>> lowest(static_cast<size_t>(components));
    for (std::array<int, 64>& bits : lowest)
        bits.fill(-1);
    for (const jpeg_scan_info& scan : script) {
        for (int i = 0; i < scan.comps_in_scan; ++i) {
            std::array<int, 64>& bits = lowest[size_t(scan.component_index[i])];
            for (int k = scan.Ss; k <= scan.Se; ++k)
                bits[size_t(k)] = bits[size_t(k)] < 0 ? scan.Al : std::min(bits[size_t(k)], scan.Al);
        }
    }
    return std::all_of(lowest.begin(), lowest.end(), [](const std::array<int, 64>& bits) {
        return std::all_of(bits.begin(), bits.end(), [](int bit) { return bit == 0; });
    });
}

// Sets up e to write d's coefficients and starts the writing: libjpeg checks the
// scans it is to write here, before any coefficient goes out.
void start_writing(JpegEncoder& e, JpegDecoder& d, bool keep_scans) {
    jpeg_copy_critical_parameters(&d.info, &e.info);
    // The carrier's own JFIF and Adobe segments go out below with the others, as they were.
    e.info.write_JFIF_header = FALSE;
    e.info.write_Adobe_marker = FALSE;
    e.info.restart_interval = d.info.restart_interval;
    e.info.optimize_coding = d.info.progressive_mode || !standard_tables(d.info, e.info);
    if (keep_scans) {
        e.info.scan_info = d.script.data();
        e.info.num_scans = int(d.script.size());
    } else if (d.info.progressive_mode) {
        jpeg_simple_progression(&e.info);
    }
    jpeg_write_coefficients(&e.info, d.arrays);
}

} // namespace

Status JpegCoefficients::write(QIODevice* device) const {
    JpegDecoder& d = *_decoder;
    JpegEncoder e;
    if (Status status = e.create(device); !status.ok())
        return status;
    const bool keep_scans = sends_every_bit(d.script, d.info.num_components);
    return e.errors.guard([&e, &d, keep_scans] {
        start_writing(e, d, keep_scans);
        for (const JpegMarker& marker : d.markers)
            jpeg_write_marker(&e.info, marker.code, reinterpret_cast<const JOCTET*>(marker.data.constData()),
                              unsigned(marker.data.size()));
        jpeg_finish_compress(&e.info);
    });
}

Status JpegCoefficients::check_writable() const {
    JpegDecoder& d = *_decoder;
    // The start writes no more than the first marker, which a buffer takes and drops.
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    JpegEncoder e;
    if (Status status = e.create(&sink); !status.ok())
        return status;
    const bool keep_scans = sends_every_bit(d.script, d.info.num_components);
    const Status started = e.errors.guard([&e, &d, keep_scans] { start_writing(e, d, keep_scans); });
    if (started.ok())
        return {};
    return QStringLiteral("This JPEG's scans repeat or overlap in a way no JPEG writer writes, so it cannot be "
                          "written again with a message in its coefficients. Save it again as an ordinary JPEG, or "
                          "give the output a .png name.");
}

} // namespace quenvale

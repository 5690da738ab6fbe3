// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/samples/sample_rows.h"
#include "status.h"

#include <QByteArray>

namespace quenvale {

// Whether a carrier of layout, read whole through Qt when whole, can be written as format (as
// open_sample_writer names formats) and read back with that same layout, which the hidden form
// needs to find its message again. Asked before anything costly is done; a picture Qt writes is
// tried on a few pixels of the same form.
Status check_output_form(const SampleLayout& layout, bool whole, const QByteArray& format);

} // namespace quenvale

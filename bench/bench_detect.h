// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// How detectable a message is: every PNG photograph in photo_folder is hidden in by the
// companion, plainly and with a passphrase, at 1 KB and at 5 % and 10 % of its samples; the
// steganalysis detectors score the untouched photographs and the steg files, and a markdown
// table gives, for each detector, payload and form, the area under the ROC curve and the
// detection rate at 5 % false positives. A second table does the same for the photographs as JPEGs
// that stay JPEGs (run_detect_jpeg_bench).
int run_detect_bench(const QString& photo_folder);

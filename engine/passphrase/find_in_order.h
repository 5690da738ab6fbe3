// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hiding/read_hidden_message.h"
#include "methods/method.h"
#include "stego_engine.h"

#include <QString>

namespace quenvale {

// The attempts every reading of a picture or recording with a key makes, in this order: the
// method's frame, read as method reads it whatever path's name, then the hidden form opened with
// key. The hidden form is tried also when the method's reader cannot open the file (a JPEG whose
// colours no picture reader shows may still hold a message in its coefficients); when it finds
// nothing there, the reader's reason stands. *plain says whether the method's frame was found;
// the bar's first half is the frame's, its second the hidden form's.
StegoResult find_in_order(const QString& path, Method method, const HiddenKeySource& key,
                          const ProgressCallback& progress_cb, bool* plain);

} // namespace quenvale

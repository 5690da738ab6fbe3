// SPDX-License-Identifier: GPL-3.0-or-later
#include "passphrase/find_in_order.h"

#include "cancellation.h"
#include "passphrase/hidden_method.h"

namespace quenvale {

StegoResult find_in_order(const QString& path, Method method, const HiddenKeySource& key,
                          const ProgressCallback& progress_cb, bool* plain) {
    const ProgressCallback first_half = [&progress_cb](int percent) {
        if (progress_cb)
            progress_cb(percent / 2);
    };
    const StegoResult found = method == Method::audio ? StegoEngine::decode_audio(path, first_half)
                                                      : StegoEngine::decode_image(path, first_half);
    *plain = found.ok;
    if (found.ok)
        return found;
    if (cancel_requested())
        return {false, CANCELLED};
    const StegoResult hidden = decode_hidden(path, key, progress_cb);
    if (hidden.ok || found.text == no_message_text(method) || cancel_requested())
        return hidden;
    return found;
}

} // namespace quenvale

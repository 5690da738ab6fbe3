// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quenvale {

// On Windows, gives the process its own taskbar identity so that the taskbar shows the
// window's icon instead of the host's. Does nothing on other systems.
void set_app_user_model_id();

} // namespace quenvale

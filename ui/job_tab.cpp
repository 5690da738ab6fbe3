// SPDX-License-Identifier: GPL-3.0-or-later
#include "job_tab.h"

void JobTab::wait_for_job() {
    _jobs.wait();
}

bool JobTab::job_running() const {
    return _jobs.running();
}

void JobTab::stop_job() {
    _jobs.stop();
}

void JobTab::release_job() {
    _jobs.release();
}

void JobTab::set_quiet(bool quiet) {
    _quiet = quiet;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "job_runner.h"

namespace quenvale {

void JobRunner::wait() const {
    const QList<Worker*> jobs = _owner->findChildren<Worker*>(Qt::FindDirectChildrenOnly);
    for (Worker* job : jobs)
        job->wait();
}

} // namespace quenvale

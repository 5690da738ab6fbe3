// SPDX-License-Identifier: GPL-3.0-or-later
#include "job_runner.h"

#include <algorithm>

namespace quenvale {

namespace {

QList<Worker*> jobs_of(const QObject* owner) {
    return owner->findChildren<Worker*>(Qt::FindDirectChildrenOnly);
}

} // namespace

void JobRunner::wait() const {
    for (Worker* job : jobs_of(_owner))
        job->wait();
}

bool JobRunner::running() const {
    const QList<Worker*> jobs = jobs_of(_owner);
    return std::any_of(jobs.cbegin(), jobs.cend(), [](const Worker* job) { return job->isRunning(); });
}

void JobRunner::stop() const {
    for (Worker* job : jobs_of(_owner))
        job->request_stop();
}

void JobRunner::release() const {
    for (Worker* job : jobs_of(_owner))
        job->setParent(nullptr);
}

} // namespace quenvale

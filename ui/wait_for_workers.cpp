#include "wait_for_workers.h"

#include "worker.h"

void wait_for_workers(const QObject* owner) {
    const QList<Worker*> workers = owner->findChildren<Worker*>(Qt::FindDirectChildrenOnly);
    for (Worker* worker : workers)
        worker->wait();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "encode_tab.h"

#include "passphrase/hidden_method.h"
#include "room_job.h"

EncodeTab::~EncodeTab() {
    // The room jobs are children: their threads must end before the widget base deletes them.
    const QList<RoomJob*> jobs = findChildren<RoomJob*>(Qt::FindDirectChildrenOnly);
    for (RoomJob* job : jobs)
        job->request_stop();
    for (RoomJob* job : jobs)
        job->wait();
}

void EncodeTab::_count_room(const QString& carrier, const QString& output) {
    ++_room_generation;
    for (RoomJob* job : findChildren<RoomJob*>(Qt::FindDirectChildrenOnly))
        job->request_stop();
    _hidden_room = -1;
    _hidden_values = 0;
    _room_pending = !carrier.isEmpty() && quenvale::takes_hidden_form(carrier);
    if (!_room_pending)
        return;
    auto* job = new RoomJob(carrier, output, _room_generation, this);
    connect(job, &RoomJob::counted, this, &EncodeTab::_room_counted, Qt::QueuedConnection);
    connect(job, &QThread::finished, job, &QObject::deleteLater);
    job->start();
}

void EncodeTab::_room_counted(quint64 generation, qint64 most_bytes, qint64 quiet_bits) {
    if (generation != _room_generation)
        return;
    _room_pending = false;
    _hidden_room = most_bytes;
    _hidden_values = most_bytes >= 0 ? quiet_bits : 0;
    _on_msg_changed();
}

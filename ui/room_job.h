// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cancellation.h"

#include <QString>
#include <QThread>

// Counts a carrier's room in the hidden form on a thread of its own: a JPEG's room takes a pass over
// every coefficient, too long for the GUI thread. Deleted only after its thread has ended.
class RoomJob final : public QThread {
    Q_OBJECT

public:
    // generation comes back with the answer, so that the owner can drop one for a carrier it has
    // left since.
    RoomJob(const QString& carrier, const QString& output, quint64 generation, QObject* parent);

    // The answer is no longer wanted; a JPEG's pass stops at its next row. Safe from any thread.
    void request_stop();

signals:
    // most_bytes is -1 where the carrier has no hidden form to offer.
    void counted(quint64 generation, qint64 most_bytes, qint64 quiet_bits);

protected:
    void run() override;

private:
    const QString _carrier;
    const QString _output;
    const quint64 _generation;
    quenvale::CancelFlag _cancel{false};
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cancellation.h"

#include <QHash>
#include <QString>
#include <QThread>

// Runs one engine operation on a thread of its own. The owner deletes it only after
// the thread has ended (QThread::finished), never on the result signal below.
class Worker final : public QThread {
    Q_OBJECT

public:
    enum class JobKind { encode, decode };

    // mode "encode" takes the arguments "carrier", "message" and "output"; any other
    // mode decodes the argument "steg_file".
    Worker(const QString& mode, const QHash<QString, QString>& args, QObject* parent = nullptr);

    static Worker* encode_job(const QString& carrier, const QString& message, const QString& output,
                              QObject* parent = nullptr);
    static Worker* decode_job(const QString& steg_file, QObject* parent = nullptr);

    // Asks the running job to stop; it then reports quenvale::CANCELLED and leaves nothing
    // behind. Safe to call from any thread, and more than once.
    void request_stop();

    const JobKind kind;
    // "encode" or "decode", the kind as text.
    const QString mode;
    const QString carrier;
    const QString message;
    const QString output;
    const QString steg_file;

signals:
    void progress(int percent);
    // The result pair; a signal of its own beside QThread::finished(), which still
    // reports the end of the thread.
    void finished(bool ok, const QString& text);

protected:
    void run() override;

private:
    Worker(JobKind kind, const QString& carrier, const QString& message, const QString& output,
           const QString& steg_file, QObject* parent);

    quenvale::CancelFlag _cancel{false};
};

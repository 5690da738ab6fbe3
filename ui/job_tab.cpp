// SPDX-License-Identifier: GPL-3.0-or-later
#include "job_tab.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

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

void JobTab::_add_job_controls(QVBoxLayout* layout, QPushButton* action, const QString& progress_name,
                               const QString& progress_description) {
    progress = new QProgressBar(this);
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->hide();
    progress->setAccessibleName(progress_name);
    progress->setAccessibleDescription(progress_description);
    layout->addWidget(progress);

    action->setObjectName(QStringLiteral("primary_btn"));
    action->setMinimumWidth(200);
    // Return and Enter press the focused button too, not only Space.
    action->setAutoDefault(true);
    auto* button_row = new QHBoxLayout;
    button_row->addStretch();
    button_row->addWidget(action);
    button_row->addStretch();
    layout->addLayout(button_row);
}

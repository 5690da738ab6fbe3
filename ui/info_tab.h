// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

// The About screen: fixed help text about the methods, capacities and safe use.
class InfoTab final : public QWidget {
    Q_OBJECT

public:
    explicit InfoTab(QWidget* parent = nullptr);

private:
    void _build_ui();
};

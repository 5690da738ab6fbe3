// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <QSettings>
#include <QTimer>

class DecodeTab;
class EncodeTab;
class InfoTab;
class QCloseEvent;
class QStatusBar;
class QTabWidget;

// The program's only top-level window: a header with the program's name, the three screens in
// tabs, and a status bar for the screens' short messages. It reopens where it was closed.
class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);

    QSettings settings;
    QTabWidget* tabs = nullptr;
    EncodeTab* encode_tab = nullptr;
    DecodeTab* decode_tab = nullptr;
    InfoTab* info_tab = nullptr;
    QStatusBar* status = nullptr;

public slots:
    void _show_status(const QString& text, int timeout);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void _build_ui();
    QWidget* _build_header();
    void _set_icon();
    void _restore_geometry();
    bool _jobs_running() const;
    void _ask_about_jobs();
    void _set_quiet(bool quiet);
    void _on_job_ended();
    void _give_up_on_jobs();

    // The user chose to close once the running jobs have ended.
    bool _closing = false;
    // Runs out when stopped jobs have not ended in time; the window then closes without them.
    QTimer _give_up_timer;
};

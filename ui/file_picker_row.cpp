// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_picker_row.h"

#include "dialogs.h"
#include "dropped_local_path.h"
#include "line_break_trimmer.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

using quenvale::dropped_local_path;

FilePickerRow::FilePickerRow(const QString& placeholder, bool save, const QString& filter_str, QWidget* parent)
    : QWidget(parent), _save(save), _filter(filter_str) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    path_edit = new QLineEdit(this);
    path_edit->setPlaceholderText(placeholder);
    path_edit->setValidator(new quenvale::LineBreakTrimmer(path_edit));
    // QLineEdit would insert a dragged file's URL as text; take over file drops.
    path_edit->installEventFilter(this);
    layout->addWidget(path_edit);

    _browse_btn = new QPushButton(tr("Browse"), this);
    _browse_btn->setFixedWidth(80);
    // Return and Enter press it too, not only Space.
    _browse_btn->setAutoDefault(true);
    connect(_browse_btn, &QPushButton::clicked, this, &FilePickerRow::_browse);
    layout->addWidget(_browse_btn);
}

QString FilePickerRow::get_path() const {
    return path_edit->text().trimmed();
}

void FilePickerRow::set_path(const QString& path) {
    path_edit->setText(path);
}

void FilePickerRow::set_accessible_texts(const QString& field_name, const QString& field_description,
                                         const QString& browse_name, const QString& browse_description) {
    path_edit->setAccessibleName(field_name);
    path_edit->setAccessibleDescription(field_description);
    _browse_btn->setAccessibleName(browse_name);
    _browse_btn->setAccessibleDescription(browse_description);
}

void FilePickerRow::_browse() {
    const QString path = _save ? quenvale::dialogs().save_file_name(this, tr("Save File"), QString(), _filter)
                               : quenvale::dialogs().open_file_name(this, tr("Open File"), QString(), _filter);
    if (!path.isEmpty())
        set_path(path);
}

bool FilePickerRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != path_edit)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (dropped_local_path(drag->mimeData()).isEmpty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = dropped_local_path(drop->mimeData());
        if (path.isEmpty())
            return false;
        set_path(path);
        drop->acceptProposedAction();
        return true;
    }
    default:
        return false;
    }
}

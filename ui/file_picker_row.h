// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

// A path field with a "Browse" button. Typing, pasting, set_path, the dialog and a
// file dropped from a file manager all change the text through the field itself,
// so owners hear every change from path_edit's textChanged.
class FilePickerRow final : public QWidget {
    Q_OBJECT

public:
    explicit FilePickerRow(const QString& placeholder, bool save = false,
                           const QString& filter_str = QStringLiteral("All Files (*)"), QWidget* parent = nullptr);

    QString get_path() const;
    void set_path(const QString& path);

    // What a screen reader says for the path field and for the button that opens the file dialog;
    // every row asks for a different file, and the button's visible text is the same in all of them.
    void set_accessible_texts(const QString& field_name, const QString& field_description, const QString& browse_name,
                              const QString& browse_description);

    QLineEdit* path_edit = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _browse();

    QPushButton* _browse_btn = nullptr;
    const bool _save;
    const QString _filter;
};

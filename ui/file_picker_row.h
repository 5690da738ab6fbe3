#pragma once

#include <QWidget>

class QLineEdit;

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

    QLineEdit* path_edit = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _browse();

    const bool _save;
    const QString _filter;
};

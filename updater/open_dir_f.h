#pragma once

#include <QDialog>

class QFileSystemModel;
class QLineEdit;
class QTreeView;

namespace updater {

// The folder picker of the updater: a tree of the file system's folders, the
// chosen folder's path under it, "Выбрать" and "Отмена".
class TOpenDirF : public QDialog
{
    Q_OBJECT
public:
    TOpenDirF(const QString &caption, const QString &path, QWidget *parent = nullptr);
    [[nodiscard]] QString path() const;

private:
    QFileSystemModel *m_model;
    QTreeView *m_tree;
    QLineEdit *m_pathEdit;
};

// Shows the picker modally starting at path; on OK path becomes the chosen folder.
bool SelectFolder(const QString &caption, QString &path, QWidget *parent = nullptr);

} // namespace updater

/*
 * Shows a folder tree whose answer is the text of the line under it, not the tree's selection.
 * Moving through the tree copies the current folder into that line, where the user may also type.
 * SelectFolder runs the dialog and hands the text back only after acceptance.
 */
#include "updater/open_dir_f.h"

#include <QAction>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace updater {

TOpenDirF::TOpenDirF(const QString &caption, const QString &path, QWidget *parent)
    : QDialog(parent)
    , m_model(new QFileSystemModel(this))
    , m_tree(new QTreeView(this))
    , m_pathEdit(new QLineEdit(this))
{
    setWindowTitle(caption);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QDir::rootPath());
    m_tree->setObjectName(QStringLiteral("DirTree"));
    m_tree->setModel(m_model);
    // Columns after the first hold details such as size, type and date; a folder choice needs just
    // the name.
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_tree->hideColumn(column);
    m_tree->header()->hide();
    m_pathEdit->setObjectName(QStringLiteral("PathE"));
    m_pathEdit->setText(path);

    auto *select = new QToolButton(this);
    select->setObjectName(QStringLiteral("SelectBtn"));
    select->setText(QStringLiteral("Выбрать"));
    select->setToolTip(QStringLiteral("Выбрать"));
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("CloseBtn"));
    close->setText(QStringLiteral("Отмена"));
    close->setToolTip(QStringLiteral("Отмена"));
    connect(select, &QToolButton::clicked, this, &QDialog::accept);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(select);
    buttons->addWidget(close);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_tree);
    layout->addWidget(m_pathEdit);
    resize(420, 480);

    // The tree moves to the start folder before currentChanged is connected, so this step does not
    // rewrite the caller's path in the line. A path that is no folder is just shown as text.
    if (QFileInfo(path).isDir()) {
        const QModelIndex index = m_model->index(path);
        m_tree->setCurrentIndex(index);
        m_tree->scrollTo(index);
    }
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { m_pathEdit->setText(m_model->filePath(current)); });
    // The activated folder has already become current, so the line holds its path when the dialog
    // closes.
    connect(m_tree, &QTreeView::activated, this, &QDialog::accept);
}

QString TOpenDirF::path() const
{
    return m_pathEdit->text();
}

// Cancelling or closing the dialog leaves path as it was.
bool SelectFolder(const QString &caption, QString &path, QWidget *parent)
{
    TOpenDirF form(caption, path, parent);
    if (form.exec() != QDialog::Accepted)
        return false;
    path = form.path();
    return true;
}

} // namespace updater

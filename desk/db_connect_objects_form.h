#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;

namespace data {
class Connection;
}

namespace shell {

// The connect dialog (caption "Подключение к базе").
class TDBConnectObjectsForm : public QDialog
{
    Q_OBJECT

public:
    using LoginFunction = std::function<bool(const QString &path, const QString &user, const QString &password)>;

    TDBConnectObjectsForm(data::Connection &database, QWidget *parent = nullptr);

    // The INI file's [Login] keys in and out around the modal dialog; true
    // when it closed with OK.
    bool Execute(const QString &iniPath = QString());
    // Tests replace the login and the modal loop.
    void setLoginFunction(LoginFunction login) { m_login = std::move(login); }
    void setModalRunner(std::function<int(QDialog &)> runner) { m_runModal = std::move(runner); }

    void OkBtnClick();
    void BrowseBtnClick();

    QLineEdit *BaseEdit = nullptr;
    QPushButton *BrowseBtn = nullptr;
    QLineEdit *UserEdit = nullptr;
    QLineEdit *PswEdit = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    data::Connection &m_database;
    LoginFunction m_login;
    std::function<int(QDialog &)> m_runModal;
};

} // namespace shell

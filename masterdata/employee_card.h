/*
 * Declares two pairs of a view and its card form, one for employees and one for private persons. A
 * view carries the client's key and title and creates its form in FormClass; the form supplies the
 * SQL, the controls and the list of reference keys to the common person card.
 */
#pragma once

#include "masterdata/person_card_form.h"

namespace masterdata {

// "Карточка сотрудника": an employee's (sign 1) name, passport, post and
// addresses; "TEmployee.Create" (cdClient, -1 new).
class TEmployee : public TClientKeyView
{
public:
    // The key is given apart from params, which holds it as text; the caller must keep both the
    // same.
    TEmployee(Token token, const QString &params, int cdClient);

    int cdClient = 0;
    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Карточка: Карточка сотрудника"); }
    [[nodiscard]] int HelpContext() const override { return 1056; }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// Writes ClientRef, ClientDetailRef and EmployeeRef together in one save.
class TEmployeeCardForm : public TPersonCardForm
{
    Q_OBJECT

public:
    explicit TEmployeeCardForm(QWidget *parent = nullptr);

protected:
    [[nodiscard]] QString CloseTitle() const override { return QStringLiteral("Сотрудник был изменен"); }
    // Names the post, region and city keys of this card.
    [[nodiscard]] QStringList ZeroKeys() const override;
};

// "Карточка физического лица": a private person (sign 12), "TClientOutMan"
// (cdClient, -1 new).
class TClientOutMan : public TClientKeyView
{
public:
    using TClientKeyView::TClientKeyView;

    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Карточка: Карточка физического лица"); }
    [[nodiscard]] int HelpContext() const override { return 1064; }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// Keeps to ClientRef and ClientDetailRef; a private person gets no EmployeeRef row from it.
class TClientOutManCardForm : public TPersonCardForm
{
    Q_OBJECT

public:
    explicit TClientOutManCardForm(QWidget *parent = nullptr);

protected:
    [[nodiscard]] QString CloseTitle() const override { return QStringLiteral("Данные были изменены"); }
    [[nodiscard]] QStringList ZeroKeys() const override;
};

// "TEmployee.Create" and "TClientOutMan".
void RegisterEmployeeCards();

} // namespace masterdata

#pragma once

#include "views/l_form.h"

namespace masterdata {

// What distinguishes one small drink reference from another: its table,
// key and text columns with their captions, and the window's caption.
struct DrinkRefDesc
{
    const char *table;
    const char *keyField;
    const char *textField;
    const char *textTitle;
    const char *caption;
    const char *identCode; // the FilterCond code of its search dialog, or empty
};

// A small reference of an alcoholic-drink attribute: its table listed by
// key and edited in place (new keys from NEXT_KEY of the table, every post
// and delete written at once, a pending edit posted when the window closes).
class TVodkaSmallRefForm : public views::TLForm
{
    Q_OBJECT

public:
    explicit TVodkaSmallRefForm(const DrinkRefDesc &desc, QWidget *parent = nullptr);

    void done(int result) override;

private:
    DrinkRefDesc m_desc;
};

// "Внешний вид спирт. напитков".
class TVodkaExtViewRefForm : public TVodkaSmallRefForm
{
    Q_OBJECT

public:
    explicit TVodkaExtViewRefForm(QWidget *parent = nullptr);
};

// "Цвета спирт. напитков".
class TVodkaColorRefForm : public TVodkaSmallRefForm
{
    Q_OBJECT

public:
    explicit TVodkaColorRefForm(QWidget *parent = nullptr);
};

// "Противопоказания к спирстным напиткам".
class TVodkaProtivopokRefForm : public TVodkaSmallRefForm
{
    Q_OBJECT

public:
    explicit TVodkaProtivopokRefForm(QWidget *parent = nullptr);
};

// Registers the three drink references and the allowed-units choice in the
// form registry under "VodkaExtViewRefForm", "VodkaColorRefForm",
// "VodkaProtivopokRefForm" and "MSHKRefForm".
void RegisterOlderListForms();

} // namespace masterdata

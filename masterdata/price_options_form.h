#pragma once

#include "views/view_form.h"

#include <QString>

class QAbstractButton;
class QAction;
class QCheckBox;

namespace masterdata {

class TPriceOptions;

// The window of TPriceOptions: three group boxes "Ctrl+1".."Ctrl+3" of nine
// check boxes (Price<n>Box<s>, PriceInBox<s>, PriceInAverageBox<s>), read
// when the window opens and written by "Сохранить" (F2).
class TPriceOptionsForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TPriceOptionsForm(QWidget *parent = nullptr);

    void Init(bool SelectMode, bool &Cancel) override;
    bool Save() override;

    // The firm whose settings the window shows and writes.
    [[nodiscard]] int Firm() const;
    // The box of a column (index into PriceColumnKeys) in a set (1..3).
    [[nodiscard]] QCheckBox *Box(int column, int set) const;
    void SaveMIClick();

    QAbstractButton *SaveBtn = nullptr;
    QAction *SaveMI = nullptr;

private:
    void readBoxes();
    QCheckBox *m_boxes[3][9] = {};
};

} // namespace masterdata

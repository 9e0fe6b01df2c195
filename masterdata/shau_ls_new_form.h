#pragma once

#include "views/view_list_form.h"

namespace masterdata {

class TShauLsNew;

// The window of TShauLsNew: the thing groups by key, each post and delete
// written at once. A write the database refuses (a group in use, a key
// taken) is shown, and the list is read again as the database keeps it.
class TShauLsNewForm : public views::TViewListForm
{
    Q_OBJECT

public:
    explicit TShauLsNewForm(QWidget *parent = nullptr);
    ~TShauLsNewForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    [[nodiscard]] TShauLsNew *ShauView() const;

private:
    void writeChange();
    QString m_current;
};

} // namespace masterdata

#pragma once

#include "masterdata/list_merge_mode.h"
#include "views/view_list_form.h"

class QAbstractButton;
class QAction;

namespace masterdata {

class TManufacturer;

// The window of TManufacturer ("Изготовители"): the item's and the common
// manufacturers, each post and delete written at once (a manufacturer in
// use is refused by the database and stays), and the merge of one into
// another by UNION_MANUFACTURERS.
class TManufacturerF : public views::TViewListForm
{
    Q_OBJECT

public:
    explicit TManufacturerF(QWidget *parent = nullptr);
    ~TManufacturerF() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void UpdateActions() override;
    [[nodiscard]] TManufacturer *ManufacturerView() const;
    [[nodiscard]] bool MergeMode() const { return m_merge.active(); }

    void UnionMIClick();
    // A double click: in merge mode the other manufacturer, else as in
    // every list.
    void ListDblClick();

    QAbstractButton *UnionSBtn = nullptr;
    QAction *UnionMI = nullptr;

private:
    void writeChange();
    void mergeWith();
    int m_current = 0;
    ListMergeMode m_merge{
        QStringLiteral("Объединение изготовителей"),
        QStringLiteral("Двойным щелчком мыши выберите изготовителя с которым необходимо объединить \"%1\""),
        QStringLiteral("Действительно объединить \"%1\" и \"%2\" (изготовитель \"%1\" будет удален из системы) ?"),
        [this] { UpdateActions(); }};
};

} // namespace masterdata

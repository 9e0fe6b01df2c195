#pragma once

#include "views/view_list_form.h"

class QAbstractButton;

namespace controls {
class TKivDBGrid;
class TKivQuery;
} // namespace controls
namespace data {
class DataSource;
}

namespace masterdata {

class TOverTypeList;

// The window of TOverTypeList: the firm's departments, a department's
// replaced components and a component's substitutes. A component lives
// while it has substitutes: one added without any is gone once saved.
class TOverTypeListF : public views::TViewListForm
{
    Q_OBJECT

public:
    explicit TOverTypeListF(QWidget *parent = nullptr);
    ~TOverTypeListF() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void UpdateActions() override;
    [[nodiscard]] bool IsModified() override;
    bool Save() override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;
    [[nodiscard]] TOverTypeList *OverView() const;

    // Reopens every list on its current keys.
    void ReopenAll();
    void SaveBtnClick();
    void FirmBtnClick();
    void AddWhatClick();
    void AddOverClick();
    void DeleteOverClick();

    QAbstractButton *SaveBtn = nullptr;
    QAbstractButton *FirmBtn = nullptr;
    QAbstractButton *AddWhatBtn = nullptr;
    QAbstractButton *AddOverBtn = nullptr;
    QAbstractButton *DeleteOverBtn = nullptr;
    controls::TKivDBGrid *OverTypeWhatG = nullptr;
    controls::TKivDBGrid *OverTypeG = nullptr;
    controls::TKivQuery *WhatQ = nullptr;
    controls::TKivQuery *OverQ = nullptr;

private:
    [[nodiscard]] bool chooseGoods(int &key, QString &name);
    void reopenWhat(int key);
    void reopenOver(int key);
    int m_addedWhat = 0;
    data::DataSource *m_overDS = nullptr;
    QString m_addedWhatName;
};

} // namespace masterdata

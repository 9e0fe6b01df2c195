#pragma once

#include "assets/os_card_form.h"

#include <QString>
#include <QStringList>

class QTabBar;

namespace controls {
class TDBCheckBox;
}

namespace assets {

// The act of putting into operation (105): goods of a warehouse batch become
// assets; the server makes each line with its goods line and card.
class TActIntoOperationCardDoc : public TOsCardDoc
{
public:
    using TOsCardDoc::TOsCardDoc;
    [[nodiscard]] QString ViewName() const override;
    [[nodiscard]] int HelpContext() const override { return 1505; }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

// The act's linked acts of works and services live in its header's comment
// as "12 ,34 ": each key followed by a blank, the keys after the first
// preceded by a comma.
[[nodiscard]] QString AddKeyToList(const QString &List, int Key);
[[nodiscard]] QString RemoveKeyFromList(const QString &List, int Key);
// The list's keys; a word that is no whole number goes to Rejected.
[[nodiscard]] QList<int> KeysOfList(const QString &List, QStringList *Rejected = nullptr);
// The N-th word (from 1) of a text whose words are separated by blanks; a
// part in single quotes is one word, without its quotes. Empty past the end.
[[nodiscard]] QString ExtractWord(int N, const QString &Text);

class TActIntoOperationFormNew : public TOsCardFormNew
{
    Q_OBJECT

public:
    TActIntoOperationFormNew();
    ~TActIntoOperationFormNew() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    void obDBNavigatorAppendClick() override;
    void InvCardSBClick() override;
    void TabControl1Change();
    void ActInSBtnClick();
    void ActOutSBtnClick();
    void ActDelSBtnClick();
    // The warehouse the goods are chosen in: the first word of
    // General/ClientDef, else the picking department. throws rtl::Error
    // when that word is no number
    [[nodiscard]] int WarehouseClient() const;
    // The goods list's parameter text of the append.
    [[nodiscard]] QString GoodsListParams() const;
    // The batch an append takes the goods from when none was chosen, 0 for none.
    [[nodiscard]] int WarehouseBatch(int cdMain, int warehouse) const;

    QTabBar *TabControl1 = nullptr;
    controls::TDBCheckBox *flGroupCardCB = nullptr;
    controls::TKivDBRefEdit *cdClientMAFKivDBRE = nullptr;
    QWidget *ActsPanel = nullptr;
    QAbstractButton *ActInSBtn = nullptr;
    QAbstractButton *ActOutSBtn = nullptr;
    QAbstractButton *ActDelSBtn = nullptr;
    controls::TKivQuery *ActsQ = nullptr;
    controls::TKivDBGrid *ActsGrid = nullptr;
    int SignDef = 0;

protected:
    QString HeaderSelect() const override;
    QStringList HeaderInsertColumns() const override;
    QStringList HeaderUpdateColumns() const override;
    QString LinesSelect() const override;
    QString LineInsertSql() const override;
    QString LineDeleteSql() const override;
    QString LineUpdateSet() const override;
    std::vector<controls::TKivColumnDesc> LineColumns() const override;
    QString MainReportGroup() const override { return QStringLiteral("AktIntoOpMain"); }
    QString ListReportGroup() const override { return QStringLiteral("AktIntoOpList"); }
    bool LineEditSetsCalcWear() const override { return true; }
    void FillLine(shell::TVariantMap &) override {}
    void CardQAfterInsert() override;
    void CardQAfterOpen() override;
    void ListQAfterInsert() override;
    void DSDataChange() override;
    // An act is written with its number and, the first time the user saves
    // it, its lines; else what is missing is said and nothing is written.
    bool MaySave() override;

private:
    [[nodiscard]] bool checkRequired(bool Lines);
    void addAct(int Type);
    void refreshActs();
    void setActList(const QString &List);
    void lockGroupFlag();

    bool m_appendSave = false; // the save before an append, which has no line yet
};

} // namespace assets

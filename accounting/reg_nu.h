#pragma once

#include "views/view.h"
#include "views/view_form.h"

#include <QString>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QStandardItemModel;
class QTreeView;

namespace data {
class DataSource;
class UpdateSql;
} // namespace data
namespace controls {
class TKivDBGrid;
class TKivQuery;
} // namespace controls

namespace accounting {

// "Регистры налогового учета (структура)": a firm's tax-accounting
// registers, the line tree of the chosen register, the postings that feed
// the chosen line and its multipliers.
class TRegNU : public views::TView
{
public:
    using TView::TView;

    [[nodiscard]] QString ViewName() const override
    {
        return QStringLiteral("Окно: Регистры налогового учета (структура)");
    }
    [[nodiscard]] int HelpContext() const override { return 1035; }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TRegNUForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TRegNUForm(QWidget *parent = nullptr);
    ~TRegNUForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;
    [[nodiscard]] bool IsModified() override;

    [[nodiscard]] int cdFirm() const { return m_cdFirm; }
    // Shows another firm's registers (what "Выбрать фирму" does once chosen).
    void SetFirm(int cdFirm, const QString &name);

    void NewMIClick();
    bool SaveMIClick();
    void FirmMIClick();
    void FilterMIClick();
    void FilterOnMIClick();
    void RereadMIClick();
    // The tree's commands on the selected line; false when nothing changed.
    bool InsertMIClick();
    bool AddMIClick();
    bool LevelMIClick();
    bool DeleteMIClick();
    void SetKoeffMIClick();
    void DelKoeffMIClick();

    // The line the tree stands on, 0 for none; selects it in the tree.
    [[nodiscard]] int currentLine() const;
    void selectLine(int cdRegStr);

    controls::TKivQuery *RegQ = nullptr;
    controls::TKivQuery *StrQ = nullptr;
    controls::TKivQuery *PostQ = nullptr;
    controls::TKivDBGrid *RegGrid = nullptr;
    controls::TKivDBGrid *PostGrid = nullptr;
    controls::TKivDBGrid *StrGrid = nullptr;
    QTreeView *StrTree = nullptr;
    QLabel *PosLabel = nullptr;
    QAction *NewMI = nullptr;
    QAction *SaveMI = nullptr;
    QAction *FirmMI = nullptr;
    QAction *FilterMI = nullptr;
    QAction *FilterOnMI = nullptr;
    QAction *RereadMI = nullptr;
    QAction *InsertMI = nullptr;
    QAction *AddMI = nullptr;
    QAction *LevelMI = nullptr;
    QAction *DeleteMI = nullptr;
    QAction *SetKoeffMI = nullptr;
    QAction *DelKoeffMI = nullptr;
    QMenu *ReportsMI = nullptr;

private:
    enum class TreeEdit { Before, Sibling, Child };
    bool editTree(TreeEdit edit);
    void openRegisters(const QVariant &key);
    void openLines(const QVariant &key);
    void openPosts(const QVariant &key);
    void rebuildTree();
    void saveSet(controls::TKivQuery *set, const char *keyField);
    void followLine();
    void updateActions();
    void updateCaption(const QString &firmName);
    [[nodiscard]] int currentRegister() const;

    int m_cdFirm = 0;
    int m_saving = 0;        // re-entrance of the lines' save
    bool m_building = false; // the tree's model is being refilled
    QStandardItemModel *m_model = nullptr;
    QSplitter *m_vertical = nullptr;
    QSplitter *m_horizontal = nullptr;
    QSplitter *m_right = nullptr;
};

void RegisterRegNU();

} // namespace accounting

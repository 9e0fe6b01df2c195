#pragma once

#include "desk/opt_const_format.h"
#include "views/view_form.h"

#include <QString>

#include <array>
#include <optional>

class QAbstractButton;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace controls {
class TKivDBGrid;
class TKivQuery;
class TobDBNavigator;
} // namespace controls
namespace data {
class DataSet;
class Query;
class UpdateSql;
} // namespace data

namespace shell {

class TOptConst;
class TScriptUpdateSQL;

// The window of TOptConst: the firm tree and the user chooser on the left,
// the sections and the settings of the current section with their
// navigators and descriptions, the scope switches on the tool panel. Every
// change is written to the database as soon as it is posted. Users outside
// the administrators' group see their own and the common settings only.
class TOptConstForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TOptConstForm(QWidget *parent = nullptr);
    ~TOptConstForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    [[nodiscard]] TOptConst *OptView() const;

    // The handlers of the buttons and menu items; the toggles read their
    // button's state.
    void SelectMIClick();
    void UserNameCBCloseUp();
    void GlbSBtnClick();
    void EtalonBtnClick();
    void AllUsersSBtnClick();
    void AllFirmsSBtnClick();
    void AllSectionSBtnClick();
    void ShowRightSBtnClick();
    void CopySectBtnClick();
    void CopyUserBtnClick();

    // The firm tree for the shown user, opened down to every firm, with the
    // first level collapsed again and the shown firm's node selected.
    void BuildFirmTree();
    // The firm shown by a node, 1004 for the root.
    [[nodiscard]] static int nodeFirm(const QTreeWidgetItem *item);

    // The formats of the current settings row, applied when they changed.
    void ApplyRowFormats();
    // The mask edit over the current cell while a row is edited there.
    void UpdateMaskEdit();
    [[nodiscard]] bool MaskEditActive() const;
    [[nodiscard]] const OptFormat &valueFormat() const { return m_valueFormat; }
    [[nodiscard]] const OptFormat &keyFormat() const { return m_keyFormat; }

    QAbstractButton *SelectBtn = nullptr;
    QAbstractButton *CopyUserBtn = nullptr;
    QAbstractButton *CopySectBtn = nullptr;
    QAbstractButton *ShowRightSBtn = nullptr;
    QAbstractButton *AllSectionSBtn = nullptr;
    QAbstractButton *AllFirmsSBtn = nullptr;
    QAbstractButton *AllUsersSBtn = nullptr;
    QAbstractButton *GlbSBtn = nullptr;
    QAbstractButton *EtalonBtn = nullptr;
    QAction *SelectMI = nullptr;
    QAction *EtalonMI = nullptr;
    QAction *GlbMI = nullptr;
    QAction *AllUsersMI = nullptr;
    QAction *AllFirmsMI = nullptr;
    QAction *AllSectionMI = nullptr;
    QAction *ShowRightMI = nullptr;
    QAction *CopySectMI = nullptr;
    QAction *CopyUserMI = nullptr;
    std::array<QLabel *, 3> StatusPanels{};
    QWidget *ParamPanel = nullptr;
    QComboBox *UserNameCB = nullptr;
    QTreeWidget *ClientTV = nullptr;
    controls::TKivDBGrid *SectionG = nullptr;
    controls::TobDBNavigator *SectionobDBN = nullptr;
    QPlainTextEdit *SectDescription = nullptr;
    controls::TKivDBGrid *ValG = nullptr;
    controls::TobDBNavigator *ValobDBN = nullptr;
    QPlainTextEdit *KeyDescription = nullptr;
    QLineEdit *ME = nullptr;
    controls::TKivQuery *SectionQ = nullptr;
    controls::TKivQuery *ValQ = nullptr;
    data::Query *FirmQ = nullptr;
    data::Query *UserNamesQ = nullptr;
    TScriptUpdateSQL *SectionUpd = nullptr;
    data::UpdateSql *ValUpd = nullptr;
    QSplitter *MainSplitter = nullptr;
    QSplitter *GridSplitter = nullptr;
    QSplitter *SectSplitter = nullptr;
    QSplitter *ValSplitter = nullptr;

private:
    void buildMenus();
    void buildGrids();
    void wireQueries();
    void makeReadOnly();
    void reopenUserNames();
    void showUserInChooser(int cdClientUser);
    void fillNode(QTreeWidgetItem *item);
    void selectFirmNode(int cdClient);
    void treeNodeSelected(QTreeWidgetItem *item);
    void setToggle(QAbstractButton *button, QAction *item, bool on);
    void saveScope();
    void restoreScope();
    void updateScopeControls();
    void runCopy(bool copyAll);
    void locateSection(const QString &section, bool ignoreCase);
    void sectionScrolled();
    void sectionAfterPost();
    void valBeforeInsert();
    void valAfterInsert();
    void valBeforePost();
    void valAfterWrite();
    void showDescriptions();
    void applyFormatTo(const QString &fieldName, const QString &text, QString &applied, OptFormat &format);
    void maskEditToField();
    void setValNavigatorFull(bool full);

    struct SavedScope
    {
        QString userName;
        int user = 0;
        int firm = 1004;
    };
    std::optional<SavedScope> m_savedScope;
    QString m_newSection;
    QString m_newKey;
    bool m_insertChosen = false;
    QString m_appliedValueFormat;
    QString m_appliedKeyFormat;
    OptFormat m_valueFormat;
    OptFormat m_keyFormat;
    QString m_maskField;
    bool m_treeBuilding = false;
    bool m_closingUp = false;
};

} // namespace shell

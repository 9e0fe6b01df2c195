#pragma once

#include "reports/exchange/ref_exchange.h"
#include "views/view.h"
#include "views/view_form.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace data {
class Query;
}

namespace reports {

// One row of the parameter dialog: the parameter's name, its caption in the
// dialog, its type ("Число", "Строка", "Дата" or empty: left unset) and the
// value text.
struct TQueryParamRow
{
    QString param;
    QString caption;
    QString type;
    QString value;
};
// The dialog's rows as it opens: the working period, the current firm and
// client 0 for the names it knows, the name alone for the others.
[[nodiscard]] QList<TQueryParamRow> QueryParamRows(const QStringList &Params);
// Asks the rows' types and values ("Параметры <name>"); false when
// cancelled. The default shows TParamsForm; tests answer instead.
using QueryParamsAsker = std::function<bool(const QString &Name, QList<TQueryParamRow> &Rows)>;
void setQueryParamsAsker(QueryParamsAsker Asker);
// The result preview; true when the user chose "Сохранить". Replaceable too.
using ExportPreviewer = std::function<bool(const QString &Name, data::Query &Query)>;
void setExportPreviewer(ExportPreviewer Previewer);

// "Выгрузка справочников": the tree of export queries (RO_OPTIONS, type 0),
// their editing, and the writing of one or all results to text or dBase
// files of the folder "WhereToOutLoadPath". Only administrators change the
// definitions; the database refuses everybody else.
class TRO_Class : public views::TView
{
public:
    using TView::TView;
    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Окно: Выгрузка справочников"); }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TRO_MainForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TRO_MainForm(QWidget *parent = nullptr);
    ~TRO_MainForm() override;

    void Init(bool SelectMode, bool &Cancel) override;
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;

    // How one export ended: written, cancelled by the user, or failed.
    struct Outcome
    {
        enum class Kind { Written, Cancelled, Failed } kind = Kind::Written;
        QString file;   // what was written
        QString reason; // why it failed
    };
    // Exports one definition. throws nothing the caller must catch: every
    // failure comes back with its cause.
    Outcome OutLoad(int Key);
    void OutLoadCurrBtnClick();
    void OutLoadAllBtnClick();

    void RefreshBtnClick();
    void BuildRefsTree();
    void AddSiblingBtnClick();
    void AddChildBtnClick();
    void NewBranchBtnClick();
    void CopyBtnClick();
    void DeleteBtnClick();
    // The edit panel written to the current definition (a new one inserted).
    void PostBtnClick();
    void SaveQueryBtnClick();
    void LoadQueryBtnClick();
    void RefsExportMIClick();
    void RefsImportMIClick();

    // "\A\B\" of a tree item: its ancestors' texts and its own.
    [[nodiscard]] static QString TreeNodePath(const QTreeWidgetItem *Item);
    [[nodiscard]] QList<TRoDefinition> &Definitions() { return m_defs; }
    [[nodiscard]] const TRoDefinition *Current() const;
    void SelectKey(int Key);
    [[nodiscard]] bool MayEdit() const { return m_mayEdit; }

    QTreeWidget *RefsTree = nullptr;
    QCheckBox *ViewCB = nullptr;
    QPushButton *RefreshBtn = nullptr;
    QPushButton *OutLoadCurrBtn = nullptr;
    QPushButton *OutLoadAllBtn = nullptr;
    QLineEdit *KeyE = nullptr;
    QLineEdit *NameE = nullptr;
    QLineEdit *FileE = nullptr;
    QLineEdit *PathE = nullptr;
    QSpinBox *OrdE = nullptr;
    QPlainTextEdit *SQLMemo = nullptr;
    QPushButton *PostBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *LoadQueryBtn = nullptr;
    QPushButton *CopyBtn = nullptr;
    QPushButton *AddSiblingBtn = nullptr;
    QPushButton *AddChildBtn = nullptr;
    QPushButton *SaveQueryBtn = nullptr;
    QPushButton *DeleteBtn = nullptr;
    QPushButton *NewBranchBtn = nullptr;
    QAction *RefsImportMI = nullptr;
    QAction *RefsExportMI = nullptr;

private:
    void ReadDefinitions();
    void ShowCurrent();
    [[nodiscard]] QTreeWidgetItem *ItemOfKey(int Key) const;
    // The folder of a setting, made when missing; empty when it cannot be.
    [[nodiscard]] QString EnsureFolder(const QString &Folder);
    // Adds a definition below the path, asking its name; 0 when cancelled.
    void AddDefinition(const QString &Path);

    QList<TRoDefinition> m_defs;
    int m_key = 0;
    bool m_mayEdit = false;
};

// "ShowReferenceExport": the window, modeless.
void ShowReferenceExport();
// Registers "ShowReferenceExport", "ShowDBFImport" and
// "TMenuGenerator.PrintToWord".
void RegisterExchangeWindows();

} // namespace reports

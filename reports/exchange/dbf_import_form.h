#pragma once

#include "platform/system/dbf_table.h"
#include "views/view.h"
#include "views/view_form.h"

#include <QString>

#include <memory>

class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace controls {
class TKivDBGrid;
class TKivQuery;
} // namespace controls
namespace data {
class MemDataSet;
}

namespace reports {

// "Импорт данных": the load queries of RO_OPTIONS (type 1) and the dBase
// table of the current one; "Выполнить запрос" runs the query once per
// record with its parameters from the fields of the same name, all at once
// or by portions, each portion one transaction. Only the service user may
// run or change anything; everybody else reads.
class TDBFImport : public views::TView
{
public:
    using TView::TView;
    [[nodiscard]] QString ViewName() const override { return QStringLiteral("Окно: Импорт данных"); }

protected:
    std::unique_ptr<views::TViewForm> FormClass() override;
};

class TDBFImportVForm : public views::TViewForm
{
    Q_OBJECT

public:
    explicit TDBFImportVForm(QWidget *parent = nullptr);
    ~TDBFImportVForm() override;

    void Init(bool SelectMode, bool &Cancel) override;

    // QueryPath + FileName + ".dbf" of the current definition; empty when
    // there is none or its folder is a Windows path.
    [[nodiscard]] QString DbfFilePath() const;
    // throws rtl::Error "Ошибка! Не найден файл <path>"; a table that cannot
    // be read shows "Не могу открыть таблицу "<path>"" and the reason.
    void OpenDbfTable();
    void OpenBaseFileBtnClick();
    void ExecBtnClick();
    void PortionBtnClick();
    // ".qim" files: the current definition written, one read in.
    void SaveQMIClick();
    void OpenQMIClick();
    // The memo's SQL stored in the current definition.
    void SaveSqlBtnClick();
    void DeleteBtnClick();
    // The current column's name and type.
    void ShowFieldInfo();
    [[nodiscard]] bool MayRun() const { return m_mayRun; }
    // The table's record the next run without "начать с первой записи"
    // starts at (from 0).
    [[nodiscard]] int Position() const { return m_position; }
    int PortionSize = 10;

    QLabel *DbfPathL = nullptr;
    controls::TKivDBGrid *TableDBGrid = nullptr;
    QLabel *FieldNameL = nullptr;
    QLabel *FieldTypeL = nullptr;
    controls::TKivQuery *RefsKivQ = nullptr;
    controls::TKivDBGrid *RefsKivDBG = nullptr;
    QPlainTextEdit *SQLMemo = nullptr;
    QPushButton *OpenBaseFileBtn = nullptr;
    QPushButton *ExecBtn = nullptr;
    QPushButton *FirstRecordBtn = nullptr;
    QPushButton *PortionBtn = nullptr;
    QPushButton *SaveSqlBtn = nullptr;
    QPushButton *DeleteBtn = nullptr;
    QAction *OpenQMI = nullptr;
    QAction *SaveQMI = nullptr;
    data::MemDataSet *TableDS = nullptr;

private:
    void CurrentDefinitionChanged();
    void ReopenRefs(int Key);
    void PositionTable(int Record);
    [[nodiscard]] QString QueryFolder() const;

    std::unique_ptr<data::MemDataSet> m_tableDS;
    QMetaObject::Connection m_columnWatch;
    sys::DbfTable m_table;
    QString m_tablePath;
    int m_position = 0;
    bool m_mayRun = false;
};

// The platform's name of a field type ("ftString", ...), as the window shows it.
[[nodiscard]] QString FieldTypeName(const sys::DbfField &Field);

// "ShowDBFImport": the window, modal, freed afterwards.
void ShowDBFImport();

} // namespace reports

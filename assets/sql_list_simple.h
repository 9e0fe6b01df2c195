#pragma once

#include <QDialog>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QStatusBar;

namespace controls {
class TKivDBGrid;
class TobDBNavigator;
} // namespace controls
namespace data {
class DataSource;
class Param;
class Query;
class UpdateSql;
} // namespace data

namespace assets {

enum class TmColumnKind { ckSimple, ckRef, ckBoolean };

// One grid column of a simple list: a check-box column shows its integer
// field as a box, a reference column chooses through the reference
// collector by RefName and writes the key into RefIDFieldName.
struct TmColumn
{
    QString FieldName;
    QString DisplayLabel;
    int DisplayWidth = 0; // 0: the grid's own width
    QString DisplayFormat;
    TmColumnKind Kind = TmColumnKind::ckSimple;
    QString RefIDFieldName;
    QString RefName;
    bool ReadOnly = false;
    bool operator==(const TmColumn &) const = default;
};

class TmColumns
{
public:
    TmColumn &Add();
    TmColumn &Add(const TmColumn &column);
    // The first column of the field, any letter case; null when none.
    [[nodiscard]] TmColumn *Find(const QString &FieldName);
    [[nodiscard]] const TmColumn *Find(const QString &FieldName) const;
    // The column at From goes to To, those between shift by one.
    void Move(int From, int To);
    void Clear() { m_items.clear(); }
    [[nodiscard]] int Count() const { return static_cast<int>(m_items.size()); }
    [[nodiscard]] TmColumn &operator[](int index) { return m_items.at(static_cast<size_t>(index)); }
    [[nodiscard]] const TmColumn &operator[](int index) const { return m_items.at(static_cast<size_t>(index)); }

private:
    std::vector<TmColumn> m_items;
};

enum class TSQLListEditMode { edNone, edRequestLive, edUpdateSQL };
enum TSQLListReopenOption { roAfterBtnNew = 1, roAfterBtnEdit = 2, roAfterBtnDelete = 4 };

class TSQLListSimpleForm;

// A list over one select shown in a modal grid window: optional editing
// through cached updates, keys from a generator, defaults for new rows,
// required fields, footer totals, a highlighted value, search, printing and
// column widths kept between showings. The asset reports open their detail
// lists through it.
class TSQLListSimple : public QObject
{
    Q_OBJECT

public:
    explicit TSQLListSimple(QObject *owner = nullptr);
    ~TSQLListSimple() override;

    QStringList SQL;
    QStringList DeleteSQL, InsertSQL, ModifySQL;
    QString DatabaseName = QStringLiteral("DURVABASE");
    bool ReopenOnShow = false;
    TSQLListEditMode EditMode = TSQLListEditMode::edNone;
    QString Title;
    bool ReOpenOnSave = true;
    bool EditBtnVisible = false;
    QStringList FieldsDef, FieldsValuesDef;
    TmColumns Columns;
    // Replace inserting, editing and deleting a row when set.
    std::function<void(TSQLListSimple &Sender, bool CallGen, int KeyValue)> NewBtnClick;
    std::function<void(QObject *Sender)> EditBtnClick;
    std::function<void(QObject *Sender)> DeleteBtnClick;
    int BtnReopenOptions = 0;
    bool AutoCommit = false;
    QString SelField, SelValue;
    QFont SelFont;
    QString SaveBtnLabel = QStringLiteral("Редактировать");
    QStringList AgregateFields;
    QStringList RequeredFields;

    [[nodiscard]] const QString &KeyFieldName() const { return m_keyFieldName; }
    // An empty name switches CallGenerator off.
    void setKeyFieldName(const QString &name);
    [[nodiscard]] const QString &KeyGeneratorName() const { return m_keyGeneratorName; }
    // The name must be an identifier (data::checkedIdentifier); an empty one
    // switches CallGenerator off. throws data::Error
    void setKeyGeneratorName(const QString &name);
    [[nodiscard]] bool CallGenerator() const { return m_callGenerator; }
    void setCallGenerator(bool on) { m_callGenerator = on; }

    // The list's query, made on first use with the SQL and the edit mode.
    [[nodiscard]] data::Query &Query();
    // throws data::Error for an unknown name
    data::Param &ParamByName(const QString &Name);

    void Show();
    // The same with "Выбрать"; true when closed with it.
    bool Select();
    // Reopens, keeping the display formats and the row (the remembered key or
    // the current row's).
    void Reopen();
    // The next generator key; none unless CallGenerator, KeyFieldName and
    // KeyGeneratorName are all set.
    std::optional<int> NextKey();
    // "Всего:  Label=sum ..." over the totalled fields, empty when none counts.
    QString CalcAggregates();
    [[nodiscard]] const QString &FooterText() const { return m_footer; }
    [[nodiscard]] TSQLListSimpleForm *Form() const { return m_form; }

    // Shows the prepared window and answers its result; tests put their own
    // in place of QDialog::exec.
    using Runner = std::function<int(TSQLListSimpleForm &form)>;
    static void SetRunner(Runner runner);

private:
    friend class TSQLListSimpleForm;
    bool showForm(bool select);
    void prepareForm(TSQLListSimpleForm &form);
    void bindEvents();
    void applyIfAuto();

    QString m_keyFieldName;
    QString m_keyGeneratorName;
    bool m_callGenerator = false;
    std::unique_ptr<data::Query> m_query;
    std::unique_ptr<data::UpdateSql> m_update;
    std::unique_ptr<data::Query> m_generator;
    QVariant m_rememberedKey;
    QString m_footer;
    QPointer<TSQLListSimpleForm> m_form;
    bool m_ok = false;
};

// The window of a simple list; lives only while the list shows it.
class TSQLListSimpleForm : public QDialog
{
    Q_OBJECT

public:
    TSQLListSimpleForm(TSQLListSimple &list, QWidget *parent = nullptr);
    ~TSQLListSimpleForm() override;

    // The caption cut to 30 characters and "..", for the message boxes.
    [[nodiscard]] QString ShortCaption() const;
    [[nodiscard]] static QString ShortCaptionOf(const QString &caption);

    void SaveBtnClick();
    void EditBtnClick();
    void SelectBtnClick();
    void PrintBtnClick();
    void ReopenBtnClick();
    // F12: the first row whose selected field starts with the typed text.
    void SearchInColumn();
    // The double click of a check-box cell.
    void ToggleCell();
    // The grid's current column becomes the field's; false when none shows it.
    bool FocusField(const QString &FieldName);
    // Asks before pending changes are dropped; false keeps the window.
    bool CanClose();

    controls::TKivDBGrid *Grid = nullptr;
    controls::TobDBNavigator *Navigator = nullptr;
    QPushButton *SaveBtn = nullptr;
    QPushButton *ExitBtn = nullptr;
    QPushButton *ReopenBtn = nullptr;
    QPushButton *PrintBtn = nullptr;
    QPushButton *SelectBtn = nullptr;
    QPushButton *EditBtn = nullptr;
    QStatusBar *StatusBar = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TSQLListSimple;
    void buildColumns();
    void showFooter(const QString &text);

    TSQLListSimple &m_list;
    std::unique_ptr<data::DataSource> m_source;
    bool m_reopenOnSave = true;
};

} // namespace assets

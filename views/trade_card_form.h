#pragma once

#include "views/document_form.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <vector>

class QAbstractButton;
class QAction;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QWidget;

namespace data {
class DataSet;
class DataSource;
class MemDataSet;
class UpdateSql;
} // namespace data
namespace shell {
class TScriptUpdateSQL;
}
namespace data {
class Query;
}
namespace controls {
class TKivDBGrid;
class TKivQuery;
class TDBEdit;
class TKivDBDateEdit;
class TKivDBRefEdit;
class TobContext;
class TobDBNavigator;
class XmlNode;
} // namespace controls
namespace shell {
class TVariantMap;
}

namespace views {

// The card pattern the trade documents share: the header query CardQ (one
// row of Get_Docum, written back through CardUpd into the header and its
// delivery row) and the lines query ListQ (written back through ListUpd),
// both with cached updates and saved in one transaction; keys given as rows
// are posted; lines inserted only by the card's own commands; the lock of a
// document in update state 10; the keys F3, F4 and F7 as shortcuts of the
// line buttons; the caption with the kind, the number and the firm. Also
// what both invoice cards show alike: the state look-up, the lock item and
// the calculation switches of "Состояние", the currency's rate, the price
// kind of new lines and repricing, the totals of "Подробно", the "Панели"
// menu and the pricing of a chosen goods item.
class TTradeCardForm : public views::TDocumentForm
{
    Q_OBJECT

public:
    explicit TTradeCardForm(QWidget *parent = nullptr);
    ~TTradeCardForm() override;

    // throws rtl::Error "Не задан код документа!" for a view without key,
    // "Нет документа с кодом N" when an existing key has no header
    void Init(bool SelectMode, bool &Cancel) override;
    void RefreshData() override;
    [[nodiscard]] bool IsModified() override;
    // Header, then lines, in one transaction; false (both sets keep their
    // changes) when nothing was saved. throws what the database throws
    bool Save() override;
    void UpdateCaption() override;
    void KeyDown(int &Key, Qt::KeyboardModifiers Shift) override;

    // The kind's caption ("Приходная накладная", ...); empty by default.
    [[nodiscard]] virtual QString KindCaption() const;

    // Locked: update state 10, unless the user has right 30 and the
    // document is dated the server's today.
    [[nodiscard]] bool IsLocked() const;
    // The error box and a silent abort on a locked document; a card with a
    // box of its own or further protection replaces it.
    virtual void CheckLock() const;
    // Sets UpdateState through the header while the lock test is off.
    void WriteUpdateState(int Value);

    // Prints the card through the report catalogue's print form named by the
    // hint ("SimpleNaklIn"); for the run the card lends the report its
    // header "TradeCard.CardQ", its lines "TradeCard.ListQ" and their VAT by
    // rate "TradeCard.NdsQ" (window data sets), edits in progress posted, so
    // that the form shows what the card shows. throws rtl::Error "{*Недоступно в этой версии*}"
    // without the catalogue; what the report throws
    void PrintTemplate(QObject *Sender, const QString &Hint);
    // "В текстовый редактор": an item of the print menu's template items
    // (same caption and hint) fills the template ExtDocs holds for it and
    // opens the copy for editing. Enabled when ExtDocs holds <hint>.odt or
    // <hint>.docx, checked each time the menu opens, else disabled with
    // the tool tip "Шаблон не установлен: <folder>/<hint>.odt".
    QMenu *EditorMI = nullptr;
    void RefreshEditorMenu();
    // Fills the word-processor template of a print item. throws rtl::Error
    // "{*Недоступно в этой версии*}" without the catalogue; what the fill throws
    void PrintToWord(QAction *Item);
    // The template an item prints: its hint, or a variant of it the card
    // picks (the discount forms).
    [[nodiscard]] virtual QString TemplateHint(QAction *Item) const;
    // The lines' sums by VAT rate, lowest rate first: NDS_P, SUMMASCF (without
    // VAT), SUMMNDS, SUMMA (with VAT). The current line stays current.
    void FillVatByRate(data::MemDataSet &Target);

    void SaveBtnClick();
    void NewBtnClick();
    void NewMainBtnClick();
    void EditBtnClick();

    // While alive, the card's lines may be inserted.
    class LineInsertScope
    {
    public:
        explicit LineInsertScope(TTradeCardForm &form)
            : m_form(form)
        {
            m_form.LineInsertAllowed = true;
        }
        ~LineInsertScope() { m_form.LineInsertAllowed = false; }
        LineInsertScope(const LineInsertScope &) = delete;
        LineInsertScope &operator=(const LineInsertScope &) = delete;

    private:
        TTradeCardForm &m_form;
    };

    // Bits of OPTIONS the "Состояние" items switch.
    static constexpr int kOptBookWithVat = 1;
    static constexpr int kOptCut = 64;
    static constexpr int kOptRecalcWithoutVat = 128;
    static constexpr int kOptVatInside = 256;
    static constexpr int kOptNoRecalc = 1024;

    // The switches' menu items follow the header.
    virtual void RefreshStateMenus();
    // Toggles one bit of OPTIONS in the header and every line.
    void ToggleOption(int Bit);
    // "Редактируемый": the lock switched, opened only with the firm's right
    // 10 or on the document's own day where the firm allows it.
    void UpdateAbleMIClick();
    // "Проставить курс": the currency's rate at the header's real date.
    void SetKursMIClick();
    // The state look-up's list: the states the document's type allows.
    void RefreshSignStates();
    // The state chosen in the look-up at that index; refused when locked.
    void SignStateCBChange(int Index);
    // The card's tool panels (views/tool_panels.h), the lines' detail panel
    // tagged fourth when it has no tag of its own.
    [[nodiscard]] QList<QWidget *> ToolPanels();
    void LoadSettings(const controls::XmlNode &Node) override;
    void SaveSettings(controls::XmlNode &Node) override;
    // "Перестроить № п/п": the lines numbered 1, 2, ... in their order.
    void RebuildLinePosBtnClick();
    // "Пересчитать цены": the saved lines priced anew; the card reopens
    // even when the repricing fails.
    void RecalcPricesBtnClick();
    // The saved lines priced anew by the header's price kind; the card
    // reopens afterwards, also when the repricing fails.
    void RepriceLines();
    // The lines' quantities and their common unit, and the document's sums,
    // in the totals panel: after every change of a line, the line being
    // edited counted with what it holds now.
    void RecountTotals();
    // The price field ("Price1" ... "PriceRetail") of the header's price
    // kind; empty for a kind the list does not know.
    [[nodiscard]] QString PriceField() const;
    [[nodiscard]] QString HeaderDateText() const;
    // Runs the goods list for a choice with the parameter text and the
    // list's kind; empty when none was chosen.
    [[nodiscard]] static QVariantMap ChooseFromGoodsList(const QString &Params, int Kind = 0);
    // A value of such a choice, whatever the case of its name: the lists
    // hand their values over under upper-case names.
    [[nodiscard]] static QVariant ChosenValue(const QVariantMap &Chosen, const QString &Name);
    // Adds the goods item of a choice (its row's values) as a priced line.
    virtual void AddChosenItem(shell::TVariantMap &Values, int cdMoveParent);

    controls::TKivQuery *CardQ = nullptr;
    controls::TKivQuery *ListQ = nullptr;
    shell::TScriptUpdateSQL *CardUpd = nullptr;
    data::UpdateSql *ListUpd = nullptr;
    data::DataSource *CardDS = nullptr;
    data::DataSource *ListDS = nullptr;
    QAbstractButton *SaveBtn = nullptr;
    QAction *SaveMI = nullptr;
    QWidget *ControlsSB = nullptr;
    QAbstractButton *NewBtn = nullptr;
    QAbstractButton *NewMainBtn = nullptr;
    QAbstractButton *EditBtn = nullptr;
    controls::TKivDBGrid *ListKivGrid = nullptr;
    QWidget *HeaderPanel = nullptr;
    QMenu *StateMI = nullptr;
    QAction *UpdateAbleMI = nullptr;
    QAction *CalcVisibleMnu = nullptr;
    QAction *flCalcWONDSMI = nullptr;
    QAction *flNDSIncludeMI = nullptr;
    QComboBox *SignStateCB = nullptr;
    data::Query *SignStateBillQ = nullptr;
    controls::TobDBNavigator *ListDBN = nullptr;
    QComboBox *TypePriceDBList = nullptr;
    QAbstractButton *RebuildLinePosBtn = nullptr;
    QAbstractButton *RecalcPricesBtn = nullptr;
    QWidget *DetailedP = nullptr;
    QLabel *HowManyE = nullptr;
    QLabel *HowManyVisibleE = nullptr;
    QLabel *HMVL = nullptr;
    QLineEdit *SummaDocumE = nullptr;
    QLineEdit *SummaDocumVisibleE = nullptr;
    QAction *SetKursMI = nullptr;
    QMenu *PanelsMI = nullptr;
    // The default goods group (setting General/SignDef).
    int SignDef = 0;

    bool LineInsertAllowed = false;
    bool SettingLock = false;

protected:
    // Rows of label and control pairs, two pairs a row.
    class PanelGrid
    {
    public:
        explicit PanelGrid(QWidget *panel);
        // A control with its label (none for an empty text), spanning its
        // row's remaining columns when wide.
        QWidget *add(const QString &label, QWidget *control, bool wide = false);
        // A reference edit draws its own caption.
        QWidget *addWide(QWidget *control);
        [[nodiscard]] QGridLayout *grid() const { return m_grid; }

    private:
        void next();
        QWidget *m_panel;
        QGridLayout *m_grid;
        int m_row = 0;
        int m_column = 0;
    };
    // A tool panel of the "Панели" menu: its hint is its caption there.
    static QWidget *ToolPanel(QWidget *parent, const char *name, const QString &hint, int tag);
    // A checkable item of "Состояние" whose check mark shows the document.
    QAction *AddStateItem(const char *name, const QString &caption, std::function<void()> click);
    // The state look-up over Select_Allowed_SignStates.
    QComboBox *MakeSignStateLookup(QWidget *parent);
    // The kind the state list is asked for.
    [[nodiscard]] virtual int StateListKind() const { return 0; }
    void ShowSignState();
    // The lines' navigator and the price-kind look-up, in a row of their own
    // under the line buttons; "Перестроить № п/п" and "Пересчитать цены"
    // before them.
    void AddLineNavigator();
    // "Подробно": the current line's code, quantity and price, the lines'
    // quantities and the header's totals.
    void BuildDetailedPanel();
    void FillPriceKinds();
    void ShowPriceKind();
    // "Проставить курс" and "Панели" before the help menu.
    void AddRateAndPanelsMenus();
    void BuildPanelsMenu();
    // "Курс" is the inverse of the rate the prices are multiplied by.
    void BindRateField();
    [[nodiscard]] double PreviousVat() const;
    // A new line's quantity (setting GENERAL/HowmanyDefault of the firm).
    [[nodiscard]] int DefaultQuantity() const;
    // The goods list's parameter text for this header.
    [[nodiscard]] QString GoodsListParams(const QString &PriceField);
    // Saves the card before lines are picked into it. A save that wrote
    // something tells the open journals, as "Сохранить" does: a new
    // document saved by F3 shows in them at once.
    bool SaveBeforeLines();
    // Saves the header, asks Choose for an item (empty: none chosen) and
    // adds it as a line.
    void AddChosen(const std::function<QVariantMap()> &Choose,
                   const std::function<void(shell::TVariantMap &)> &Add = {});
    // The line update of the cards: OUTMOVELISTUPDATE with the line's old and
    // new values, its parameters PS0 ... PS9 where LineParams, its own
    // switches and, as its 66th argument, ParentNeed.
    [[nodiscard]] static QString LineModifySql(const QString &ParentNeed, bool LineParams = false);
    // "insert into MoveList" of the columns, each from its parameter.
    [[nodiscard]] static QString LineInsertSql(const QStringList &Columns);
    // "update MoveList set" each column from its parameter, for the old key.
    [[nodiscard]] static QString LineUpdateSql(const QStringList &Columns);
    // The delivery row's columns the cards keep (MoveOrderRef).
    [[nodiscard]] static QStringList DeliveryColumns();
    // The header's scripts ("^" between statements, a line a list item):
    // DocumRef's columns from their parameters, then its delivery row, which
    // a document made without one gets on its first save.
    [[nodiscard]] static QStringList HeaderModifySql(const QStringList &Columns, const QStringList &Delivery);
    [[nodiscard]] static QStringList HeaderInsertSql(const QStringList &Columns, const QStringList &Delivery);
    [[nodiscard]] static QStringList HeaderDeleteSql();
    // A line with something left to execute (HOWMANYVISIBLE above
    // DOCHOWMANYVISIBLE): a service's when Services, else a goods item's.
    [[nodiscard]] bool HasLineToExecute(bool Services);
    // Saves and rereads the card, then has Issue make the executing
    // document from it, given the card's key and its open-line test; the
    // card rereads what the new document executed. The new key, 0 when
    // nothing was made. throws what the save and Issue throw
    using IssueCall = std::function<int(int Source, std::function<bool()> HasOpenLine)>;
    int IssueFromCard(const IssueCall &Issue, bool Services);
    // The parameter context whose field list is Fields ("a=b"), or for the
    // contract reference (no Fields) the header's type, date, client and firm.
    controls::TobContext *MakeContext(const char *Name, const QString &Fields = {});
    // An item of Menu running Click through the exception guard.
    QAction *AddMenuItem(QMenu *Menu, const char *Name, const QString &Caption, std::function<void()> Click);
    // The print forms' line amounts before and of the discount, calculated
    // fields of the lines: SUMMABASE (base price times quantity) and
    // SUMMADISCOUNT (what the discount takes of it).
    void AddDiscountFields();
    // The goods list in its line-entry mode ("TMainList.LineEntry"), which
    // writes the chosen items into the card's lines itself, the lines'
    // inserts allowed meanwhile; false when it was not confirmed.
    bool RunGoodsLineEntry(const QString &Params, int Kind);
    // A new header's date and firm: the owner journal's period end and firm,
    // else the working period's end and the current firm; the firm's key.
    int NewHeaderFirmAndDate();
    // "Вид доставки" ("Самовывоз", "Центродоставка") writing the header's
    // CDSIGNSUPPLY when the user picks; Setting holds while it writes, so
    // the card's change handler can tell the pick from a reread.
    QComboBox *MakeSignSupplyCombo(QWidget *Parent, bool &Setting);
    // GENERAL/IN_DOCDATEDEF: 0 today, 1 the server's date, 2 the working
    // period's end.
    void ApplyDocDateRule();
    // The header's data-aware editors.
    controls::TDBEdit *MakeEdit(QWidget *Panel, data::DataSource *Source, const char *Name, const char *Field);
    controls::TKivDBDateEdit *MakeDateEdit(QWidget *Panel, data::DataSource *Source, const char *Name,
                                           const char *Field, bool WithTime);
    controls::TKivDBRefEdit *MakeReference(QWidget *Panel, const char *Name, const QString &Caption,
                                           const char *RefName, const char *Kind, const char *Key, const char *Value,
                                           controls::TobContext *Context);
    // The price of an item for this header (GetPrice) in the document's currency.
    void LinePrice(int cdMain, int cdMoveParent, double &Price, bool &IsScf, QVariant &Category);

    // What the card's commands do; the base adds nothing.
    virtual void NewLine() {}
    virtual void NewLineFromPriceList() {}
    virtual void ReplaceLineGoods() {}
    // Defaults of a new header row.
    virtual void CardQAfterInsert() {}
    // Refuses a header the card cannot save (throws with the user's text)
    // before it takes a key.
    virtual void CheckHeader() {}
    virtual void CardQAfterOpen();
    virtual void ListQAfterInsert() {}
    virtual void ListQAfterPost() {}
    virtual void ListQAfterOpen() {}
    // Both data sources; the lines' one also re-enables the line buttons.
    virtual void DSDataChange(data::DataSource *Source);
    void DataMarkedUnchanged() override { DSDataChange(CardDS); }
    [[nodiscard]] int DocumentKey();
    // What Save writes in its one transaction, in order: the header and
    // the lines; a card with more rows of its own adds them.
    [[nodiscard]] virtual std::vector<data::DataSet *> SavedDataSets();
    // Runs Visit on every line, the grid not repainted meanwhile and the
    // current line current again afterwards, also when Visit throws.
    void ForEachLine(const std::function<void()> &Visit);

    void FocusLineField(const QString &FieldName) override;

private:
    // Builds "В текстовый редактор" under the first print menu with
    // template items; once.
    void BuildEditorMenu();
    bool SyncingRate = false;
    // What the posted lines add up to; a line in edit changes it by the
    // difference of its values.
    struct LineTotals
    {
        double howMany = 0;        // in the main unit
        double howManyVisible = 0; // in the lines' own units
        double summa = 0;          // in the national currency
        double summaVisible = 0;   // in the document's currency
    };
    // The current line's figures as it holds them now.
    [[nodiscard]] LineTotals LineFigures() const;
    LineTotals m_lineTotals;
    LineTotals m_currentLine; // the current line before an edit began
    QString m_linesUnit;
    bool m_linesOneUnit = true;
    bool m_recounting = false;
    // The number a line being inserted gets: one after the highest.
    int m_nextLinePos = 1;
    // m_nextLinePos is above every line's number (until the lines are read again).
    bool m_linePosKnown = false;
    void CardQBeforePost();
    void ListQBeforePost();
    void ListQBeforeInsert();
};

} // namespace views

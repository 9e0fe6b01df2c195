/*
 * Edits the prices of a goods item for one firm row at a time, working directly on the card's own
 * row query. The edits are bound to that query through m_source, while the base price boxes are a
 * view of the bits in OPTIONS and are redrawn by SetBoxes after a change. Saving and recalculating
 * are left to the card, so without one those commands do nothing. Both the card and the rows must
 * outlive the dialog. Button and menu handlers run inside ui::guarded, which is where the
 * exceptions thrown here end up.
 */
#include "masterdata/n_prices.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "controls/save_data_sets.h"
#include "masterdata/list_form_helpers_p.h"
#include "masterdata/main_card_form.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/stored_proc.h"
#include "platform/rtl/errors.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"

#include <QCheckBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace masterdata {

namespace {

using internal::fieldInt;
using internal::fieldText;

constexpr int kNotifySaveCard = 14;
// This bit lies above the low four (mask 15) that hold the base price kind, so the two parts of
// OPTIONS change independently.
constexpr int kNoVat = 16;

data::Connection &mainBase()
{
    // Checked here so that a missing data module gives an exception instead of a null dereference.
    if (!shell::DrugDataModule)
        throw std::logic_error("the prices window needs the data module");
    return shell::DrugDataModule->MainBase();
}

} // namespace

// The base kinds exclude one another, so the low four bits are cleared before the new kind goes
// in, while the VAT bit and higher bits stay. From 18 (16 + 2), checking kind 4 gives 16 + 4 = 20;
// unchecking it again gives 16, which is kind 0, the input price. The VAT box touches its own bit
// alone: 4 becomes 20 when checked and 4 again when unchecked.
int OptionsAfterBaseClick(int options, int value, bool checked)
{
    if (value == kNoVat)
        return checked ? (options | kNoVat) : (options & ~kNoVat);
    options &= ~15;
    return checked ? options | value : options;
}

TNPricesForm::TNPricesForm(TMainCardForm *card, controls::TKivQuery *rows, QWidget *parent)
    : QDialog(parent)
    , m_card(card)
    , m_rows(rows)
{
    setObjectName(QStringLiteral("NPricesForm"));
    setWindowTitle(QStringLiteral("Цены для номенклатуры"));
    // One source serves the edits and the save button's state; it is a child of the dialog, while
    // the query stays the caller's.
    m_source = new data::DataSource(rows, this);
    auto *box = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *save = new QPushButton(QStringLiteral("Сохранить"), this);
    save->setObjectName(QStringLiteral("SaveBtn"));
    save->setToolTip(QStringLiteral("Справка"));
    SaveBtn = save;
    auto *recalc = new QPushButton(QStringLiteral("Пересчитать цены"), this);
    recalc->setObjectName(QStringLiteral("RecalcBtn"));
    auto *inputs = new QPushButton(QStringLiteral("Вх. цены/остатки"), this);
    inputs->setObjectName(QStringLiteral("InputPricesBtn"));
    auto *percent = new QPushButton(QStringLiteral("Изменение цены на процент"), this);
    percent->setObjectName(QStringLiteral("PercentBtn"));
    auto *menuBar = new QMenuBar(this);
    QMenu *menu = menuBar->addMenu(QStringLiteral("Цены"));
    RecalcMI = menu->addAction(QStringLiteral("Пересчитать цены 1-7"));
    RecalcMI->setObjectName(QStringLiteral("RecalcMI"));
    RecalcMI->setShortcut(QKeySequence(Qt::Key_F5));
    InputPricesMI = menu->addAction(QStringLiteral("Пересчитать входную цену"));
    InputPricesMI->setObjectName(QStringLiteral("InputPricesMI"));
    PercentMI = menu->addAction(QStringLiteral("Изменение цены на процент"));
    PercentMI->setObjectName(QStringLiteral("PercentMI"));
    box->setMenuBar(menuBar);
    for (QWidget *b : {static_cast<QWidget *>(save), static_cast<QWidget *>(recalc), static_cast<QWidget *>(inputs),
                       static_cast<QWidget *>(percent)})
        top->addWidget(b);
    top->addStretch(1);
    box->addLayout(top);
    connect(save, &QPushButton::clicked, this, [this] { ui::guarded([this] { SaveClick(); }, this); });
    connect(recalc, &QPushButton::clicked, this, [this] { ui::guarded([this] { RecalcClick(); }, this); });
    connect(inputs, &QPushButton::clicked, this, [this] { ui::guarded([this] { InputPricesClick(); }, this); });
    connect(percent, &QPushButton::clicked, this, [this] { ui::guarded([this] { PercentClick(); }, this); });
    connect(PercentMI, &QAction::triggered, this, [this] { ui::guarded([this] { PercentClick(); }, this); });
    connect(RecalcMI, &QAction::triggered, this, [this] { ui::guarded([this] { RecalcClick(); }, this); });
    connect(InputPricesMI, &QAction::triggered, this, [this] { ui::guarded([this] { InputPricesClick(); }, this); });

    auto *head = new QFormLayout;
    // Name and unit are copied once as plain text and do not follow later changes of the row.
    auto *name = new QLineEdit(fieldText(*rows, "OBOZN"), this);
    name->setObjectName(QStringLiteral("OboznE"));
    name->setReadOnly(true);
    head->addRow(QStringLiteral("Номенклатура"), name);
    auto *unit = new QLineEdit(card && card->CardQ ? fieldText(*card->CardQ, "MSH") : QString(), this);
    unit->setObjectName(QStringLiteral("MshE"));
    unit->setReadOnly(true);
    head->addRow(QStringLiteral("Ед. изм."), unit);
    // Both reference edits choose from FirmRef and differ in the key and value fields they fill.
    const auto ref = [&](const char *objName, const char *caption, const char *key, const char *value) {
        auto *e = new controls::TKivDBRefEdit(this);
        e->setObjectName(QLatin1String(objName));
        e->SetReferenceName(QStringLiteral("FirmRef"));
        e->SetDataSource(m_source);
        e->SetKeyField(QLatin1String(key));
        e->SetValueField(QLatin1String(value));
        head->addRow(QString::fromUtf8(caption), e);
    };
    ref("ClientSelfRE", "Подразделение ", "CDCLIENTSELF", "CLIENTSELF");
    ref("ClientFromPriceRE", "Брать цену с ", "CDCLIENTFROMPRICE", "CLIENTFROMPRICE");
    box->addLayout(head);

    // The tag of a price, percent or cost edit names its PriceInfo column.
    const auto edit = [&](QWidget *parent_, const char *field, bool readOnly = false, int tag = 0) {
        // The object name is the field name plus one letter, and eventFilter cuts that letter off
        // to get the field back. An edit named otherwise must not have the filter, which is why
        // InfoE, renamed below, is created read only.
        auto *e = new controls::TDBEdit(parent_);
        e->setObjectName(QLatin1String(field) + QStringLiteral("E"));
        e->setDataSource(m_source);
        e->setDataField(QLatin1String(field));
        e->setReadOnly(readOnly);
        e->setProperty("tag", tag);
        if (!readOnly)
            e->installEventFilter(this);
        return e;
    };
    auto *prices = new QGroupBox(QStringLiteral("Цены"), this);
    auto *pg = new QGridLayout(prices);
    pg->addWidget(new QLabel(QStringLiteral("Цена"), prices), 0, 1);
    pg->addWidget(new QLabel(QStringLiteral("Процент"), prices), 0, 2);
    for (int i = 1; i <= 7; ++i) {
        pg->addWidget(new QLabel(QString::number(i), prices), i, 0);
        // The temporary byte array lives until the end of the whole statement, so the pointer is
        // still valid while edit() uses it.
        pg->addWidget(edit(prices, QStringLiteral("PRICE%1").arg(i).toLatin1().constData(), false, i), i, 1);
        pg->addWidget(edit(prices, QStringLiteral("RATIO%1").arg(i).toLatin1().constData(), false, i), i, 2);
    }
    auto *side = new QVBoxLayout;
    auto *cost = new QGroupBox(QStringLiteral("Себестоимость"), this);
    auto *cf = new QFormLayout(cost);
    cf->addRow(QStringLiteral("Расчетная"), edit(cost, "PRICECALCOUTLAY", false, 7));
    cf->addRow(QStringLiteral("Плановая"), edit(cost, "PRICEPLANOUTLAY", false, 7));
    side->addWidget(cost);
    // Hidden as the original keeps it: it follows the edit last entered.
    auto *info = new QHBoxLayout;
    InfoLabel = new QLabel(QStringLiteral("Инфо"), this);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    InfoE = edit(this, "PRICEINFO1", true);
    InfoE->setObjectName(QStringLiteral("InfoE"));
    info->addWidget(InfoLabel);
    info->addWidget(InfoE, 1);
    InfoLabel->hide();
    InfoE->hide();
    side->addLayout(info);
    auto *base = new QGroupBox(QStringLiteral("Базовые цены"), this);
    base->setObjectName(QStringLiteral("BaseGB"));
    BaseGB = base;
    auto *bf = new QGridLayout(base);
    // The value is the kind stored in OPTIONS, not the row in the grid: the retail price is kind 4
    // in row 3. A null field gives a box without an edit, and the averages get read-only edits.
    const auto baseBox = [&](QCheckBox *&cb, const char *objName, const char *caption, int value, int row,
                             const char *field, bool readOnly) {
        cb = new QCheckBox(QString::fromUtf8(caption), base);
        cb->setObjectName(QLatin1String(objName));
        bf->addWidget(cb, row, 0);
        if (field)
            bf->addWidget(edit(base, field, readOnly), row, 1);
        // clicked is emitted for the user's clicks but not for setChecked, so redrawing the boxes
        // does not write to the row.
        connect(cb, &QCheckBox::clicked, this, [this, value](bool checked) {
            ui::guarded([this, value, checked] { BaseBoxClick(value, checked); }, this);
        });
    };
    baseBox(PriceInCB, "PriceInCB", "Цена Вх.", 0, 0, "PRICEIN", false);
    baseBox(PriceAverageCB, "PriceAverageCB", "Цена ср. расч.", 1, 1, "PRICEINAVERAGE", true);
    baseBox(PriceRestCB, "PriceRestCB", "Цена ср. ост.", 2, 2, "PRICEINAVERAGEREST", true);
    baseBox(PriceRetailCB, "PriceRetailCB", "Цена реализ.", 4, 3, "PRICERETAIL", false);
    baseBox(NoVatCB, "NoVatCB", "Цены без НДС", kNoVat, 4, nullptr, false);
    side->addWidget(base);
    side->addStretch(1);
    auto *middle = new QHBoxLayout;
    middle->addWidget(prices);
    middle->addLayout(side);
    box->addLayout(middle);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    box->addWidget(buttons);

    // An open edit counts as well as a finished change, so the button is enabled while the row is
    // still being typed into.
    const auto changed = [this] { SaveBtn->setEnabled(m_rows->HasChanges() || m_rows->isEditing()); };
    connect(m_source, &data::DataSource::recordChanged, this, changed);
    connect(m_source, &data::DataSource::stateChanged, this, changed);
    changed();

    const int firm = fieldInt(*rows, "CDCLIENTSELF");
    // The option is looked up once, for the firm of the current row and today's date. When it is
    // on, the percent command is hidden and the base prices are locked; without DBIni the dialog
    // behaves as if it were off.
    const bool calcMethod =
        shell::DBIni
        && shell::DBIni->GetOptBool(firm, 0, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")),
                                    QStringLiteral("PricesCalc"), QStringLiteral("PRICESCALCMETHOD"), false);
    percent->setVisible(!calcMethod);
    PercentMI->setVisible(!calcMethod);
    base->setEnabled(!calcMethod);
    if (m_card)
        m_card->SetPriceEditorOpen(true);
    SetBoxes();
}

TNPricesForm::~TNPricesForm()
{
    // The rows' data source is a child and outlives this body: its last
    // state change must not reach the save button's handler here.
    m_source->disconnect(this);
    if (m_card)
        m_card->SetPriceEditorOpen(false);
}

void TNPricesForm::SetBoxes()
{
    // While this is set BaseBoxClick returns at once; the scope guard resets it even if reading a
    // field throws.
    m_setting = true;
    const auto done = qScopeGuard([this] { m_setting = false; });
    const int options = fieldInt(*m_rows, "OPTIONS");
    // With OPTIONS 20 the kind is 4 and the VAT bit is set, so the retail and VAT boxes are
    // checked. A null OPTIONS shows as whatever fieldInt gives for it, and a kind such as 3 leaves
    // the four base boxes empty.
    const int kind = options & 15;
    PriceInCB->setChecked(kind == 0);
    PriceAverageCB->setChecked(kind == 1);
    PriceRestCB->setChecked(kind == 2);
    PriceRetailCB->setChecked(kind == 4);
    NoVatCB->setChecked((options & kNoVat) != 0);
}

// Writes the new bits into the row without saving them. The boxes are then redrawn from the field,
// which unchecks the former kind and, when the input price box is unchecked at kind 0, checks it
// again.
void TNPricesForm::BaseBoxClick(int value, bool checked)
{
    if (m_setting || !m_rows->Active() || m_rows->IsEmpty())
        return;
    m_rows->EnsureEditing();
    data::Field *options = m_rows->FieldByName(QStringLiteral("OPTIONS"));
    options->setAsInteger(OptionsAfterBaseClick(options->IsNull() ? 0 : options->AsInteger(), value, checked));
    SetBoxes();
}

void TNPricesForm::RecalcClick()
{
    if (m_card)
        m_card->RecalcPrices(0, 0);
}

void TNPricesForm::InputPricesClick()
{
    if (!m_card || !m_rows->Active() || m_rows->IsEmpty())
        return;
    // The fill reads the stored row: unsaved edits are saved first, and a
    // failed save runs nothing.
    if (m_rows->HasChanges() || m_rows->isEditing() || m_card->IsModified()) {
        if (!m_card->Save())
            return;
    }
    // The keys are read after the save and before Close, since they are needed both for the
    // procedure and to find the same row afterwards.
    const int main = fieldInt(*m_rows, "CDMAIN");
    const int firm = fieldInt(*m_rows, "CDCLIENTSELF");
    const int maker = fieldInt(*m_rows, "CDMANUFACTURER");
    data::StoredProc sp(mainBase());
    sp.setStoredProcName(QStringLiteral("MOVELISTHOWMANY_FILL"));
    sp.Prepare();
    sp.ParamByName(QStringLiteral("CDMAINFROM")).setAsInteger(main);
    sp.ParamByName(QStringLiteral("CDCLIENTSELFFROM")).setAsInteger(firm);
    sp.ParamByName(QStringLiteral("CDMANUFACTURERIN")).setAsInteger(maker);
    sp.ParamByName(QStringLiteral("F")).setAsInteger(0);
    controls::ExecProcInTransaction(sp);
    // The procedure changes data behind the open query, so it is reopened to show the result. Firm
    // and maker together identify the row to return to, and the boxes are redrawn for it.
    m_rows->Close();
    m_rows->Open();
    m_rows->Locate(QStringLiteral("CDCLIENTSELF;CDMANUFACTURER"), QVariantList{firm, maker});
    SetBoxes();
}

// A cancelled input or text that is not a number becomes 0, which ChangeByPercent ignores. A
// decimal comma is accepted: "2,5" is read as 2.5.
void TNPricesForm::PercentClick()
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(this, QStringLiteral("Изменение цены"), QStringLiteral("Введите процент изменения цены"),
                              QLineEdit::Normal, QStringLiteral("0"), &ok);
    double percent = 0;
    if (ok) {
        bool number = false;
        percent = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&number);
        if (!number)
            percent = 0;
    }
    ChangeByPercent(percent);
}

// Raises or lowers the base price the boxes point at, then has the card recalculate. With 10
// percent a price of 50 becomes 50 * 1.1 = 55, and -10 gives 45. Average prices are results of a
// calculation, so they are refused with an error. A zero percent or an empty list returns before
// the guard is set up and recalculates nothing.
void TNPricesForm::ChangeByPercent(double percent)
{
    if (percent == 0 || !m_rows->Active() || m_rows->IsEmpty())
        return;
    // The prices follow in every case, also after the refusal.
    const auto recalc = qScopeGuard([this] { RecalcClick(); });
    const char *field = nullptr;
    if (PriceInCB->isChecked())
        field = "PRICEIN";
    else if (PriceRetailCB->isChecked())
        field = "PRICERETAIL";
    else
        throw rtl::Error(QStringLiteral("Ошибка! Нельзя вручную менять среднюю цену"));
    m_rows->EnsureEditing();
    data::Field *f = m_rows->FieldByName(QLatin1String(field));
    f->setAsFloat(f->AsFloat() * (1 + percent / 100));
}

// Watches the editable price edits for two things: gaining focus moves the info field to that
// edit's column, and Ctrl+Enter or the right mouse button opens the price input with a unit. The
// event that opens it is swallowed, so the edit neither handles the key nor shows its own menu;
// the others go on to the base class.
bool TNPricesForm::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<controls::TDBEdit *>(watched);
    if (!edit)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn)
        EditEntered(edit->property("tag").toInt());
    bool open = false;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        open =
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier);
    } else if (event->type() == QEvent::MouseButtonPress) {
        open = static_cast<QMouseEvent *>(event)->button() == Qt::RightButton;
    }
    if (!open)
        return QDialog::eventFilter(watched, event);
    // "PRICE3E" gives the field PRICE3.
    const QString field = edit->objectName().chopped(1);
    ui::guarded([this, &field] { PriceWithUnit(field); }, this);
    return true;
}

void TNPricesForm::EditEntered(int tag)
{
    // Edits without a tag, such as the base prices, leave the info field on the column it last
    // showed.
    if (tag <= 0)
        return;
    InfoLabel->setText(QStringLiteral("Инфо ") + QString::number(tag));
    InfoE->setDataField(QStringLiteral("PRICEINFO%1").arg(tag));
}

// Asks for the price through InputPriceWithUnit, starting from the field's value, or 0 when it is
// null, and from the card's unit, or 0 without a card. The row goes into editing only after the
// input is accepted, so a cancelled one leaves no change to save.
void TNPricesForm::PriceWithUnit(const QString &Field)
{
    if (!m_rows->Active() || m_rows->IsEmpty())
        return;
    data::Field *f = m_rows->FieldByName(Field);
    double price = f->IsNull() ? 0 : f->AsFloat();
    const int unit = m_card && m_card->CardQ ? fieldInt(*m_card->CardQ, "CDMSH") : 0;
    if (!InputPriceWithUnit(price, fieldInt(*m_rows, "CDMAIN"), unit))
        return;
    m_rows->EnsureEditing();
    f->setAsFloat(price);
}

void TNPricesForm::SaveClick()
{
    // The save is requested by a notification to the card, not by calling its Save as
    // InputPricesClick does, because nothing here waits for the outcome.
    if (m_card)
        ui::postViewNotify(m_card, ui::WM_VIEWNOTIFY, kNotifySaveCard);
}

// Runs the dialog modally on the stack: exec returns when it is closed, and the destructor then
// tells the card that the editor is gone. Closing does not save, so unsaved edits stay in the
// caller's rows.
void ShowGoodsPrices(TMainCardForm *card, controls::TKivQuery *rows)
{
    TNPricesForm form(card, rows, card);
    form.exec();
}

} // namespace masterdata
